/*
 * Holds the fast float tanh and erf to the double-precision std functions, and their in-place
 * block forms to the one-value calls. Each accuracy test passes a table of |x| ranges to
 * expectWithin, which has worstErrors walk the floats by bit pattern and keep the largest error
 * per range, then compares that with the table's bounds. The other tests cover what the sweep
 * leaves out: zeros, infinities, NaN, odd symmetry, and equality of block and single results at
 * many lengths and starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/dsp/FastMath.h"

namespace fm = ostrel::fastmath;

namespace
{
struct Range
{
    float from, to;          // |x| in [from, to)
    double maxAbsolute;      // the largest error allowed there, of the result
    double maxRelative;      // and relative to the exact result
};

struct Worst
{
    // The input in `at` belongs to the largest absolute error. The largest relative error may have
    // come from another input, so the two figures are kept apart.
    double absolute = 0.0, relative = 0.0;
    float at = 0.0f;
};

/** Every 191st positive float from the smallest subnormal to the largest finite one, and
    its negative: about 11 million inputs spread over the whole range by exponent. */
template <typename Approximation, typename Exact>
std::vector<Worst> worstErrors (const std::vector<Range>& ranges, Approximation approximation, Exact exact)
{
    std::vector<Worst> worst (ranges.size());
    constexpr std::uint32_t largestFinite = 0x7f7fffffu;

    // Positive floats sort like their bit patterns, so equal steps in bits give equally many
    // samples to each power of two: 2^23 / 191, about 43,900 per normal exponent. Equal steps in
    // value would leave the small exponents almost untested.
    for (std::uint64_t bits = 1; bits <= largestFinite; bits += 191)
    {
        float x;
        const auto b = (std::uint32_t) bits;
        std::memcpy (&x, &b, sizeof (x));

        for (const float signedX : { x, -x })
        {
            const double want = exact ((double) signedX);
            const double got = (double) approximation (signedX);
            const double absolute = std::abs (got - want);
            // Where the exact result is zero there is nothing to divide by, so the absolute error
            // stands in.
            const double relative = want != 0.0 ? absolute / std::abs (want) : absolute;

            // The unsigned x picks the range, so both signs count towards the same row. Ranges are
            // half open, and a value on a shared edge, such as 0.5, belongs to the upper row
            // alone.
            for (std::size_t r = 0; r < ranges.size(); ++r)
                if (x >= ranges[r].from && x < ranges[r].to)
                {
                    if (absolute > worst[r].absolute)
                        worst[r] = { absolute, std::max (relative, worst[r].relative), signedX };

                    worst[r].relative = std::max (relative, worst[r].relative);
                }
        }
    }

    return worst;
}

template <typename Approximation, typename Exact>
void expectWithin (const std::vector<Range>& ranges, Approximation approximation, Exact exact)
{
    const auto worst = worstErrors (ranges, approximation, exact);

    for (std::size_t r = 0; r < ranges.size(); ++r)
    {
        SCOPED_TRACE ("|x| from " + std::to_string (ranges[r].from) + " to " + std::to_string (ranges[r].to));
        EXPECT_LE (worst[r].absolute, ranges[r].maxAbsolute) << "at " << worst[r].at;
        EXPECT_LE (worst[r].relative, ranges[r].maxRelative);
    }
}

// As the open upper end of the last row it still lets the largest finite float in.
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float smallestNormal = std::numeric_limits<float>::min();
} // namespace

TEST (FastMath, TanhStaysWithinItsErrorTableOverTheWholeFloatRange)
{
    // The inputs that the chain flushes to zero (subnormals) keep only an absolute bound.
    expectWithin ({ { 0.0f, smallestNormal, 1.0e-44, 1.0 },
                    { smallestNormal, 1.0e-3f, 1.5e-10, 2.0e-7 },
                    { 1.0e-3f, 0.5f, 7.0e-8, 4.0e-7 },
                    { 0.5f, 2.0f, 1.5e-7, 2.5e-7 },
                    { 2.0f, 10.0f, 1.6e-7, 1.6e-7 },
                    { 10.0f, infinity, 5.0e-9, 5.0e-9 } },
                  [] (float x) { return fm::tanh (x); }, [] (double x) { return std::tanh (x); });
}

TEST (FastMath, ErfStaysWithinItsErrorTableOverTheWholeFloatRange)
{
    // Past 6, erf differs from 1 by about 2e-17, which a double cannot show next to 1. The zero
    // bounds in the last row therefore demand a result of exactly 1.
    expectWithin ({ { 0.0f, smallestNormal, 1.0e-44, 1.0 },
                    { smallestNormal, 1.0e-3f, 2.0e-10, 2.0e-7 },
                    { 1.0e-3f, 0.5f, 1.2e-7, 3.0e-7 },
                    { 0.5f, 2.0f, 3.5e-7, 7.0e-7 },
                    { 2.0f, 6.0f, 2.5e-7, 2.5e-7 },
                    { 6.0f, infinity, 0.0, 0.0 } },
                  [] (float x) { return fm::erf (x); }, [] (double x) { return std::erf (x); });
}

TEST (FastMath, BothAreExactlyZeroAtZeroOddAndSaturateToOne)
{
    // The unary plus turns each lambda into a plain function pointer; the list needs elements of
    // one type, and two lambdas never share one.
    for (auto* f : { +[] (float x) { return fm::tanh (x); }, +[] (float x) { return fm::erf (x); } })
    {
        EXPECT_EQ (f (0.0f), 0.0f);
        // -0.0f compares equal to 0.0f, so the sign of zero needs its own check.
        EXPECT_FALSE (std::signbit (f (0.0f)));
        EXPECT_TRUE (std::signbit (f (-0.0f)));
        EXPECT_EQ (f (12.0f), 1.0f);
        EXPECT_EQ (f (-12.0f), -1.0f);
        EXPECT_EQ (f (infinity), 1.0f);
        EXPECT_EQ (f (-infinity), -1.0f);
        EXPECT_TRUE (std::isnan (f (std::numeric_limits<float>::quiet_NaN())));

        for (const float x : { 1.0e-30f, 0.01f, 0.3f, 0.5f, 0.7f, 1.5f, 4.0f })
            EXPECT_EQ (f (-x), -f (x)) << x;
    }
}

TEST (FastMath, TheBlockFormGivesTheSameSamplesAsTheOneLaneForm)
{
    std::vector<float> x;

    // 8001 values from -12.4 to 12.4, reaching both saturated ends.
    for (int i = -4000; i <= 4000; ++i)
        x.push_back ((float) i * 0.0031f);

    // Both four and eight lanes at a time, whichever this processor runs, and the rest
    // one by one: every length from 0 to 20 from every start.
    const std::vector<float> scale (x.size(), 0.97f);

    for (std::size_t start = 0; start < 8; ++start)
        for (int n = 0; n <= 20; ++n)
        {
            // Fresh copies for each run, because the calls overwrite their input and the expected
            // values are computed from the untouched x.
            auto t = x, e = x;
            fm::tanhInPlace (t.data() + start, n);
            fm::erfScaledInPlace (e.data() + start, scale.data(), n);

            for (std::size_t i = start; i < start + (std::size_t) n; ++i)
            {
                ASSERT_EQ (t[i], fm::tanh (x[i])) << x[i];
                ASSERT_EQ (e[i], fm::erf (0.97f * x[i])) << x[i];
            }
        }

    // One call over the whole array: 8001 is one more than a multiple of eight and of four, so a
    // long run of full vectors is followed by a single left-over sample.
    auto y = x;
    fm::tanhInPlace (y.data(), (int) y.size());

    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (y[i], fm::tanh (x[i])) << x[i];
}
