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
    // The pole is about 0.98585. The first tick gives 0.5 and the second, with a raw 1, only
    // (0.01415 + 1) / 2 = 0.5071, so the smoothing flattens this fast sine almost to its centre.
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
        // A constant output would pass both range checks, so the spread shows that the oscillator
        // moves.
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

            // Two readings late in each half, 900 ticks apart, give eight values over two cycles.
            // Equal pairs show that the level is held, and by tick 21000 the smoothing has long
            // settled.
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

    // The same seed must repeat the levels exactly, and another seed must change them.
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

TEST (WavetableLfo, AdvancesItsPhaseByWholeRunsToWhereStepByStepAdditionsGo)
{
    // Starts near zero cross many binades; a step a half ulp off a multiple rounds to the
    // even neighbour, which alternates; a step below half an ulp is lost; the limit and
    // the maximum each end the run.
    const float ulpAtOne = std::ldexp (1.0f, -23);
    const struct { const char* name; float start, step, limit; int maximum; } cases[] = {
        { "from zero to the wrap",            0.0f,     0.0273f,          1024.0f, 1 << 20 },
        { "from a sliver after a wrap",       3.1e-6f,  0.0640001f,       1024.0f, 1 << 20 },
        { "to the table's middle",            17.25f,   0.0213333f,       512.0f,  1 << 20 },
        { "cut short by the maximum",         100.0f,   0.0213333f,       1024.0f, 7777 },
        { "a step half an ulp off",           1.0f,     1.5f * ulpAtOne,  2.0f,    100000 },
        { "a step lost in rounding",          600.0f,   1.0e-6f,          1024.0f, 5000 },
        { "already at the limit",             512.0f,   0.5f,             512.0f,  10 },
        { "a step longer than a binade",      0.75f,    300.0f,           1024.0f, 100 },
    };

    for (const auto& c : cases)
    {
        float expected = c.start;
        int expectedSteps = 0;

        while (expectedSteps < c.maximum && expected < c.limit)
        {
            expected += c.step;
            ++expectedSteps;
        }

        float phase = c.start;
        EXPECT_EQ (WavetableLfo::advancePhase (phase, c.step, c.limit, c.maximum), expectedSteps) << c.name;
        EXPECT_EQ (phase, expected) << c.name;
    }
}

TEST (WavetableLfo, TakesItsStandingRandomTicksAtOnceAsTickingThemWould)
{
    // The random table at the drift's 3 Hz and a slower rate: the one-pole settles on each
    // level, stands, and moves again at the next level or the wrap's new pair. Whenever
    // the standing ticks are taken at once, the output and every later tick must be the
    // ones of the oscillator that ticks them one by one.
    for (float hz : { 3.0f, 0.37f })
    {
        auto ticking = preparedLfo (48000.0, hz, 0.1f, 11);
        auto taking = preparedLfo (48000.0, hz, 0.1f, 11);
        int taken = 0;

        for (int done = 0; done < 10 * 48000;)
        {
            const int maximum = 1 + done % 700;

            if (const int standing = taking.tickWhileStanding (maximum); standing > 0)
            {
                ASSERT_LE (standing, maximum);
                float last = 0.0f;

                for (int n = 0; n < standing; ++n)
                    last = ticking.tick (WavetableLfo::random);

                ASSERT_EQ (taking.getOutput(), last) << hz << " Hz, tick " << done;
                done += standing;
                taken += standing;
                continue;
            }

            ASSERT_EQ (taking.tick (WavetableLfo::random), ticking.tick (WavetableLfo::random)) << hz << " Hz, tick " << done;
            ++done;
        }

        EXPECT_GT (taken, 5 * 48000) << hz << " Hz: most ticks stand";
    }
}

TEST (WavetableLfo, AdvancesUnreadStretchesToWhereTickingThemLeadsIt)
{
    // Stretches of varying length with a tick in between that both read: the output after
    // each stretch and every tick read must be those of the oscillator that ticks all,
    // through wraps, a depth that glides and one that stands.
    const struct { int type; float depthTarget; } cases[] = {
        { WavetableLfo::sine, 0.1f }, { WavetableLfo::sine, 0.6f }, { WavetableLfo::random, 0.1f }, { WavetableLfo::random, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto ticking = preparedLfo (48000.0, 900.0f, 0.1f, 3);
        auto advancing = preparedLfo (48000.0, 900.0f, 0.1f, 3);
        ticking.setDepthTarget (c.depthTarget);
        advancing.setDepthTarget (c.depthTarget);

        for (int done = 0, length = 3; done < 20000; done += length + 1, length = length % 97 + 11)
        {
            advancing.advance (c.type, length);
            float last = 0.0f;

            for (int n = 0; n < length; ++n)
                last = ticking.tick (c.type);

            ASSERT_EQ (advancing.getOutput(), last) << c.type << ", " << c.depthTarget << ", tick " << done;
            ASSERT_EQ (advancing.tick (c.type), ticking.tick (c.type)) << c.type << ", " << c.depthTarget << ", tick " << done;
        }
    }
}

TEST (WavetableLfo, ASineOfNoDepthThatOnlyCountedItsTicksSwingsOnAsOneThatTickedThem)
{
    // A still sine advanced over a silence, then given a depth: what it gives must be what
    // an oscillator that ticked every sample gives, through silences shorter and longer
    // than the smoother remembers, wraps by the thousand, and a rate changed mid-silence.
    const struct { const char* name; double sampleRate; float hz; int silence; float newRate; } cases[] = {
        { "a few ticks", 48000.0, 0.5f, 37, 0.0f },
        { "shorter than the smoother remembers", 48000.0, 3.0f, 1500, 0.0f },
        { "a few seconds", 48000.0, 0.7f, 200000, 0.0f },
        { "thousands of wraps", 44100.0, 20.0f, 5000000, 0.0f },
        { "a slow swing at a high rate", 192000.0, 0.01f, 3000000, 0.0f },
        { "a rate changed in the silence", 96000.0, 2.0f, 400000, 7.5f },
    };

    for (const auto& c : cases)
    {
        auto ticking = preparedLfo (c.sampleRate, c.hz, 0.0f);
        auto counting = preparedLfo (c.sampleRate, c.hz, 0.0f);

        // Past the restart, so that the silence finds both running freely.
        for (int n = 0; n < 8; ++n)
            ASSERT_EQ (counting.tick (WavetableLfo::sine), ticking.tick (WavetableLfo::sine)) << c.name;

        for (int done = 0, block = 256; done < c.silence; done += block)
        {
            const int n = std::min (block, c.silence - done);

            if (c.newRate > 0.0f && done >= c.silence / 2 && done < c.silence / 2 + block)
            {
                ticking.setRate (c.newRate);
                counting.setRate (c.newRate);
            }

            counting.advance (WavetableLfo::sine, n);

            for (int i = 0; i < n; ++i)
                ticking.tick (WavetableLfo::sine);

            ASSERT_EQ (counting.getOutput(), 0.0f) << c.name;
        }

        ticking.setDepthTarget (0.5f);
        counting.setDepthTarget (0.5f);
        float worst = 0.0f;

        for (int n = 0; n < 4000; ++n)
            worst = std::max (worst, std::abs (counting.tick (WavetableLfo::sine) - ticking.tick (WavetableLfo::sine)));

        // A float ulp of the output at most, where the forgotten start tips a rounding.
        EXPECT_LE (worst, 3.0e-8f) << c.name;
    }
}
