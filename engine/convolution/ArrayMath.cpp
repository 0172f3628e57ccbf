/*
 * Adds products of spectra, held as separate real and imaginary arrays, to a running sum, and adds
 * plain arrays. Both complex entry points meet in one dispatcher, which picks the wide or the
 * baseline kernel by a flag set during static initialisation. Each kernel goes through the bins in
 * blocks, adds every product to a block before storing it, and leaves the bins that don't fill a
 * block to a shared scalar loop.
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
// the processor has them, chosen once at start-up as the FFT chooses its kernel. Each
// bin's sum stays in a register across the products, loaded and stored once.

/** complexMultiplySum() for the bins from `first` to count, one at a time; inlined into
    each kernel, so it rounds as that kernel's own arithmetic does. */
inline void multiplySumOneByOne (float* re, float* im, const float* startRe, const float* startIm,
                                 const ComplexProduct* products, std::size_t numProducts,
                                 std::size_t first, std::size_t count) noexcept
{
    for (std::size_t k = first; k < count; ++k)
    {
        // startRe alone decides: when it is null, startIm is not read either. Both are read before
        // bin k is stored, which is what lets the destination be the start.
        float sumRe = startRe != nullptr ? startRe[k] : 0.0f;
        float sumIm = startRe != nullptr ? startIm[k] : 0.0f;

        for (std::size_t p = 0; p < numProducts; ++p)
        {
            const auto& q = products[p];
            sumRe += q.aRe[k] * q.bRe[k] - q.aIm[k] * q.bIm[k];
            sumIm += q.aRe[k] * q.bIm[k] + q.aIm[k] * q.bRe[k];
        }

        re[k] = sumRe;
        im[k] = sumIm;
    }
}

void multiplySumBaseline (float* re, float* im, const float* startRe, const float* startIm,
                          const ComplexProduct* products, std::size_t numProducts, std::size_t count) noexcept
{
    std::size_t k = 0;

   #if OSTREL_ARRAY_MATH_SSE2
    // Written as k + 4 <= count because count is unsigned: count - 4 would wrap for counts below
    // 4. With count 11 the loop takes bins 0 to 7 and leaves k at 8 for the scalar loop.
    for (; k + 4 <= count; k += 4)
    {
        __m128 sumRe = startRe != nullptr ? _mm_loadu_ps (startRe + k) : _mm_setzero_ps();
        __m128 sumIm = startRe != nullptr ? _mm_loadu_ps (startIm + k) : _mm_setzero_ps();

        for (std::size_t p = 0; p < numProducts; ++p)
        {
            const auto& q = products[p];
            const __m128 ar = _mm_loadu_ps (q.aRe + k), ai = _mm_loadu_ps (q.aIm + k);
            const __m128 br = _mm_loadu_ps (q.bRe + k), bi = _mm_loadu_ps (q.bIm + k);
            sumRe = _mm_add_ps (sumRe, _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi)));
            sumIm = _mm_add_ps (sumIm, _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br)));
        }

        _mm_storeu_ps (re + k, sumRe);
        _mm_storeu_ps (im + k, sumIm);
    }
   #endif

    multiplySumOneByOne (re, im, startRe, startIm, products, numProducts, k, count);
}

#if OSTREL_ARRAY_MATH_WIDE
// The attribute allows AVX2 and FMA in this function alone, so it may only be called once
// useWideKernel has been tested.
__attribute__ ((target ("avx2,fma")))
void multiplySumWide (float* re, float* im, const float* startRe, const float* startIm,
                      const ComplexProduct* products, std::size_t numProducts, std::size_t count) noexcept
{
    std::size_t k = 0;

    for (; k + 8 <= count; k += 8)
    {
        __m256 sumRe = startRe != nullptr ? _mm256_loadu_ps (startRe + k) : _mm256_setzero_ps();
        __m256 sumIm = startRe != nullptr ? _mm256_loadu_ps (startIm + k) : _mm256_setzero_ps();

        for (std::size_t p = 0; p < numProducts; ++p)
        {
            const auto& q = products[p];
            const __m256 ar = _mm256_loadu_ps (q.aRe + k), ai = _mm256_loadu_ps (q.aIm + k);
            const __m256 br = _mm256_loadu_ps (q.bRe + k), bi = _mm256_loadu_ps (q.bIm + k);
            // The inner step takes ai * bi from the sum, the outer one adds ar * br, each with a
            // single rounding. For a = 1 + 2i, b = 3 + 4i and a zero sum: 0 - 8 = -8, then -8 + 3
            // = -5.
            sumRe = _mm256_fmadd_ps (ar, br, _mm256_fnmadd_ps (ai, bi, sumRe));
            sumIm = _mm256_fmadd_ps (ar, bi, _mm256_fmadd_ps (ai, br, sumIm));
        }

        _mm256_storeu_ps (re + k, sumRe);
        _mm256_storeu_ps (im + k, sumIm);
    }

    multiplySumOneByOne (re, im, startRe, startIm, products, numProducts, k, count);
}

bool processorHasWideKernel() noexcept
{
    // This runs in a static initialiser, where the processor data may not be filled in yet, hence
    // the explicit init before the queries.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

// Until this initialiser has run the flag reads as false, so an earlier call gets the baseline
// kernel.
const bool useWideKernel = processorHasWideKernel();
#endif
} // namespace

void complexMultiplyAccumulate (float* re, float* im,
                                const float* aRe, const float* aIm,
                                const float* bRe, const float* bIm,
                                std::size_t count) noexcept
{
    const ComplexProduct product { aRe, aIm, bRe, bIm };
    complexMultiplySum (re, im, re, im, &product, 1, count);
}

// With no products it copies the start, or writes zeros when startRe is null.
void complexMultiplySum (float* re, float* im, const float* startRe, const float* startIm,
                         const ComplexProduct* products, std::size_t numProducts, std::size_t count) noexcept
{
   #if OSTREL_ARRAY_MATH_WIDE
    if (useWideKernel)
        return multiplySumWide (re, im, startRe, startIm, products, numProducts, count);
   #endif

    multiplySumBaseline (re, im, startRe, startIm, products, numProducts, count);
}

// Each element is read before its slot is written, so the destination may be a or b itself.
void sumArrays (float* destination, const float* a, const float* b, std::size_t count) noexcept
{
    if (a == nullptr || b == nullptr)
        return;

    for (std::size_t i = 0; i < count; ++i)
        destination[i] = a[i] + b[i];
}

} // namespace ostrel
