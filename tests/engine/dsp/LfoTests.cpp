/*
 * Checks the LFO's waveforms, its random shapes, the glides of rate and depth, and the wrapping of
 * its phase. Most tests drive a new Lfo sample by sample and compare the output, phase or
 * increment with figures worked out by hand. getNextSample gives the value at the current phase
 * and then moves the phase on, which is why valueAtPhase sets the phase before each reading. The
 * glide tests count on 44100 Hz and a 50 ms ramp, i.e. 2205 samples, without setting either.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/dsp/Lfo.h"

using ostrel::Lfo;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

float valueAtPhase (Lfo& lfo, double phase)
{
    lfo.setPhase (phase);
    return lfo.getNextSample();
}

/** An LFO whose phase step is exactly rate x 2 pi / sampleRate from the start. */
void setSteadyRate (Lfo& lfo, double rate, double sampleRate)
{
    // The ramp time comes first, so that the rate set next has no glide left to run.
    lfo.setRampTime (0.0);
    lfo.setRate (rate);
    lfo.setSampleRate (sampleRate);
}
} // namespace

TEST (Lfo, ShapesAtTheQuarterPhases)
{
    struct Case
    {
        int shape;
        float at0, atQuarter, atHalf, atThreeQuarters;
    };

    // Square changes sign at the half cycle, so the pulse width starts out at one half. The last
    // two rows are numbers that name no shape: they give 0, yet their phase must still advance.
    const Case cases[] = {
        { Lfo::sine,     0.0f,  1.0f,        0.0f,        -1.0f },
        { Lfo::triangle, 0.0f,  1.0f,        0.0f,        -1.0f },
        { Lfo::sawUp,    -1.0f, -0.5f,       0.0f,        0.5f },
        { Lfo::sawDown,  1.0f,  0.5f,        0.0f,        -0.5f },
        { Lfo::square,   1.0f,  1.0f,        -1.0f,       -1.0f },
        { Lfo::sineUp,   -1.0f, -0.7071068f, 0.0f,        0.7071068f },
        { Lfo::sineDown, 1.0f,  0.7071068f,  0.0f,        -0.7071068f },
        { Lfo::expUp,    -1.0f, 0.5461658f,  0.9769781f,  0.9994572f },
        { Lfo::expDown,  1.0f,  -0.5461658f, -0.9769781f, -0.9994572f },
        { 11,            0.0f,  0.0f,        0.0f,        0.0f },
        { -1,            0.0f,  0.0f,        0.0f,        0.0f },
    };

    for (const auto& c : cases)
    {
        Lfo lfo;
        lfo.setShape (c.shape);

        EXPECT_NEAR (valueAtPhase (lfo, 0.0), c.at0, 1.0e-6) << "shape " << c.shape;
        EXPECT_NEAR (valueAtPhase (lfo, pi * 0.5), c.atQuarter, 1.0e-6) << "shape " << c.shape;
        EXPECT_NEAR (valueAtPhase (lfo, pi), c.atHalf, 1.0e-6) << "shape " << c.shape;
        EXPECT_NEAR (valueAtPhase (lfo, pi * 1.5), c.atThreeQuarters, 1.0e-6) << "shape " << c.shape;
        // No rate was set, and the phase is expected to move 1 radian per sample. 1.5 pi + 1 is
        // about 5.71, still below 2 pi, so no wrap enters into it.
        EXPECT_NEAR (lfo.getPhase(), pi * 1.5 + 1.0, 1.0e-12) << "the phase moves on for every shape";
    }
}

TEST (Lfo, SquareSwitchesAtThePulseWidth)
{
    Lfo lfo;
    lfo.setShape (Lfo::square);
    lfo.setPulseWidth (0.25f);

    // A width of 0.25 puts the edge at 0.25 x 2 pi = pi / 2. The edge itself already belongs to
    // the low part.
    EXPECT_EQ (valueAtPhase (lfo, pi * 0.5 - 1.0e-9), 1.0f);
    EXPECT_EQ (valueAtPhase (lfo, pi * 0.5), -1.0f);
    EXPECT_EQ (valueAtPhase (lfo, pi), -1.0f);
}

TEST (Lfo, SampleAndHoldDrawsANewValueAtEachHalfCycle)
{
    Lfo lfo;
    lfo.setShape (Lfo::sampleAndHold);
    setSteadyRate (lfo, 100.0, 44100.0); // 441 samples per cycle

    std::vector<float> out (882);

    for (auto& v : out)
    {
        v = lfo.getNextSample();
        ASSERT_GE (v, -1.0f);
        ASSERT_LT (v, 1.0f);
    }

    std::vector<size_t> changes;

    // The first draw, at index 0, has no predecessor and so is not listed. After it come the first
    // whole samples at or past 220.5, 441 and 661.5.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] != out[i - 1])
            changes.push_back (i);

    // The second half begins where the phase reaches pi, i.e. after 220.5 samples.
    EXPECT_EQ (changes, (std::vector<size_t> { 221, 441, 662 }));
}

TEST (Lfo, RandomShapeStaysInRangeFromConstructionOn)
{
    Lfo lfo;
    lfo.setShape (Lfo::randomShape);

    // At the 1 radian per sample of an LFO without a rate, 2000 samples run through about 318
    // cycles, enough for many draws.
    for (int i = 0; i < 2000; ++i)
    {
        const float v = lfo.getNextSample();
        ASSERT_TRUE (std::isfinite (v));
        ASSERT_LE (std::abs (v), 1.0f);
    }

    EXPECT_LT (lfo.getPhase(), twoPi);
}

TEST (Lfo, RateGlidesOverItsRampAndThenSpansWholeCycles)
{
    Lfo lfo;
    lfo.setRate (20.0);

    const double perHz = twoPi / 44100.0;
    // 19.99 Hz spread over 2205 samples, about 0.00907 Hz each. The first sample already takes one
    // step, hence 0.01 + step below.
    const float step = (20.0f - 0.01f) / 2205.0f;

    lfo.getNextSample();
    EXPECT_NEAR (lfo.getIncrement(), (0.01 + step) * perHz, 1.0e-9) << "the glide starts near 0.01 Hz";

    for (int i = 1; i < 1102; ++i)
        lfo.getNextSample();

    EXPECT_NEAR (lfo.getIncrement() / perHz, 0.01 + 1102 * step, 1.0e-3) << "halfway there, linearly";

    for (int i = 1102; i < 2205; ++i)
        lfo.getNextSample();

    // Compared without tolerance: at its end the ramp has to stand on the target itself, not on a
    // sum of 2205 rounded steps.
    EXPECT_EQ (lfo.getIncrement(), 20.0 * perHz);

    lfo.setRate (20.0); // the same rate again starts no glide
    const double start = lfo.getPhase();

    for (int i = 0; i < 2205; ++i)
        lfo.getNextSample();

    EXPECT_EQ (lfo.getIncrement(), 20.0 * perHz);
    // std::remainder gives the signed distance to the nearest whole cycle, so a phase just under 2
    // pi also counts as close to the start.
    EXPECT_NEAR (std::remainder (lfo.getPhase() - start, twoPi), 0.0, 1.0e-9) << "2205 samples are one cycle at 20 Hz";
}

TEST (Lfo, DepthJumpsUntilResetGivesItA50MsGlide)
{
    Lfo lfo;
    lfo.setShape (Lfo::square);
    // With the wave constantly at +1, the output is the depth itself.
    lfo.setPulseWidth (1.0f); // +1 over the whole cycle

    lfo.setDepth (0.0f);
    EXPECT_EQ (lfo.getNextSampleWithDepth(), 0.0f);

    lfo.reset (0.0);
    lfo.setDepth (1.0f);
    EXPECT_NEAR (lfo.getNextSampleWithDepth(), 1.0f / 2205.0f, 1.0e-6);

    for (int i = 1; i < 1102; ++i)
        lfo.getNextSampleWithDepth();

    // This is sample 1103 since the reset: 1103 / 2205 = 0.5002.
    EXPECT_NEAR (lfo.getNextSampleWithDepth(), 0.5f, 1.0e-3);
}

TEST (Lfo, SetPhaseWrapsOnceAndTurnsNegativesToZero)
{
    struct Case
    {
        double given, expected;
    };

    // 13.0 shows that only one cycle is taken off: 13 - 2 pi is about 6.72, still more than a
    // cycle. Exactly 2 pi becomes 0, and -1.0 is set to 0 rather than wrapped to 2 pi - 1.
    for (auto c : { Case { 1.0, 1.0 }, Case { 7.0, 7.0 - twoPi }, Case { twoPi, 0.0 }, Case { 13.0, 13.0 - twoPi }, Case { -1.0, 0.0 } })
    {
        Lfo lfo;
        lfo.setPhase (c.given);
        EXPECT_DOUBLE_EQ (lfo.getPhase(), c.expected) << c.given;
    }
}
