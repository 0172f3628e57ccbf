/*
 * Tests a gate that multiplies a player's noise by a level between 0 and 1. The level climbs while
 * the sum of the two detector channels is above a threshold and decays otherwise. Since the
 * fixture's player puts out ones, each returned sample is the gate's level at that moment.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/NoiseEnvelope.h"
#include "support/PlaybackSources.h"

using testing_sources::loadNow;

namespace
{

/** A player whose output is 1 on both sides, so the gated output is the gate itself. */
struct GateFixture
{
    GateFixture()
    {
        // The outcome is kept for the tests to assert, as a constructor can't use gtest's fatal
        // assertions.
        loaded = loadNow (player, { std::vector<float> (4, 1.0f) }, 48000.0, 48000.0, true);
    }

    /** Runs the gate over n samples of a constant detector; returns the output. */
    std::vector<float> run (float detectorLeft, float detectorRight, int n)
    {
        const std::vector<float> dl ((size_t) n, detectorLeft), dr ((size_t) n, detectorRight);
        std::vector<float> left ((size_t) n, 0.0f), right ((size_t) n, 0.0f);
        // Level and player position carry over from one run to the next, so the order of runs
        // within a test matters.
        gate.addEnvelopedNoise (player, dl.data(), dr.data(), left.data(), right.data(), n);
        EXPECT_EQ (left, right);
        return left;
    }

    ostrel::Playback player;
    NoiseEnvelope gate;
    bool loaded = false;
};

} // namespace

TEST (NoiseEnvelope, PreparationSetsTheThresholdAndTheTimeConstants)
{
    struct Case
    {
        double hostRate, expectedRate, attack, release;
    };

    // Attack is 1 - exp (-1 / (0.15 * rate)) and release exp (-1 / (0.5 * rate)); at 48 kHz that
    // is 7200 and 24000 samples. Rates of zero or below fall back to 44100.
    const Case cases[] = {
        { 44100.0, 44100.0, 1.5116015e-4, 0.99995465 },
        { 48000.0, 48000.0, 1.3887924e-4, 0.99995833 },
        { 96000.0, 96000.0, 6.9442033e-5, 0.99997917 },
        { 0.0,     44100.0, 1.5116015e-4, 0.99995465 },
        { -1.0,    44100.0, 1.5116015e-4, 0.99995465 },
    };

    for (const auto& c : cases)
    {
        NoiseEnvelope e;
        // A level other than 0 beforehand shows that prepare clears it.
        e.level = 0.7f;
        e.prepare (c.hostRate);

        EXPECT_EQ (e.sampleRate, c.expectedRate);
        EXPECT_FLOAT_EQ (e.threshold, 0.031623f);
        EXPECT_EQ (e.gain, 1.0f);
        EXPECT_EQ (e.level, 0.0f);
        EXPECT_FLOAT_EQ (e.attackCoefficient, (float) c.attack) << c.hostRate;
        EXPECT_FLOAT_EQ (e.releaseCoefficient, (float) c.release) << c.hostRate;
    }
}

TEST (NoiseEnvelope, StaysShutBeforeThePreparationWhileThePlayerMovesOn)
{
    GateFixture f;
    ASSERT_TRUE (f.loaded);

    const auto out = f.run (0.5f, 0.5f, 10);

    EXPECT_EQ (out, std::vector<float> (10, 0.0f));
    EXPECT_EQ (f.player.getPosition(), 2.0) << "ten samples of a four-sample loop";
}

TEST (NoiseEnvelope, RisesAboveTheThresholdAndFallsAtOrBelowIt)
{
    GateFixture f;
    ASSERT_TRUE (f.loaded);
    f.gate.prepare (48000.0);

    // 150 ms above the threshold: the gate rises by 1 - 1/e.
    const auto rising = f.run (0.02f, 0.02f, 7200);
    // From 0 toward 1 the first step is the coefficient itself. Each channel's 0.02 is below the
    // threshold of 0.0316; only their sum, 0.04, opens the gate.
    EXPECT_FLOAT_EQ (rising[0], f.gate.attackCoefficient);

    for (size_t i = 1; i < rising.size(); ++i)
        ASSERT_GT (rising[i], rising[i - 1]);

    EXPECT_NEAR (rising.back(), 1.0 - std::exp (-1.0), 2.0e-3);

    // 500 ms with the channels summing to exactly the threshold: it falls by 1/e.
    const float half = f.gate.threshold * 0.5f;
    const auto falling = f.run (half, half, 24000);
    EXPECT_FLOAT_EQ (falling[0], rising.back() * f.gate.releaseCoefficient);

    for (size_t i = 1; i < falling.size(); ++i)
        ASSERT_LT (falling[i], falling[i - 1]);

    EXPECT_NEAR (falling.back(), rising.back() * std::exp (-1.0), 2.0e-3);
}

TEST (NoiseEnvelope, OppositeChannelsKeepTheGateShut)
{
    GateFixture f;
    ASSERT_TRUE (f.loaded);
    f.gate.prepare (48000.0);

    // The sum is signed: 0.5 - 0.5 is 0, however loud each channel is.
    EXPECT_EQ (f.run (0.5f, -0.5f, 4800), std::vector<float> (4800, 0.0f));
    EXPECT_EQ (f.gate.level, 0.0f);

    EXPECT_GT (f.run (0.5f, 0.5f, 10).back(), 0.0f) << "the same level in phase opens it";
}
