#include "FastMath.h"

#if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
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
using Wide = __m256;

WIDE static inline Wide wideSplat (float v) noexcept  { return _mm256_set1_ps (v); }

    /** e^u - 1 for u <= 0 (down to -2 tanhLimit), returned with e^u itself. */
    WIDE static inline Wide expMinusOne (Wide u, Wide& expOut) noexcept
    {
        const __m256i k = _mm256_cvtps_epi32 (_mm256_mul_ps (u, wideSplat (log2e)));
        const Wide kf = _mm256_cvtepi32_ps (k);
        const Wide r = _mm256_sub_ps (_mm256_sub_ps (u, _mm256_mul_ps (kf, wideSplat (ln2High))), _mm256_mul_ps (kf, wideSplat (ln2Low)));

        Wide q = _mm256_add_ps (wideSplat (e6), _mm256_mul_ps (r, wideSplat (e7)));
        q = _mm256_add_ps (wideSplat (e5), _mm256_mul_ps (r, q));
        q = _mm256_add_ps (wideSplat (e4), _mm256_mul_ps (r, q));
        q = _mm256_add_ps (wideSplat (e3), _mm256_mul_ps (r, q));
        q = _mm256_add_ps (wideSplat (e2), _mm256_mul_ps (r, q));
        const Wide pr = _mm256_add_ps (r, _mm256_mul_ps (_mm256_mul_ps (r, r), q));     // e^r - 1

        const Wide scale = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (k, _mm256_set1_epi32 (127)), 23));  // 2^k
        const Wide em = _mm256_add_ps (_mm256_mul_ps (scale, pr), _mm256_sub_ps (scale, wideSplat (1.0f)));
        expOut = _mm256_add_ps (em, wideSplat (1.0f));
        return em;
    }

    WIDE static inline Wide signOf (Wide x) noexcept   { return _mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 ((int) 0x80000000u))); }
    WIDE static inline Wide absOf (Wide x) noexcept    { return _mm256_andnot_ps (_mm256_castsi256_ps (_mm256_set1_epi32 ((int) 0x80000000u)), x); }

    /** A NaN lane of x stays NaN: min and max would turn it into the limit. */
    WIDE static inline Wide keepNaN (Wide x, Wide result) noexcept
    {
        const Wide isNaN = _mm256_cmp_ps (x, x, _CMP_UNORD_Q);
        return _mm256_or_ps (_mm256_andnot_ps (isNaN, result), _mm256_and_ps (isNaN, x));
    }

    WIDE static inline Wide tanh (Wide x) noexcept
    {
        const Wide a = _mm256_min_ps (absOf (x), wideSplat (tanhLimit));
        Wide e;
        const Wide em = expMinusOne (_mm256_mul_ps (a, wideSplat (-2.0f)), e);         // e^(-2a) - 1
        const Wide t = _mm256_div_ps (_mm256_sub_ps (_mm256_setzero_ps(), em), _mm256_add_ps (wideSplat (2.0f), em));
        return keepNaN (x, _mm256_or_ps (t, signOf (x)));
    }

    WIDE static inline Wide erf (Wide x) noexcept
    {
        const Wide a = _mm256_min_ps (absOf (x), wideSplat (erfLimit));
        const Wide b = _mm256_mul_ps (a, a);

        Wide series = _mm256_add_ps (wideSplat (s5), _mm256_mul_ps (b, wideSplat (s6)));
        series = _mm256_add_ps (wideSplat (s4), _mm256_mul_ps (b, series));
        series = _mm256_add_ps (wideSplat (s3), _mm256_mul_ps (b, series));
        series = _mm256_add_ps (wideSplat (s2), _mm256_mul_ps (b, series));
        series = _mm256_add_ps (wideSplat (s1), _mm256_mul_ps (b, series));
        series = _mm256_mul_ps (a, _mm256_add_ps (wideSplat (s0), _mm256_mul_ps (b, series)));

        const Wide t = _mm256_div_ps (wideSplat (1.0f), _mm256_add_ps (wideSplat (1.0f), _mm256_mul_ps (wideSplat (p), a)));
        Wide poly = _mm256_add_ps (wideSplat (a4), _mm256_mul_ps (t, wideSplat (a5)));
        poly = _mm256_add_ps (wideSplat (a3), _mm256_mul_ps (t, poly));
        poly = _mm256_add_ps (wideSplat (a2), _mm256_mul_ps (t, poly));
        poly = _mm256_add_ps (wideSplat (a1), _mm256_mul_ps (t, poly));
        poly = _mm256_mul_ps (t, poly);
        Wide e;
        expMinusOne (_mm256_sub_ps (_mm256_setzero_ps(), b), e);                     // e^(-a^2)
        const Wide fit = _mm256_sub_ps (wideSplat (1.0f), _mm256_mul_ps (poly, e));

        const Wide useSeries = _mm256_cmp_ps (a, wideSplat (erfSeriesEnd), _CMP_LT_OQ);
        const Wide y = _mm256_or_ps (_mm256_and_ps (useSeries, series), _mm256_andnot_ps (useSeries, fit));
        return keepNaN (x, _mm256_or_ps (y, signOf (x)));
    }


WIDE void tanhInPlaceWide (float* x, int n) noexcept
{
    int i = 0;

    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (x + i, tanh (_mm256_loadu_ps (x + i)));

    for (; i < n; ++i)
        x[i] = fastmath::tanh (x[i]);
}

WIDE void erfScaledInPlaceWide (float* x, const float* scale, int n) noexcept
{
    int i = 0;

    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (x + i, erf (_mm256_mul_ps (_mm256_loadu_ps (scale + i), _mm256_loadu_ps (x + i))));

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
