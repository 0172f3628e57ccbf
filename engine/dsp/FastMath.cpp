// The eight-lane kernels take and return AVX vectors without being compiled for AVX
// themselves; they are only ever inlined into the AVX2 loops, so no call passes one.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "FastMath.h"

// GCC only: the eight-lane kernels pass AVX vectors through functions compiled without
// AVX, inlined into the AVX2 loops; clang refuses such functions outright, and its
// builds (the sanitizer runs) take the four-lane loops, which give the same results.
#if defined (__GNUC__) && ! defined (__clang__) && (defined (__x86_64__) || defined (__i386__))
 #include <immintrin.h>
 #define OSTREL_FAST_MATH_WIDE 1
#endif

namespace ostrel::fastmath
{

namespace
{
#if OSTREL_FAST_MATH_WIDE
// The same lane arithmetic eight lanes wide, for processors with AVX2, chosen once at
// start-up as the FFT chooses its kernel. No fused multiply-adds: every lane rounds
// as the four-lane form does, so a sample's result does not depend on the processor.
 #define WIDE __attribute__ ((target ("avx2")))

// The lane operations are not forced inline: GCC does not force code for AVX2 into
// the kernels, which carry no target of their own. The loops below are flattened,
// which inlines the kernels and the operations into them.
struct EightLanes
{
    using V = __m256;
    using Mask = __m256;
    using Int = __m256i;

    WIDE static inline V splat (float v) noexcept                { return _mm256_set1_ps (v); }
    WIDE static inline V add (V a, V b) noexcept                 { return _mm256_add_ps (a, b); }
    WIDE static inline V sub (V a, V b) noexcept                 { return _mm256_sub_ps (a, b); }
    WIDE static inline V mul (V a, V b) noexcept                 { return _mm256_mul_ps (a, b); }
    WIDE static inline V div (V a, V b) noexcept                 { return _mm256_div_ps (a, b); }
    WIDE static inline V min (V a, V b) noexcept                 { return _mm256_min_ps (a, b); }
    WIDE static inline Int roundToInt (V a) noexcept             { return _mm256_cvtps_epi32 (a); }
    WIDE static inline V toFloat (Int k) noexcept                { return _mm256_cvtepi32_ps (k); }
    WIDE static inline V powerOfTwo (Int k) noexcept             { return _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (k, _mm256_set1_epi32 (127)), 23)); }
    WIDE static inline V signBit() noexcept                      { return _mm256_castsi256_ps (_mm256_set1_epi32 ((int) 0x80000000u)); }
    WIDE static inline V absOf (V x) noexcept                    { return _mm256_andnot_ps (signBit(), x); }
    WIDE static inline V withSignOf (V magnitude, V x) noexcept  { return _mm256_or_ps (magnitude, _mm256_and_ps (x, signBit())); }
    WIDE static inline Mask lessThan (V a, V b) noexcept         { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    WIDE static inline bool allOf (Mask m) noexcept              { return _mm256_movemask_ps (m) == 0xff; }
    WIDE static inline bool noneOf (Mask m) noexcept             { return _mm256_movemask_ps (m) == 0; }
    WIDE static inline V select (Mask m, V a, V b) noexcept      { return _mm256_or_ps (_mm256_and_ps (m, a), _mm256_andnot_ps (m, b)); }
    WIDE static inline V keepNaN (V x, V result) noexcept        { return select (_mm256_cmp_ps (x, x, _CMP_UNORD_Q), x, result); }
};

using Wide = Kernels<EightLanes>;

__attribute__ ((target ("avx2"), flatten)) void tanhInPlaceWide (float* x, int n) noexcept
{
    int i = 0;

    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (x + i, Wide::tanh (_mm256_loadu_ps (x + i)));

    for (; i < n; ++i)
        x[i] = fastmath::tanh (x[i]);
}

__attribute__ ((target ("avx2"), flatten)) void erfScaledInPlaceWide (float* x, const float* scale, int n) noexcept
{
    int i = 0;

    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (x + i, Wide::erf (_mm256_mul_ps (_mm256_loadu_ps (scale + i), _mm256_loadu_ps (x + i))));

    for (; i < n; ++i)
        x[i] = fastmath::erf (scale[i] * x[i]);
}

 #undef WIDE

bool processorHasWideLanes() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

const bool useWideLanes = processorHasWideLanes();
#endif
} // namespace

void tanhInPlace (float* x, int n) noexcept
{
   #if OSTREL_FAST_MATH_WIDE
    if (useWideLanes)
        return tanhInPlaceWide (x, n);
   #endif

    int i = 0;

   #if OSTREL_FAST_MATH_SSE2
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, tanh (_mm_loadu_ps (x + i)));
   #endif

    for (; i < n; ++i)
        x[i] = tanh (x[i]);
}

void erfScaledInPlace (float* x, const float* scale, int n) noexcept
{
   #if OSTREL_FAST_MATH_WIDE
    if (useWideLanes)
        return erfScaledInPlaceWide (x, scale, n);
   #endif

    int i = 0;

   #if OSTREL_FAST_MATH_SSE2
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, erf (_mm_mul_ps (_mm_loadu_ps (scale + i), _mm_loadu_ps (x + i))));
   #endif

    for (; i < n; ++i)
        x[i] = erf (scale[i] * x[i]);
}

} // namespace ostrel::fastmath
