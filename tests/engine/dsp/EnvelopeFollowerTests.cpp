/*
 * Checks how the envelope follower turns attack and release times into per-sample coefficients and
 * linear steps, and how its gain ramp walks to a new target. The expected values are written out
 * for several sample rates and times, then for a follower that was not prepared, and last for one
 * prepared twice in a row.
 */
#include <gtest/gtest.h>

#include "engine/dsp/EnvelopeFollower.h"

using ostrel::EnvelopeFollower;

TEST (EnvelopeFollower, TurnsTimesIntoCoefficientsAndSteps)
{
    // The step is one over the time in samples, and the coefficient is 0.01 to the power of that
    // step, so a decay falls to 1 % in the given time. For 5 ms at 44100 Hz that is 220.5 samples
    // and 0.01 ^ (1 / 220.5) = 0.97933. At 0.01 ms, or 0.441 samples, the step exceeds 1.
    struct Case
    {
        int rate;
        double ms, usedMs, coefficient, step;
    };

    const Case cases[] = {
        { 44100, 5.0,    5.0,    0.9793314583, 1.0 / 220.5 },
        { 44100, 100.0,  100.0,  0.9989562888, 1.0 / 4410.0 },
        { 44100, 66.0,   66.0,   0.9984190445, 1.0 / 2910.6 },
        { 44100, 1550.0, 1550.0, 0.9999326309, 1.0 / 68355.0 },
        { 48000, 66.0,   66.0,   0.9985474038, 1.0 / 3168.0 },
        { 48000, 1550.0, 1550.0, 0.9999381045, 1.0 / 74400.0 },
        { 44100, 0.0,    0.01,   2.9164370560e-5, 2.2675736961 },   // a time of 0 or less stands for 0.01 ms
        { 44100, -3.0,   0.01,   2.9164370560e-5, 2.2675736961 },
    };

    for (const auto& c : cases)
    {
        EnvelopeFollower follower;
        // The same time serves as attack and release, so a row checks both paths.
        follower.prepare (c.rate, c.ms, c.ms, 1.0);

        EXPECT_EQ (follower.getSampleRate(), (double) c.rate);
        EXPECT_DOUBLE_EQ (follower.getAttackMs(), c.usedMs);
        EXPECT_DOUBLE_EQ (follower.getReleaseMs(), c.usedMs);
        // The tolerance scales with the value, since the coefficients run from about 3e-5 to
        // almost 1.
        EXPECT_NEAR (follower.getAttackCoefficient(), c.coefficient, c.coefficient * 1.0e-8) << c.rate << " Hz, " << c.ms << " ms";
        EXPECT_NEAR (follower.getReleaseCoefficient(), c.coefficient, c.coefficient * 1.0e-8) << c.rate << " Hz, " << c.ms << " ms";
        EXPECT_NEAR (follower.getAttackStep(), c.step, c.step * 1.0e-9);
        EXPECT_NEAR (follower.getReleaseStep(), c.step, c.step * 1.0e-9);
    }
}

TEST (EnvelopeFollower, StartsWith5And100MsAndAGainWalkingTo1Over1Ms)
{
    EnvelopeFollower follower;

    EXPECT_EQ (follower.getAttackMs(), 5.0);
    EXPECT_EQ (follower.getReleaseMs(), 100.0);
    EXPECT_NEAR (follower.getAttackCoefficient(), 0.9793314583, 1.0e-9);
    EXPECT_NEAR (follower.getReleaseCoefficient(), 0.9989562888, 1.0e-9);

    // Works on a copy, so drawing values here does not advance the follower's own ramp.
    auto gain = follower.getGainRamp();
    // 1 ms at 44100 Hz is 44.1 samples, cut to 44 steps. The first step lifts the gain from 0.01
    // to 0.0325.
    EXPECT_EQ (gain.getNumSteps(), 44);
    EXPECT_TRUE (gain.isSmoothing());
    EXPECT_NEAR (gain.getNextValue(), 0.01f + 0.99f / 44.0f, 1.0e-6);

    // Starts at 1 because one of the 44 values has already been drawn.
    for (int i = 1; i < 44; ++i)
        gain.getNextValue();

    EXPECT_FALSE (gain.isSmoothing());
    EXPECT_EQ (gain.getNextValue(), 1.0f);
}

TEST (EnvelopeFollower, PreparationRetimesTheGainAndWalksOnlyToANewOne)
{
    EnvelopeFollower follower;

    follower.prepare (48000, 66.0, 1550.0, 1.0);
    EXPECT_EQ (follower.getGainRamp().getNumSteps(), 48);
    // A new follower is still walking to 1, so preparing it with that same gain also ends the
    // walk.
    EXPECT_FALSE (follower.getGainRamp().isSmoothing()) << "the same gain leaves the ramp standing";
    EXPECT_EQ (follower.getGainRamp().getTargetValue(), 1.0f);

    follower.prepare (48000, 66.0, 1550.0, 0.5);
    EXPECT_TRUE (follower.getGainRamp().isSmoothing());
    EXPECT_EQ (follower.getGainRamp().getTargetValue(), 0.5f);
}
