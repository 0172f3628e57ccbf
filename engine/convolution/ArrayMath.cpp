/*
 * Multiplies spectra bin by bin into a running sum, with real and imaginary parts in separate
 * arrays, and adds plain sample arrays. complexMultiplyAccumulate picks one of two kernels through
 * a flag set during static initialisation, and both kernels finish with the same scalar loop, so
 * every count works. Vector loads and stores are the unaligned kind, so the pointers need no
 * special alignment.
 */
#include "ArrayMath.h"

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define OSTREL_ARRAY_MATH_SSE2 1
#endif

#if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
 #include <immintrin.h>
 #define OSTREL_ARRAY_MATH_WIDE 1
#endif

namespace ostrel
{

namespace
{
// The spectrum products are most of a convolver's work once its partitions are small:
// four bins at a time in the baseline build, eight (with fused multiply-adds) where
// the processor has them, chosen once at start-up as the FFT chooses its kernel.
void multiplyAccumulateBaseline (float* __restrict re, float* __restrict im,
                                 const float* __restrict aRe, const float* __restrict aIm,
                                 const float* __restrict bRe, const float* __restrict bIm,
                                 std::size_t count) noexcept
{
    std::size_t k = 0;

   #if OSTREL_ARRAY_MATH_SSE2
    // A count of 129 gives 32 rounds for bins 0 to 127 and leaves bin 128 to the scalar loop.
    for (; k + 4 <= count; k += 4)
    {
        const __m128 ar = _mm_loadu_ps (aRe + k), ai = _mm_loadu_ps (aIm + k);
        const __m128 br = _mm_loadu_ps (bRe + k), bi = _mm_loadu_ps (bIm + k);
        _mm_storeu_ps (re + k, _mm_add_ps (_mm_loadu_ps (re + k), _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi))));
        _mm_storeu_ps (im + k, _mm_add_ps (_mm_loadu_ps (im + k), _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br))));
    }
   #endif

    for (; k < count; ++k)
    {
        re[k] += aRe[k] * bRe[k] - aIm[k] * bIm[k];
        im[k] += aRe[k] * bIm[k] + aIm[k] * bRe[k];
    }
}

#if OSTREL_ARRAY_MATH_WIDE
// Compiles this one function for AVX2 and FMA while the rest keeps the build's baseline; calling
// it on a processor without them would fault, so useWideKernel has to be tested first.
__attribute__ ((target ("avx2,fma")))
void multiplyAccumulateWide (float* __restrict re, float* __restrict im,
                             const float* __restrict aRe, const float* __restrict aIm,
                             const float* __restrict bRe, const float* __restrict bIm,
                             std::size_t count) noexcept
{
    std::size_t k = 0;

    for (; k + 8 <= count; k += 8)
    {
        const __m256 ar = _mm256_loadu_ps (aRe + k), ai = _mm256_loadu_ps (aIm + k);
        const __m256 br = _mm256_loadu_ps (bRe + k), bi = _mm256_loadu_ps (bIm + k);
        // The inner step takes ai * bi from the stored value and the outer one adds ar * br, each
        // rounded once, so the last bits can differ from the baseline kernel's.
        _mm256_storeu_ps (re + k, _mm256_fmadd_ps (ar, br, _mm256_fnmadd_ps (ai, bi, _mm256_loadu_ps (re + k))));
        _mm256_storeu_ps (im + k, _mm256_fmadd_ps (ar, bi, _mm256_fmadd_ps (ai, br, _mm256_loadu_ps (im + k))));
    }

    for (; k < count; ++k)
    {
        re[k] += aRe[k] * bRe[k] - aIm[k] * bIm[k];
        im[k] += aRe[k] * bIm[k] + aIm[k] * bRe[k];
    }
}

bool processorHasWideKernel() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

// Zero-initialised to false before it is computed, so a call from an earlier static initialiser
// takes the baseline kernel.
const bool useWideKernel = processorHasWideKernel();
#endif
} // namespace

void complexMultiplyAccumulate (float* __restrict re, float* __restrict im,
                                const float* __restrict aRe, const float* __restrict aIm,
                                const float* __restrict bRe, const float* __restrict bIm,
                                std::size_t count) noexcept
{
   #if OSTREL_ARRAY_MATH_WIDE
    if (useWideKernel)
        return multiplyAccumulateWide (re, im, aRe, aIm, bRe, bIm, count);
   #endif

    multiplyAccumulateBaseline (re, im, aRe, aIm, bRe, bIm, count);
}

void sumArrays (float* destination, const float* a, const float* b, std::size_t count) noexcept
{
    if (a == nullptr || b == nullptr)
        return;

    for (std::size_t i = 0; i < count; ++i)
        destination[i] = a[i] + b[i];
}

} // namespace ostrel
