#include <gtest/gtest.h>
#include "engine/dsp/StateVariableFilter.h"

using ostrel::StateVariableFilter;

namespace
{
    constexpr double rate = 48000.0;

    StateVariableFilter fixedFilter (int mode, float cutoff, float resonance)
    {
        StateVariableFilter f;
        f.setSampleRate (rate);
        f.setType (mode);
        f.setCutoff (cutoff);
        f.setResonance (resonance);
        f.updateCoefficients();
        return f;
    }

    /** Steady-state gain for a sine of the given frequency on channel 0. */
    double gainAt (StateVariableFilter& f, double hz)
    {
        const int settle = 24000, measure = 4800;  // a whole number of periods at 1 kHz
        double in = 0.0, out = 0.0;

        for (int i = 0; i < settle + measure; ++i)
        {
            const float x = (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
            const float y = f.processSample (x, 0);

            if (i >= settle)
            {
                in += (double) x * x;
                out += (double) y * y;
            }
        }

        return std::sqrt (out / in);
    }
}

TEST (StateVariableFilter, MeetsEachModesGainAtItsCutoff)
{
    // With resonance r the damping is R = 1 - r; the trapezoidal form maps the
    // analogue response at the cutoff onto the digital cutoff exactly.
    constexpr float r = 0.3f;
    constexpr double R = 1.0 - r;
    constexpr double bellGain = 0.01;  // the gain ramp's standing value, never set in this product

    const struct { int mode; double gain; } cases[] = {
        { StateVariableFilter::lowPass,            1.0 / (2.0 * R) },
        { StateVariableFilter::bandPass,           1.0 / (2.0 * R) },
        { StateVariableFilter::highPass,           1.0 / (2.0 * R) },
        { StateVariableFilter::normalisedBandPass, 1.0 },
        { StateVariableFilter::bell,               1.0 + bellGain },
        { StateVariableFilter::notch,              0.0 },
        { StateVariableFilter::allPass,            1.0 },
        { StateVariableFilter::peak,               1.0 / R },
        { 9,                                       0.0 },
    };

    for (const auto& c : cases)
    {
        auto f = fixedFilter (c.mode, 1000.0f, r);
        EXPECT_NEAR (gainAt (f, 1000.0), c.gain, 2.0e-3) << "mode " << c.mode;
    }
}

TEST (StateVariableFilter, LowPassPassesAConstantAndHighPassRemovesIt)
{
    for (const auto& [mode, expected] : { std::pair { (int) StateVariableFilter::lowPass, 1.0f },
                                          std::pair { (int) StateVariableFilter::highPass, 0.0f } })
    {
        auto f = fixedFilter (mode, 1000.0f, 0.01f);
        float y = 0.0f;

        for (int i = 0; i < 20000; ++i)
            y = f.processSample (1.0f, 1);

        EXPECT_NEAR (y, expected, 1.0e-4f) << "mode " << mode;
    }
}

TEST (StateVariableFilter, LimitsItsCutoffToTheRate)
{
    const struct { double rate; float requested, expected; } cases[] = {
        { 44100.0, 0.5f, 1.0f },
        { 44100.0, 30000.0f, 22000.0f },
        { 32000.0, 30000.0f, 15999.0f },
        { 22050.0, 30000.0f, 11024.0f },
    };

    for (const auto& c : cases)
    {
        StateVariableFilter f;
        f.setSampleRate (c.rate == 44100.0 ? 48000.0 : 44100.0);
        f.setSampleRate (c.rate);
        f.setCutoffTarget (c.requested);
        EXPECT_FLOAT_EQ (f.getCutoffTarget(), c.expected) << c.rate << " Hz, " << c.requested;
    }
}

TEST (StateVariableFilter, PreparingAgainAtTheSameRateLeavesAGlideRunning)
{
    StateVariableFilter f;
    f.setSampleRate (rate);
    f.setCutoffTarget (5000.0f);

    float left[5] {}, right[5] {};
    f.processBlock (left, right, 0);
    EXPECT_FLOAT_EQ (f.getCutoff(), 0.01f);  // the ramp's standing value

    f.processBlock (left, right, 5);
    const float afterFive = f.getCutoff();
    EXPECT_GT (afterFive, 40.0f);

    f.setSampleRate (rate);
    EXPECT_TRUE (f.isGliding());
    EXPECT_FLOAT_EQ (f.getCutoff(), afterFive);

    f.processBlock (left, right, 5);
    EXPECT_NEAR (f.getCutoff() - afterFive, afterFive - 0.01f, 1.0e-3f);
}

TEST (StateVariableFilter, AnUnknownModeIsSilentButKeepsItsStatesRunning)
{
    auto silent = fixedFilter (11, 800.0f, 0.2f);
    auto reference = fixedFilter (StateVariableFilter::lowPass, 800.0f, 0.2f);

    for (int i = 0; i < 300; ++i)
    {
        const float x = (float) std::sin (0.05 * i);
        EXPECT_EQ (silent.processSample (x, 0), 0.0f);
        reference.processSample (x, 0);
    }

    silent.setType (StateVariableFilter::lowPass);

    for (int i = 300; i < 310; ++i)
    {
        const float x = (float) std::sin (0.05 * i);
        EXPECT_EQ (silent.processSample (x, 0), reference.processSample (x, 0));
    }
}

TEST (StateVariableFilter, AddStereoAddsBothChannels)
{
    juce::AudioBuffer<float> destination (2, 4), source (2, 4);
    destination.clear();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
        {
            destination.setSample (ch, i, 1.0f);
            source.setSample (ch, i, (float) (ch * 10 + i));
        }

    ostrel::addStereo (destination, source, 0);
    EXPECT_EQ (destination.getSample (1, 3), 1.0f);

    ostrel::addStereo (destination, source, 3);
    EXPECT_EQ (destination.getSample (0, 2), 3.0f);
    EXPECT_EQ (destination.getSample (1, 2), 13.0f);
    EXPECT_EQ (destination.getSample (1, 3), 1.0f);
}

TEST (StateVariableFilter, ComesToRestInSilenceAndMeetsTheNextSoundAsAFreshFilter)
{
    for (int mode : { (int) StateVariableFilter::highPass, (int) StateVariableFilter::bell, (int) StateVariableFilter::allPass })
    {
        auto used = fixedFilter (mode, 22.0f, 0.3f);
        auto fresh = fixedFilter (mode, 22.0f, 0.3f);
        juce::Random random (6);
        std::vector<float> l (256), r (256);

        auto noise = [&]
        {
            for (size_t i = 0; i < l.size(); ++i)
            {
                l[i] = random.nextFloat() - 0.5f;
                r[i] = random.nextFloat() - 0.5f;
            }
        };

        const juce::ScopedNoDenormals noDenormals;
        noise();
        used.processBlock (l.data(), r.data(), 256);

        // A 22 Hz high-pass takes a while to forget; thirty seconds of silence is plenty.
        for (int block = 0; block < 30 * 48000 / 256; ++block)
        {
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            used.processBlock (l.data(), r.data(), 256);
        }

        EXPECT_TRUE (std::all_of (l.begin(), l.end(), [] (float x) { return x == 0.0f; })) << mode;

        noise();
        auto l2 = l, r2 = r;
        used.processBlock (l.data(), r.data(), 256);
        fresh.processBlock (l2.data(), r2.data(), 256);
        EXPECT_EQ (l, l2) << mode;
        EXPECT_EQ (r, r2) << mode;
    }
}
