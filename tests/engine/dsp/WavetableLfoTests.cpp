#include <gtest/gtest.h>
#include "engine/dsp/WavetableLfo.h"

using ostrel::WavetableLfo;

namespace
{
    WavetableLfo preparedLfo (double rate, float hz, float depth, juce::int64 seed = 1234)
    {
        WavetableLfo lfo;
        lfo.setRandomSeed (seed);
        lfo.setSampleRate (rate);
        lfo.setRate (hz);
        lfo.setDepthNow (depth);
        return lfo;
    }
}

TEST (WavetableLfo, RaisesRatesBelowAHundredthOfAHertz)
{
    WavetableLfo lfo;
    lfo.setRate (0.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.01f);
    lfo.setRate (-5.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.01f);
    lfo.setRate (7.5f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 7.5f);
}

TEST (WavetableLfo, SineAtAQuarterOfTheRateStepsAQuarterCyclePerTick)
{
    // Raw values 0, 1, 0, -1 go through the 100 Hz one-pole and the 0..1 mapping.
    auto lfo = preparedLfo (44100.0, 11025.0f, 1.0f);
    const double pole = std::exp (-juce::MathConstants<double>::twoPi * 100.0 / 44100.0);
    const double raw[] = { 0.0, 1.0, 0.0, -1.0, 0.0, 1.0 };
    double state = 0.0;

    for (double r : raw)
    {
        state = pole * state + (1.0 - pole) * r;
        EXPECT_NEAR (lfo.tick (WavetableLfo::sine), (state + 1.0) * 0.5, 1.0e-6);
    }
}

TEST (WavetableLfo, StaysWithinZeroAndItsDepth)
{
    for (int type : { (int) WavetableLfo::sine, (int) WavetableLfo::random })
    {
        auto lfo = preparedLfo (48000.0, 7.0f, 0.25f);
        float lowest = 1.0f, highest = 0.0f;

        for (int i = 0; i < 48000; ++i)
        {
            const float v = lfo.tick (type);
            lowest = juce::jmin (lowest, v);
            highest = juce::jmax (highest, v);
        }

        EXPECT_GE (lowest, 0.0f) << type;
        EXPECT_LE (highest, 0.25f) << type;
        EXPECT_GT (highest - lowest, 0.01f) << type;

        auto silent = preparedLfo (48000.0, 7.0f, 0.0f);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (silent.tick (type), 0.0f) << type;
    }
}

TEST (WavetableLfo, RandomTableHoldsEachLevelForHalfACycleAndDrawsAtTheWrap)
{
    // 1 Hz at 44.1 kHz: half a cycle is 22050 ticks, long enough for the
    // one-pole to settle on each level.
    auto levelsOf = [] (juce::int64 seed)
    {
        auto lfo = preparedLfo (44100.0, 1.0f, 1.0f, seed);
        std::vector<float> levels;

        for (int i = 1; i <= 4 * 22050; ++i)
        {
            const float v = lfo.tick (WavetableLfo::random);

            if (i % 22050 == 21000 || i % 22050 == 21900)
                levels.push_back (v);
        }

        return levels;
    };

    const auto levels = levelsOf (99);
    ASSERT_EQ (levels.size(), 8u);

    for (size_t half = 0; half < 4; ++half)
        EXPECT_NEAR (levels[2 * half], levels[2 * half + 1], 1.0e-6f) << "half " << half;

    // A new pair after the wrap: the third half differs from the first.
    EXPECT_NE (levels[4], levels[0]);

    EXPECT_EQ (levelsOf (99), levels);
    EXPECT_NE (levelsOf (100), levels);
}

TEST (WavetableLfo, TicksAStretchAtATimeAsItTicksOneAtATime)
{
    // A fast rate wraps (and redraws the random pair) many times; the depth glides
    // across stretch boundaries; the stretches vary in length.
    for (int type : { (int) WavetableLfo::sine, (int) WavetableLfo::random, (int) WavetableLfo::saw })
    {
        auto single = preparedLfo (48000.0, 900.0f, 0.1f, 7);
        auto stretched = preparedLfo (48000.0, 900.0f, 0.1f, 7);
        single.setDepthTarget (0.6f);
        stretched.setDepthTarget (0.6f);

        float out[37];

        for (int done = 0, length = 1; done < 4000; done += length, length = length % 31 + 5)
        {
            stretched.tick (type, out, length);

            for (int n = 0; n < length; ++n)
                ASSERT_EQ (out[n], single.tick (type)) << "type " << type << ", sample " << done + n;
        }
    }
}
