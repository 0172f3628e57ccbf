/*
 * Checks a linear value ramp read one step at a time: its length, its exact landing, and what a
 * new, repeated or posted target does to a walk. reset turns a rate and a duration into a step
 * count, setTargetValue starts a walk of that many reads, and getNextValue advances it. Exact
 * comparisons at the end of a walk matter, because callers may wait for the target by equality.
 */
#include <gtest/gtest.h>
#include "core/parameters/LinearRamp.h"

using ostrel::LinearRamp;

namespace
{
    LinearRamp rampAt (float value, int steps)
    {
        LinearRamp ramp;
        // A rate of steps over one second gives exactly that many steps. The value is set
        // afterwards because reset itself moves the ramp to its target.
        ramp.reset ((double) steps, 1.0);
        ramp.setCurrentAndTargetValue (value);
        return ramp;
    }
}

TEST (LinearRamp, StartsAt441StepsHoldingOneHundredth)
{
    LinearRamp ramp;
    EXPECT_EQ (ramp.getNumSteps(), 441);
    EXPECT_EQ (ramp.getNextValue(), 0.01f);
    EXPECT_EQ (ramp.getNextValue(), 0.01f);
}

TEST (LinearRamp, WalksInEqualStepsAndLandsExactlyOnTheTarget)
{
    auto ramp = rampAt (0.0f, 441);
    ramp.setTargetValue (1.0f);

    // These are reads 1 to 440; the 441st must return the target itself, not a sum with rounding
    // error.
    for (int i = 1; i < 441; ++i)
        ASSERT_NEAR (ramp.getNextValue(), (float) i / 441.0f, 1.0e-5f) << "read " << i;

    EXPECT_EQ (ramp.getNextValue(), 1.0f);
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
    EXPECT_FALSE (ramp.isSmoothing());
}

TEST (LinearRamp, TheSameTargetNeitherRestartsNorStretchesAWalk)
{
    auto ramp = rampAt (0.0f, 10);
    ramp.setTargetValue (1.0f);

    for (int i = 0; i < 5; ++i)
        ramp.getNextValue();

    // Five of ten steps are done. A restart here would need ten more reads, but the walk must
    // still land on the tenth read overall.
    ramp.setTargetValue (1.0f);

    for (int i = 0; i < 4; ++i)
        ramp.getNextValue();

    EXPECT_EQ (ramp.getNextValue(), 1.0f);
    EXPECT_FALSE (ramp.isSmoothing());
}

TEST (LinearRamp, ANewTargetInMidWalkWalksTheFullLengthFromWhereItStands)
{
    auto ramp = rampAt (0.0f, 10);
    ramp.setTargetValue (1.0f);

    for (int i = 0; i < 5; ++i)
        ramp.getNextValue();

    const float reached = ramp.getCurrentValue();
    EXPECT_NEAR (reached, 0.5f, 1.0e-6f);

    ramp.setTargetValue (0.0f);
    // The new walk covers 0.5 in ten steps of 0.05, so its first read is 0.45.
    EXPECT_NEAR (ramp.getNextValue(), reached - reached / 10.0f, 1.0e-6f);

    for (int i = 0; i < 8; ++i)
        ASSERT_GT (ramp.getNextValue(), 0.0f);

    EXPECT_EQ (ramp.getNextValue(), 0.0f);
}

TEST (LinearRamp, ResetJumpsToTheTargetAndRetimesTheNextWalk)
{
    auto ramp = rampAt (0.0f, 441);
    ramp.setTargetValue (1.0f);
    ramp.getNextValue();

    ramp.reset (48000.0, 0.01);
    EXPECT_EQ (ramp.getNumSteps(), 480);
    EXPECT_EQ (ramp.getNextValue(), 1.0f);

    ramp.setTargetValue (0.0f);
    // The read that returns 0 ends the loop uncounted, so the count starts at 1. The loop ends
    // only because the ramp lands on exactly 0.
    int reads = 1;
    while (ramp.getNextValue() != 0.0f)
        ++reads;

    EXPECT_EQ (reads, 480);
}

TEST (LinearRamp, NoStepsMakesEveryTargetAJump)
{
    // Both pairs give zero steps: a rate of 0, and 44100 * 0.00001 = 0.441, which is less than one
    // step.
    for (const auto [rate, seconds] : { std::pair { 0.0, 0.01 }, std::pair { 44100.0, 0.00001 } })
    {
        LinearRamp ramp;
        ramp.reset (rate, seconds);
        ramp.setTargetValue (0.7f);
        EXPECT_EQ (ramp.getNextValue(), 0.7f);
    }
}

TEST (LinearRamp, APostedTargetIsTakenByTheNextRead)
{
    auto ramp = rampAt (0.0f, 4);
    // Posting leaves the current target alone; the next read picks the new one up and already
    // takes the first of its four steps.
    ramp.postTargetValue (1.0f);
    EXPECT_EQ (ramp.getTargetValue(), 0.0f);

    EXPECT_FLOAT_EQ (ramp.getNextValue(), 0.25f);
    EXPECT_EQ (ramp.getTargetValue(), 1.0f);
}

TEST (LinearRamp, GainRampMultipliesBothChannelsByTheSameValue)
{
    auto ramp = rampAt (0.0f, 4);
    ramp.setTargetValue (1.0f);

    float left[6] = { 1, 1, 1, 1, 1, 1 };
    float right[6] = { 2, 2, 2, 2, 2, 2 };
    // One ramp value serves both channels of a sample. Advancing per channel would give the right
    // side later values than the left.
    ramp.applyGain (left, right, 6);

    const float expected[6] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ (left[i], expected[i]);
        EXPECT_FLOAT_EQ (right[i], 2.0f * expected[i]);
    }
}
