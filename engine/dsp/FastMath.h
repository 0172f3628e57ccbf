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

#if defined (_MSC_VER) && ! defined (__clang__)
 #define OSTREL_LANE_INLINE __forceinline
#else
 #define OSTREL_LANE_INLINE inline __attribute__ ((always_inline))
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
    saturate to exactly +-1 as the functions do in single precision. Below |x| = 0.5
    each is its own odd Taylor series; from there on both are built from one exponential
    kernel, 2^k e^r with |r| <= ln 2 / 2, whose polynomial keeps e^r - 1 accurate near 0.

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

    // tanh below tanhSeriesEnd: its odd Taylor series x + t3 x^3 + ... + t15 x^15 (the first
    // term left out, 6404582 x^17 / 10854718875, is below 5e-9 there).
    constexpr float tanhSeriesEnd = 0.5f;
    constexpr float t3 = -1.0f / 3.0f, t5 = 2.0f / 15.0f, t7 = -17.0f / 315.0f, t9 = 62.0f / 2835.0f,
                    t11 = -1382.0f / 155925.0f, t13 = 21844.0f / 6081075.0f, t15 = -929569.0f / 638512875.0f;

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

    /** The lane arithmetic, written once for any lane width: Lanes supplies the vector
        type V, its comparison mask Mask and integer vector Int, and the operations.
        Every width runs the same operations in the same order, so a sample's result
        does not depend on which width computed it. */
    template <typename Lanes>
    struct Kernels
    {
        using V = typename Lanes::V;

        /** e^u - 1 for u <= 0 (down to -2 tanhLimit), returned with e^u itself. */
        static OSTREL_LANE_INLINE V expMinusOne (V u, V& expOut) noexcept
        {
            using L = Lanes;
            const auto k = L::roundToInt (L::mul (u, L::splat (log2e)));
            const V kf = L::toFloat (k);
            const V r = L::sub (L::sub (u, L::mul (kf, L::splat (ln2High))), L::mul (kf, L::splat (ln2Low)));

            V q = L::add (L::splat (e6), L::mul (r, L::splat (e7)));
            q = L::add (L::splat (e5), L::mul (r, q));
            q = L::add (L::splat (e4), L::mul (r, q));
            q = L::add (L::splat (e3), L::mul (r, q));
            q = L::add (L::splat (e2), L::mul (r, q));
            const V pr = L::add (r, L::mul (L::mul (r, r), q));     // e^r - 1

            const V scale = L::powerOfTwo (k);
            const V em = L::add (L::mul (scale, pr), L::sub (scale, L::splat (1.0f)));
            expOut = L::add (em, L::splat (1.0f));
            return em;
        }

        /** tanh from its odd series, for |x| below tanhSeriesEnd: a + a b P (b) with a = |x|
            and b = a^2, given x's sign (which keeps -0 as it is). */
        static OSTREL_LANE_INLINE V tanhSeries (V x) noexcept
        {
            using L = Lanes;
            const V a = L::absOf (x);
            const V b = L::mul (a, a);
            V q = L::add (L::splat (t13), L::mul (b, L::splat (t15)));
            q = L::add (L::splat (t11), L::mul (b, q));
            q = L::add (L::splat (t9), L::mul (b, q));
            q = L::add (L::splat (t7), L::mul (b, q));
            q = L::add (L::splat (t5), L::mul (b, q));
            q = L::add (L::splat (t3), L::mul (b, q));
            return L::withSignOf (L::add (a, L::mul (a, L::mul (b, q))), x);
        }

        /** tanh from the exponential, for any x: (1 - e^(-2a)) / (1 + e^(-2a)) with a = |x|. */
        static OSTREL_LANE_INLINE V tanhFromExp (V x) noexcept
        {
            using L = Lanes;
            const V a = L::min (L::absOf (x), L::splat (tanhLimit));
            V e;
            const V em = expMinusOne (L::mul (a, L::splat (-2.0f)), e);         // e^(-2a) - 1
            const V t = L::div (L::sub (L::splat (0.0f), em), L::add (L::splat (2.0f), em));
            return L::keepNaN (x, L::withSignOf (t, x));
        }

        // Each lane takes one of two formulas by its own input, so a sample's result does
        // not depend on its neighbours; a group whose lanes all take the same one skips
        // the other. Most audio sits below both series' ends.

        static OSTREL_LANE_INLINE V tanh (V x) noexcept
        {
            using L = Lanes;
            const auto small = L::lessThan (L::absOf (x), L::splat (tanhSeriesEnd));

            if (L::allOf (small))
                return tanhSeries (x);

            if (L::noneOf (small))
                return tanhFromExp (x);

            return L::select (small, tanhSeries (x), tanhFromExp (x));
        }

        /** erf of a = |x| (at most erfLimit) from its series, for a below erfSeriesEnd. */
        static OSTREL_LANE_INLINE V erfSeries (V a, V b) noexcept
        {
            using L = Lanes;
            V series = L::add (L::splat (s5), L::mul (b, L::splat (s6)));
            series = L::add (L::splat (s4), L::mul (b, series));
            series = L::add (L::splat (s3), L::mul (b, series));
            series = L::add (L::splat (s2), L::mul (b, series));
            series = L::add (L::splat (s1), L::mul (b, series));
            return L::mul (a, L::add (L::splat (s0), L::mul (b, series)));
        }

        /** erf of a = |x| (at most erfLimit) from the fit, for a from erfSeriesEnd on. */
        static OSTREL_LANE_INLINE V erfFit (V a, V b) noexcept
        {
            using L = Lanes;
            const V t = L::div (L::splat (1.0f), L::add (L::splat (1.0f), L::mul (L::splat (p), a)));
            V poly = L::add (L::splat (a4), L::mul (t, L::splat (a5)));
            poly = L::add (L::splat (a3), L::mul (t, poly));
            poly = L::add (L::splat (a2), L::mul (t, poly));
            poly = L::add (L::splat (a1), L::mul (t, poly));
            poly = L::mul (t, poly);
            V e;
            expMinusOne (L::sub (L::splat (0.0f), b), e);                     // e^(-a^2)
            return L::sub (L::splat (1.0f), L::mul (poly, e));
        }

        static OSTREL_LANE_INLINE V erf (V x) noexcept
        {
            using L = Lanes;
            const V magnitude = L::absOf (x);
            const auto small = L::lessThan (magnitude, L::splat (erfSeriesEnd));

            // No NaN lane compares as small, and none of these needs the limit.
            if (L::allOf (small))
                return L::withSignOf (erfSeries (magnitude, L::mul (magnitude, magnitude)), x);

            const V a = L::min (magnitude, L::splat (erfLimit));
            const V b = L::mul (a, a);
            const V y = L::noneOf (small) ? erfFit (a, b) : L::select (small, erfSeries (a, b), erfFit (a, b));
            return L::keepNaN (x, L::withSignOf (y, x));
        }
    };

 #if OSTREL_FAST_MATH_SSE2
    /** Four lanes in SSE2. */
    struct FourLanes
    {
        using V = __m128;
        using Mask = __m128;
        using Int = __m128i;

        static OSTREL_LANE_INLINE V splat (float v) noexcept                { return _mm_set1_ps (v); }
        static OSTREL_LANE_INLINE V add (V a, V b) noexcept                 { return _mm_add_ps (a, b); }
        static OSTREL_LANE_INLINE V sub (V a, V b) noexcept                 { return _mm_sub_ps (a, b); }
        static OSTREL_LANE_INLINE V mul (V a, V b) noexcept                 { return _mm_mul_ps (a, b); }
        static OSTREL_LANE_INLINE V div (V a, V b) noexcept                 { return _mm_div_ps (a, b); }
        static OSTREL_LANE_INLINE V min (V a, V b) noexcept                 { return _mm_min_ps (a, b); }
        static OSTREL_LANE_INLINE Int roundToInt (V a) noexcept             { return _mm_cvtps_epi32 (a); }
        static OSTREL_LANE_INLINE V toFloat (Int k) noexcept                { return _mm_cvtepi32_ps (k); }
        static OSTREL_LANE_INLINE V powerOfTwo (Int k) noexcept             { return _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (k, _mm_set1_epi32 (127)), 23)); }
        static OSTREL_LANE_INLINE V signBit() noexcept                      { return _mm_castsi128_ps (_mm_set1_epi32 ((int) 0x80000000u)); }
        static OSTREL_LANE_INLINE V absOf (V x) noexcept                    { return _mm_andnot_ps (signBit(), x); }
        static OSTREL_LANE_INLINE V withSignOf (V magnitude, V x) noexcept  { return _mm_or_ps (magnitude, _mm_and_ps (x, signBit())); }
        static OSTREL_LANE_INLINE Mask lessThan (V a, V b) noexcept         { return _mm_cmplt_ps (a, b); }
        static OSTREL_LANE_INLINE bool allOf (Mask m) noexcept              { return _mm_movemask_ps (m) == 0xf; }
        static OSTREL_LANE_INLINE bool noneOf (Mask m) noexcept             { return _mm_movemask_ps (m) == 0; }
        static OSTREL_LANE_INLINE V select (Mask m, V a, V b) noexcept      { return _mm_or_ps (_mm_and_ps (m, a), _mm_andnot_ps (m, b)); }

        /** A NaN lane of x stays NaN: min and max would turn it into the limit. */
        static OSTREL_LANE_INLINE V keepNaN (V x, V result) noexcept        { return select (_mm_cmpunord_ps (x, x), x, result); }
    };

    using Vec = __m128;

    inline Vec tanh (Vec x) noexcept      { return Kernels<FourLanes>::tanh (x); }
    inline Vec erf (Vec x) noexcept       { return Kernels<FourLanes>::erf (x); }
    inline float tanh (float x) noexcept  { return _mm_cvtss_f32 (tanh (_mm_set_ss (x))); }
    inline float erf (float x) noexcept   { return _mm_cvtss_f32 (erf (_mm_set_ss (x))); }
 #else
    /** One lane, for processors without SSE2. */
    struct OneLane
    {
        using V = float;
        using Mask = bool;
        using Int = int;

        static OSTREL_LANE_INLINE V splat (float v) noexcept                { return v; }
        static OSTREL_LANE_INLINE V add (V a, V b) noexcept                 { return a + b; }
        static OSTREL_LANE_INLINE V sub (V a, V b) noexcept                 { return a - b; }
        static OSTREL_LANE_INLINE V mul (V a, V b) noexcept                 { return a * b; }
        static OSTREL_LANE_INLINE V div (V a, V b) noexcept                 { return a / b; }
        static OSTREL_LANE_INLINE V min (V a, V b) noexcept                 { return a < b ? a : b; }
        static OSTREL_LANE_INLINE Int roundToInt (V a) noexcept             { return (int) std::nearbyint (a); }
        static OSTREL_LANE_INLINE V toFloat (Int k) noexcept                { return (float) k; }
        static OSTREL_LANE_INLINE V absOf (V x) noexcept                    { return std::fabs (x); }
        static OSTREL_LANE_INLINE V withSignOf (V magnitude, V x) noexcept  { return std::copysign (magnitude, x); }
        static OSTREL_LANE_INLINE Mask lessThan (V a, V b) noexcept         { return a < b; }
        static OSTREL_LANE_INLINE bool allOf (Mask m) noexcept              { return m; }
        static OSTREL_LANE_INLINE bool noneOf (Mask m) noexcept             { return ! m; }
        static OSTREL_LANE_INLINE V select (Mask m, V a, V b) noexcept      { return m ? a : b; }
        static OSTREL_LANE_INLINE V keepNaN (V x, V result) noexcept        { return std::isnan (x) ? x : result; }

        static OSTREL_LANE_INLINE V powerOfTwo (Int k) noexcept
        {
            const std::uint32_t bits = (std::uint32_t) (k + 127) << 23;
            float scale;
            std::memcpy (&scale, &bits, sizeof (scale));
            return scale;
        }
    };

    inline float tanh (float x) noexcept  { return Kernels<OneLane>::tanh (x); }
    inline float erf (float x) noexcept   { return Kernels<OneLane>::erf (x); }
 #endif

    /** x[i] = tanh (x[i]) for n samples: four lanes at a time, or eight where the
        processor has AVX2 (the same results either way). */
    void tanhInPlace (float* x, int n) noexcept;

    /** x[i] = erf (scale[i] x[i]) for n samples, as tanhInPlace() runs its lanes. */
    void erfScaledInPlace (float* x, const float* scale, int n) noexcept;
} // namespace fastmath

} // namespace ostrel
