/*
 * Checks the comb filter by its output: a saturated signal with a delayed copy blended in, whose
 * delay is a whole number of samples within fixed limits. Each test prepares a comb, sets time,
 * mix and coefficient, and runs buffers that process() overwrites in place. The later tests run
 * two combs side by side and compare them sample for sample, so that clearing, skipping silence
 * and splitting the audio into calls leave no trace in the sound.
 */
#include <gtest/gtest.h>
#include "engine/CombFilter.h"
#include "support/AllocationCounter.h"

namespace
{
    // Needs a comb whose memory is still silent and a length of at least 1. Both channels get the
    // same impulse and must answer alike, so the left one stands for both.
    std::vector<float> impulseResponse (CombFilter& comb, int length)
    {
        std::vector<float> left ((size_t) length, 0.0f), right ((size_t) length, 0.0f);
        left[0] = right[0] = 1.0f;
        comb.process (left.data(), right.data(), length);
        EXPECT_EQ (left, right);
        return left;
    }
}

TEST (CombFilter, WithoutBlendItOnlySaturates)
{
    CombFilter comb;
    comb.prepare (44100.0, 256);
    comb.setMix (0.0f);

    float left[] = { 2.0f, -0.5f, 0.0f }, right[] = { 0.1f, 1.0f, -2.0f };
    comb.process (left, right, 3);

    // tanh (2) is about 0.964. With the mix at zero, saturation is all that remains, on both
    // channels and for both signs.
    EXPECT_NEAR (left[0], 0.964f, 1.0e-3f);
    EXPECT_FLOAT_EQ (left[1], std::tanh (-0.5f));
    EXPECT_FLOAT_EQ (right[2], std::tanh (-2.0f));
}

TEST (CombFilter, AddsTheNormalisedDelayedCopy)
{
    CombFilter comb;
    comb.prepare (44100.0, 256);
    comb.setTime (0.002f);
    comb.setMix (0.96f);
    comb.setCoefficient (0.94f);
    // 0.002 s at 44.1 kHz is 88.2 samples, rounded to 88.
    ASSERT_EQ (comb.getDelaySamples(), 88);

    const auto y = impulseResponse (comb, 200);

    EXPECT_NEAR (y[0], 0.428f, 1.0e-3f);
    EXPECT_NEAR (y[88], 0.378f, 1.0e-3f);

    // The samples on either side of the copy are exactly zero, so the delay is not spread over
    // neighbours by interpolation.
    for (int i : { 1, 50, 87, 89, 199 })
        EXPECT_EQ (y[(size_t) i], 0.0f) << i;
}

TEST (CombFilter, RoundsAndLimitsItsDelay)
{
    const struct { double rate; float seconds; int samples; } cases[] = {
        { 44100.0, 0.002f,    88 },
        { 44100.0, 0.00001f,  8 },      // 0.1 ms gives 4 samples, raised to 8
        { 44100.0, 1.0f,      2205 },   // limited to 50 ms
        { 96000.0, 0.006f,    576 },
        { 96000.0, 0.05f,     4800 },
    };

    for (const auto& c : cases)
    {
        CombFilter comb;
        comb.prepare (c.rate, 512);
        comb.setTime (c.seconds);
        EXPECT_EQ (comb.getDelaySamples(), c.samples) << c.seconds << " s at " << c.rate;
        // The reported time is that of the rounded and limited delay, not the one asked for: 88
        // samples at 44.1 kHz give about 1.995 ms, not 2 ms.
        EXPECT_FLOAT_EQ (comb.getDelayTime(), (float) (c.samples / c.rate));
    }
}

TEST (CombFilter, ItsLongestDelayNeedsNoNewMemoryWhileAudioRuns)
{
    CombFilter comb;
    comb.prepare (96000.0, 64);
    comb.setTime (0.001f);
    // Taken while the delay is just 1 ms; the memory must already have room for the 50 ms set
    // later, which is 4800 samples at 96 kHz.
    const int prepared = comb.getMemoryLength();

    comb.setMix (0.96f);
    comb.setCoefficient (0.94f);

    // Allocated ahead of the counter's scope, so that the test's own buffers are not counted.
    std::vector<float> left (6000, 0.0f), right (6000, 0.0f);
    left[0] = right[0] = 1.0f;

    {
        testsupport::ScopedAllocationCounter allocations;
        comb.setTime (0.05f);
        comb.process (left.data(), right.data(), (int) left.size());  // a block far longer than the prepared one
        EXPECT_EQ (allocations.count(), 0);
    }

    EXPECT_EQ (comb.getMemoryLength(), prepared);
    // The copy arrives at 0.05 s x 96000 = 4800, so the new delay applied from the first sample of
    // the call.
    EXPECT_NEAR (left[4800], 0.378f, 1.0e-3f);
    EXPECT_EQ (left[4799], 0.0f);
}

TEST (CombFilter, AClearSoundsExactlyAsAFreshlyPreparedComb)
{
    // The clear leaves the memory as it is; what it held must never come back, also
    // when the delay grows beyond what was written since, and in calls of any length.
    CombFilter used, fresh;

    for (auto* comb : { &used, &fresh })
    {
        comb->prepare (48000.0, 256);
        comb->setTime (0.002f);
        comb->setMix (0.9f);
        comb->setCoefficient (0.9f);
    }

    juce::Random random (3);
    std::vector<float> noise (5000);

    for (auto& x : noise)
        x = random.nextFloat() - 0.5f;

    // process() writes over its input, so the right channel needs its own copy of the noise.
    auto right = noise;
    used.process (noise.data(), right.data(), (int) noise.size());
    used.clear();

    std::vector<float> a, b;

    for (int call = 0; call < 40; ++call)
    {
        // The first ten calls write 875 samples, while the new delay is 0.04 s x 48000 = 1920. The
        // used comb therefore reads back past its clear, to where the old noise was, and must find
        // silence there.
        if (call == 10)
            for (auto* comb : { &used, &fresh })
                comb->setTime (0.04f);

        // Uneven lengths from 1 to 200, all within the prepared 256: 1, 38, 75, 112 and so on.
        const int n = 1 + (call * 37) % 200;
        std::vector<float> x ((size_t) n);

        for (auto& v : x)
            v = 0.3f * (random.nextFloat() - 0.5f);

        auto l1 = x, r1 = x, l2 = x, r2 = x;
        used.process (l1.data(), r1.data(), n);
        fresh.process (l2.data(), r2.data(), n);
        a.insert (a.end(), l1.begin(), l1.end());
        b.insert (b.end(), l2.begin(), l2.end());
    }

    EXPECT_EQ (a, b);
}

TEST (CombFilter, SilenceThroughASilentMemoryLeavesTheNextSoundAsItWouldBe)
{
    // One comb takes a long silence in blocks, which it skips once its memory holds
    // only zeros; the other takes everything in one call, which it never skips.
    CombFilter inBlocks, inOneCall;

    for (auto* comb : { &inBlocks, &inOneCall })
    {
        comb->prepare (48000.0, 64);
        comb->setTime (0.003f);
        comb->setMix (0.6f);
        comb->setCoefficient (0.8f);
    }

    const int length = 64 * 100;
    std::vector<float> left ((size_t) length, 0.0f), right ((size_t) length, 0.0f);
    juce::Random random (4);

    // Noise fills samples 0 to 299 and returns at 5778, which is 18 samples into a block. Sound
    // thus stops and starts inside blocks, and the silence between, 5478 samples, far outlasts the
    // delay of 144.
    for (int i = 0; i < length; ++i)
        if (i < 300 || i > 64 * 90 + 17)
        {
            left[(size_t) i] = random.nextFloat() - 0.5f;
            right[(size_t) i] = random.nextFloat() - 0.5f;
        }

    auto blocksLeft = left, blocksRight = right;

    for (int start = 0; start < length; start += 64)
        inBlocks.process (blocksLeft.data() + start, blocksRight.data() + start, 64);

    inOneCall.process (left.data(), right.data(), length);

    // Exact equality: a skipped block must leave the comb just where processing the zeros would
    // have left it.
    EXPECT_EQ (blocksLeft, left);
    EXPECT_EQ (blocksRight, right);
}

TEST (CombFilter, GivesTheSameSamplesInCallsOfAnyLength)
{
    // One sample per call against long calls that cross the memory's end, for the
    // shortest delay, a middle one and the longest, where the read lies just past the write.
    const struct { double rate; float seconds; int call; } cases[] = {
        { 48000.0, 0.0001f, 4096 },
        { 48000.0, 0.002f,  1021 },
        { 48000.0, 0.05f,   4096 },
        { 44100.0, 0.05f,   333 },
    };

    // The delays come to 8 samples (4.8 raised to the minimum), 96, 2400 and 2205. Every call
    // length is beyond the prepared 256.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.seconds) + " s at " + std::to_string (c.rate) + ", calls of " + std::to_string (c.call));
        CombFilter bySample, byCall;

        for (auto* comb : { &bySample, &byCall })
        {
            comb->prepare (c.rate, 256);
            comb->setTime (c.seconds);
            comb->setMix (0.8f);
            comb->setCoefficient (0.9f);
        }

        // Long enough to run through the whole memory three times whatever its size; the extra 11
        // keep the end off its boundary.
        const int length = 3 * bySample.getMemoryLength() + 11;
        std::vector<float> left ((size_t) length), right ((size_t) length);
        juce::Random random (5);

        for (int i = 0; i < length; ++i)
        {
            left[(size_t) i] = random.nextFloat() - 0.5f;
            // Half the level of the left and different noise, so mixed-up channels would show.
            right[(size_t) i] = 0.5f * (random.nextFloat() - 0.5f);
        }

        auto oneLeft = left, oneRight = right;

        for (int i = 0; i < length; ++i)
            bySample.process (oneLeft.data() + i, oneRight.data() + i, 1);

        // The last call takes whatever is left, which may be shorter than the rest.
        for (int start = 0; start < length; start += c.call)
            byCall.process (left.data() + start, right.data() + start, std::min (c.call, length - start));

        EXPECT_EQ (oneLeft, left);
        EXPECT_EQ (oneRight, right);
    }
}
