/*
 * Tests a drive stage that multiplies by a gain and then bends positive peaks above a threshold,
 * leaving negative ones alone. The knee is first checked by itself as a static function, then
 * behind the gain, with a gliding threshold, and finally in block form against the pair-by-pair
 * form. setCurrentAndTargetValue places a parameter at once, while setTargetValue starts a glide.
 */
#include <gtest/gtest.h>
#include "engine/dsp/SoftDrive.h"
#include <juce_core/juce_core.h>

using ostrel::SoftDrive;

TEST (SoftDrive, SoftKneeBendsOnlyPositiveExcursionsAboveTheThreshold)
{
    // The values follow t + d / (1 + (d / (1 - t))^2) with d = x - t. For x = 1.5 and t = 0.9, d
    // is 0.6 and the square 36, so 0.9 + 0.6 / 37 = 0.9162.
    const struct { float x, threshold, expected; } cases[] = {
        { 0.95f, 0.9f, 0.94f },
        { 1.0f,  0.9f, 0.95f },     // the maximum, t + (1 - t) / 2
        { 1.5f,  0.9f, 0.9162f },
        { 3.0f,  0.9f, 0.9048f },   // folding back towards the threshold
        { 0.9f,  0.9f, 0.9f },
        { 0.5f,  0.9f, 0.5f },
        { 0.0f,  0.9f, 0.0f },
        { -3.0f, 0.9f, -3.0f },
        { 0.02f, 0.01f, 0.019999f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (SoftDrive::softKnee (c.x, c.threshold), c.expected, 1.0e-4f) << c.x << " at " << c.threshold;

    EXPECT_TRUE (std::isnan (SoftDrive::softKnee (std::numeric_limits<float>::quiet_NaN(), 0.9f)));
}

TEST (SoftDrive, DriveGainComesBeforeTheKnee)
{
    SoftDrive drive;
    drive.prepare (48000.0, 4096.0);
    drive.threshold.setCurrentAndTargetValue (0.9f);
    drive.drive.setCurrentAndTargetValue (3.0f);

    float left = 0.5f, right = -0.5f;
    drive.processSample (left, right);

    // 0.5 x 3 = 1.5, which the knee takes to 0.9162. The right side reaches -1.5 and passes
    // unbent.
    EXPECT_NEAR (left, 0.9162f, 1.0e-4f);
    EXPECT_FLOAT_EQ (right, -1.5f);
}

TEST (SoftDrive, ThresholdRisesFromItsConstructionValueOverTenMilliseconds)
{
    SoftDrive drive;
    drive.prepare (48000.0, 4096.0);
    drive.threshold.setTargetValue (0.9f);

    std::vector<float> left (480, 0.95f), right (480, 0.95f);
    drive.processBlock (left.data(), right.data(), 480);

    EXPECT_LT (left.front(), 0.6f);              // a threshold near 0.01 bends the sample hard
    EXPECT_NEAR (left.back(), 0.94f, 1.0e-4f);   // standing at 0.9 after 480 samples
    // Equal inputs must stay equal, so the threshold moves once per pair and not once per channel.
    EXPECT_EQ (left, right);
}

TEST (SoftDrive, ABlockGivesWhatItsPairsGiveOneAtATime)
{
    // The drive glides over the first blocks and stands over the rest.
    SoftDrive inBlocks, inPairs;

    for (auto* d : { &inBlocks, &inPairs })
    {
        d->prepare (48000.0, 256.0);
        d->threshold.setCurrentAndTargetValue (0.4f);
        d->drive.setTargetValue (2.5f);
    }

    juce::Random random (8);

    for (int block = 0; block < 6; ++block)
    {
        std::vector<float> left (256), right (256);

        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = random.nextFloat() - 0.5f;
            right[i] = random.nextFloat() - 0.5f;
        }

        // Copied before the block call, which works in place. With a drive of 2.5 the noise peaks
        // near 1.25, well above the threshold of 0.4, so the knee is at work as well.
        auto pairLeft = left, pairRight = right;
        inBlocks.processBlock (left.data(), right.data(), 256);

        for (size_t i = 0; i < left.size(); ++i)
            inPairs.processSample (pairLeft[i], pairRight[i]);

        EXPECT_EQ (left, pairLeft) << block;
        EXPECT_EQ (right, pairRight) << block;
    }
}
