#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define OSTREL_FAST_MATH_SSE2 1
#else
 #define OSTREL_FAST_MATH_SSE2 0
#endif

// A function marked so is compiled twice, for the baseline processor and for one with
// fused multiply-adds (and AVX), and the program's loader picks the one the processor
// runs: GCC's function multi-versioning, where the platform's loader supports it.
// The recursions of the echo lines' loops are chains of multiplies and adds, and a fused
// pair halves their latency; the results differ from the baseline's in the last bits.
#if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) && defined (__linux__)
 #define OSTREL_FUSED_CLONES __attribute__ ((target_clones ("fma", "default")))
#else
 #define OSTREL_FUSED_CLONES
#endif

namespace ostrel
{

/** tanh and erf for the audio chain, in single precision, without the C library.

    The C library's tanhf and erff are accurate to an ulp or two but cost most of the
    chain's time; these are accurate to a few parts in 10^7 of full scale (the table
    test in tests/engine/dsp gives the figures), are exactly 0 at +-0, odd, and
    saturate to exactly +-1 as the functions do in single precision. Both are built
    from one exponential kernel, 2^k e^r with |r| <= ln 2 / 2, whose polynomial keeps
    e^r - 1 accurate near 0, so tanh keeps its relative accuracy for small inputs.

    Every function exists for four lanes (SSE2, part of every x86-64 processor, so
    the baseline build has it) and for one, and the block forms run eight lanes where
    the processor has AVX2; all run the same lane arithmetic, so a sample gives the
    same result whichever form computed it. A NaN input gives a NaN.
*/
namespace fastmath
{
    // 1 / ln 2, and ln 2 split in a high part with few bits and the rest (Cody and Waite).
    constexpr float log2e = 1.44269504088896341f;
    constexpr float ln2High = 0.693359375f;
    constexpr float ln2Low = -2.12194440e-4f;

    // Taylor coefficients of e^r - 1 from r^2 on; r^8 / 8! is below 6e-9 for |r| <= ln 2 / 2.
    constexpr float e2 = 1.0f / 2.0f, e3 = 1.0f / 6.0f, e4 = 1.0f / 24.0f, e5 = 1.0f / 120.0f,
                    e6 = 1.0f / 720.0f, e7 = 1.0f / 5040.0f;

    // Beyond these the functions are +-1 in single precision; the inputs are limited to
    // them so that the exponent 2^k stays a normal number.
    constexpr float tanhLimit = 10.0f;
    constexpr float erfLimit = 6.0f;

    // erf below erfSeriesEnd: its odd Taylor series 2 / sqrt (pi) sum (-1)^n x^(2n+1) / (n! (2n+1)),
    // to n = 6 (the first term left out is below 5e-10 there).
    constexpr float erfSeriesEnd = 0.5f;
    constexpr float s0 = 1.12837916709551257f, s1 = -0.376126389031837524f, s2 = 0.112837916709551257f,
                    s3 = -0.0268661706451312517f, s4 = 0.00522397762544218784f,
                    s5 = -0.000854832702345085347f, s6 = 0.000120553329817896647f;

    // Above it: 1 - t (a1 + t (a2 + ...)) e^(-x^2) with t = 1 / (1 + p x), the classic
    // five-term fit of Abramowitz and Stegun (7.1.26), within 1.5e-7 of erf.
    constexpr float p = 0.3275911f;
    constexpr float a1 = 0.254829592f, a2 = -0.284496736f, a3 = 1.421413741f, a4 = -1.453152027f, a5 = 1.061405429f;

 #if OSTREL_FAST_MATH_SSE2
    using Vec = __m128;

    inline Vec splat (float v) noexcept  { return _mm_set1_ps (v); }

    /** e^u - 1 for u <= 0 (down to -2 tanhLimit), returned with e^u itself. */
    inline Vec expMinusOne (Vec u, Vec& expOut) noexcept
    {
        const __m128i k = _mm_cvtps_epi32 (_mm_mul_ps (u, splat (log2e)));
        const Vec kf = _mm_cvtepi32_ps (k);
        const Vec r = _mm_sub_ps (_mm_sub_ps (u, _mm_mul_ps (kf, splat (ln2High))), _mm_mul_ps (kf, splat (ln2Low)));

        Vec q = _mm_add_ps (splat (e6), _mm_mul_ps (r, splat (e7)));
        q = _mm_add_ps (splat (e5), _mm_mul_ps (r, q));
        q = _mm_add_ps (splat (e4), _mm_mul_ps (r, q));
        q = _mm_add_ps (splat (e3), _mm_mul_ps (r, q));
        q = _mm_add_ps (splat (e2), _mm_mul_ps (r, q));
        const Vec pr = _mm_add_ps (r, _mm_mul_ps (_mm_mul_ps (r, r), q));     // e^r - 1

        const Vec scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (k, _mm_set1_epi32 (127)), 23));  // 2^k
        const Vec em = _mm_add_ps (_mm_mul_ps (scale, pr), _mm_sub_ps (scale, splat (1.0f)));
        expOut = _mm_add_ps (em, splat (1.0f));
        return em;
    }

    inline Vec signOf (Vec x) noexcept   { return _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 ((int) 0x80000000u))); }
    inline Vec absOf (Vec x) noexcept    { return _mm_andnot_ps (_mm_castsi128_ps (_mm_set1_epi32 ((int) 0x80000000u)), x); }

    /** A NaN lane of x stays NaN: min and max would turn it into the limit. */
    inline Vec keepNaN (Vec x, Vec result) noexcept
    {
        const Vec isNaN = _mm_cmpunord_ps (x, x);
        return _mm_or_ps (_mm_andnot_ps (isNaN, result), _mm_and_ps (isNaN, x));
    }

    inline Vec tanh (Vec x) noexcept
    {
        const Vec a = _mm_min_ps (absOf (x), splat (tanhLimit));
        Vec e;
        const Vec em = expMinusOne (_mm_mul_ps (a, splat (-2.0f)), e);         // e^(-2a) - 1
        const Vec t = _mm_div_ps (_mm_sub_ps (_mm_setzero_ps(), em), _mm_add_ps (splat (2.0f), em));
        return keepNaN (x, _mm_or_ps (t, signOf (x)));
    }

    inline Vec erf (Vec x) noexcept
    {
        const Vec a = _mm_min_ps (absOf (x), splat (erfLimit));
        const Vec b = _mm_mul_ps (a, a);

        Vec series = _mm_add_ps (splat (s5), _mm_mul_ps (b, splat (s6)));
        series = _mm_add_ps (splat (s4), _mm_mul_ps (b, series));
        series = _mm_add_ps (splat (s3), _mm_mul_ps (b, series));
        series = _mm_add_ps (splat (s2), _mm_mul_ps (b, series));
        series = _mm_add_ps (splat (s1), _mm_mul_ps (b, series));
        series = _mm_mul_ps (a, _mm_add_ps (splat (s0), _mm_mul_ps (b, series)));

        const Vec t = _mm_div_ps (splat (1.0f), _mm_add_ps (splat (1.0f), _mm_mul_ps (splat (p), a)));
        Vec poly = _mm_add_ps (splat (a4), _mm_mul_ps (t, splat (a5)));
        poly = _mm_add_ps (splat (a3), _mm_mul_ps (t, poly));
        poly = _mm_add_ps (splat (a2), _mm_mul_ps (t, poly));
        poly = _mm_add_ps (splat (a1), _mm_mul_ps (t, poly));
        poly = _mm_mul_ps (t, poly);
        Vec e;
        expMinusOne (_mm_sub_ps (_mm_setzero_ps(), b), e);                     // e^(-a^2)
        const Vec fit = _mm_sub_ps (splat (1.0f), _mm_mul_ps (poly, e));

        const Vec useSeries = _mm_cmplt_ps (a, splat (erfSeriesEnd));
        const Vec y = _mm_or_ps (_mm_and_ps (useSeries, series), _mm_andnot_ps (useSeries, fit));
        return keepNaN (x, _mm_or_ps (y, signOf (x)));
    }

    inline float tanh (float x) noexcept  { return _mm_cvtss_f32 (tanh (_mm_set_ss (x))); }
    inline float erf (float x) noexcept   { return _mm_cvtss_f32 (erf (_mm_set_ss (x))); }
 #else
    inline float expMinusOne (float u, float& expOut) noexcept
    {
        const float kf = std::nearbyint (u * log2e);
        const int k = (int) kf;
        const float r = (u - kf * ln2High) - kf * ln2Low;
        float q = e6 + r * e7;
        q = e5 + r * q;
        q = e4 + r * q;
        q = e3 + r * q;
        q = e2 + r * q;
        const float pr = r + (r * r) * q;
        const std::uint32_t bits = (std::uint32_t) (k + 127) << 23;
        float scale;
        std::memcpy (&scale, &bits, sizeof (scale));
        const float em = scale * pr + (scale - 1.0f);
        expOut = em + 1.0f;
        return em;
    }

    inline float tanh (float x) noexcept
    {
        if (std::isnan (x))
            return x;

        const float a = std::fmin (std::fabs (x), tanhLimit);
        float e;
        const float em = expMinusOne (a * -2.0f, e);
        return std::copysign ((0.0f - em) / (2.0f + em), x);
    }

    inline float erf (float x) noexcept
    {
        if (std::isnan (x))
            return x;

        const float a = std::fmin (std::fabs (x), erfLimit);
        const float b = a * a;
        float y;

        if (a < erfSeriesEnd)
        {
            float series = s5 + b * s6;
            series = s4 + b * series;
            series = s3 + b * series;
            series = s2 + b * series;
            series = s1 + b * series;
            y = a * (s0 + b * series);
        }
        else
        {
            const float t = 1.0f / (1.0f + p * a);
            float poly = a4 + t * a5;
            poly = a3 + t * poly;
            poly = a2 + t * poly;
            poly = a1 + t * poly;
            poly = t * poly;
            float e;
            expMinusOne (0.0f - b, e);
            y = 1.0f - poly * e;
        }

        return std::copysign (y, x);
    }
 #endif

    /** x[i] = tanh (x[i]) for n samples: four lanes at a time, or eight where the
        processor has AVX2 (the same results either way). */
    void tanhInPlace (float* x, int n) noexcept;

    /** x[i] = erf (scale[i] x[i]) for n samples, as tanhInPlace() runs its lanes. */
    void erfScaledInPlace (float* x, const float* scale, int n) noexcept;
} // namespace fastmath

} // namespace ostrel
