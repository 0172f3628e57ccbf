/*
 * Checks the stereo state variable filter: the gain of each mode, the limits and glide of its
 * cutoff, its return to rest, and the agreement of its block and series forms with single steps.
 * fixedFilter builds a filter that stands still at given settings, and most tests start from it.
 * Filters are compared by feeding copies the same input, since each carries its own state per
 * channel. addStereo, a helper that adds one buffer to another, is tested here too.
 */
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
        // Comes last, so that the coefficients are computed from the rate, cutoff and resonance
        // just set.
        f.updateCoefficients();
        return f;
    }

    /** Steady-state gain for a sine of the given frequency on channel 0. */
    double gainAt (StateVariableFilter& f, double hz)
    {
        // The first half second lets the transient die away and is not measured. The 4800 samples
        // after it hold 100 periods at 1 kHz, so no partial period skews the sums.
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

        // A ratio of RMS values, which leaves the filter's phase shift out of the result.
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

    // With R = 0.7, low-, band- and high-pass give 1 / 1.4 = 0.714 at the cutoff. Peak is twice
    // that, 1.43, because low and high are opposite in sign there and their difference adds up.
    // Notch removes the normalised band of gain 1 and leaves 0, and bell adds 0.01 of it. Mode 9
    // does not exist and gives silence.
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
        // Resonance 0.01 means a damping of 0.99, nearly critical, so the output settles without
        // lasting ringing. The test runs on channel 1, whereas gainAt uses channel 0.
        auto f = fixedFilter (mode, 1000.0f, 0.01f);
        float y = 0.0f;

        for (int i = 0; i < 20000; ++i)
            y = f.processSample (1.0f, 1);

        EXPECT_NEAR (y, expected, 1.0e-4f) << "mode " << mode;
    }
}

TEST (StateVariableFilter, LimitsItsCutoffToTheRate)
{
    // The upper limit is the smaller of 22000 Hz and half the rate less 1 Hz: 32000 / 2 - 1 =
    // 15999. At 44100 Hz the half would allow 22049, so 22000 decides. The lower limit is 1 Hz.
    const struct { double rate; float requested, expected; } cases[] = {
        { 44100.0, 0.5f, 1.0f },
        { 44100.0, 30000.0f, 22000.0f },
        { 32000.0, 30000.0f, 15999.0f },
        { 22050.0, 30000.0f, 11024.0f },
    };

    for (const auto& c : cases)
    {
        StateVariableFilter f;
        // A different rate first, so that the next call is a real change whatever rate the filter
        // began with.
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
    // A block of no samples must not advance the ramp.
    f.processBlock (left, right, 0);
    EXPECT_FLOAT_EQ (f.getCutoff(), 0.01f);  // the ramp's standing value

    f.processBlock (left, right, 5);
    const float afterFive = f.getCutoff();
    EXPECT_GT (afterFive, 40.0f);

    f.setSampleRate (rate);
    EXPECT_TRUE (f.isGliding());
    EXPECT_FLOAT_EQ (f.getCutoff(), afterFive);

    f.processBlock (left, right, 5);
    // The ramp is linear, so the second five samples add as much as the first five did. A glide
    // begun anew by setSampleRate would have another slope.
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

    // Both filters have had the same 300 inputs. Equal output from here on, without tolerance,
    // shows that the states advance in the same way whatever the mode; only the mix of the output
    // differs.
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
            // Each sample has its own value, 10 x channel + index, so a mix-up of channels or
            // positions would show: channel 1, index 2 becomes 1 + 12 = 13.
            source.setSample (ch, i, (float) (ch * 10 + i));
        }

    ostrel::addStereo (destination, source, 0);
    EXPECT_EQ (destination.getSample (1, 3), 1.0f);

    ostrel::addStereo (destination, source, 3);
    EXPECT_EQ (destination.getSample (0, 2), 3.0f);
    EXPECT_EQ (destination.getSample (1, 2), 13.0f);
    // Only three samples were added, so the fourth keeps its 1.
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

        // Flushes subnormal numbers to zero for the rest of this pass. The decaying states can
        // then reach true zero, which the checks below rely on.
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

        // Looks at the last silent block, which must be exactly zero and not merely quiet.
        EXPECT_TRUE (std::all_of (l.begin(), l.end(), [] (float x) { return x == 0.0f; })) << mode;

        noise();
        auto l2 = l, r2 = r;
        used.processBlock (l.data(), r.data(), 256);
        fresh.processBlock (l2.data(), r2.data(), 256);
        // Compared without tolerance: a remainder in the used filter's states could change the
        // lowest bits against a filter that has never run.
        EXPECT_EQ (l, l2) << mode;
        EXPECT_EQ (r, r2) << mode;
    }
}

TEST (StateVariableFilter, BlocksAndASeriesOfTwoGiveThePairByPairStepsThroughChangesOfCutoffAndMode)
{
    // Block lengths that start and end the four-step spans anywhere; between the two
    // halves the mode changes, and the cutoff where the case gives another.
    const int lengths[] = { 1, 3, 4, 7, 32, 61, 256, 2, 5, 128 };
    // The last case keeps its cutoff, so only the mode changes, and mode 11 makes its second half
    // silent.
    const struct { int mode, laterMode; float cutoff, laterCutoff, resonance; } cases[] = {
        { StateVariableFilter::highPass,           StateVariableFilter::lowPass,            22.0f,    10500.0f, 0.3f },
        { StateVariableFilter::lowPass,            StateVariableFilter::highPass,           3200.0f,  22.0f,    0.5f },
        { StateVariableFilter::bandPass,           StateVariableFilter::peak,               18000.0f, 400.0f,   0.9f },
        { StateVariableFilter::normalisedBandPass, StateVariableFilter::bell,               900.0f,   5000.0f,  0.7f },
        { StateVariableFilter::notch,              StateVariableFilter::allPass,            60.0f,    12000.0f, 0.1f },
        { StateVariableFilter::peak,               11,                                      2000.0f,  2000.0f,  0.6f },
    };

    // The float steps and the block form's double arithmetic part by rounding alone, below
    // 1e-6 of the signal; a weight off by a part in 10^4 shows at 1e-5.
    constexpr double tolerance = 3.0e-6;

    // The RMS of the difference relative to the RMS of the expected signal, over both halves
    // together. The floor under the energy avoids a division by zero for a silent signal.
    const auto relativeError = [] (const std::vector<float>& actual, const std::vector<float>& expected)
    {
        double error = 0.0, energy = 0.0;

        for (size_t i = 0; i < expected.size(); ++i)
        {
            error += ((double) actual[i] - expected[i]) * ((double) actual[i] - expected[i]);
            energy += (double) expected[i] * expected[i];
        }

        return std::sqrt (error / juce::jmax (energy, 1.0e-30));
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " then " << c.laterMode);

        // The series runs the case's filter into a fixed low-pass, as the echo line's loop does.
        auto block = fixedFilter (c.mode, c.cutoff, c.resonance), stepped = block;
        auto seriesFirst = block, steppedFirst = block;
        auto seriesSecond = fixedFilter (StateVariableFilter::lowPass, 7000.0f, 0.5f), steppedSecond = seriesSecond;

        juce::Random random (8);
        std::vector<float> inL, inR, blockL, blockR, seriesL, seriesR, stepL, stepR, seriesStepL, seriesStepR;
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 1)
                for (auto* f : { &block, &stepped, &seriesFirst, &steppedFirst })
                {
                    f->setType (c.laterMode);

                    if (c.laterCutoff != c.cutoff)
                    {
                        f->setCutoff (c.laterCutoff);
                        f->updateCoefficients();
                    }
                }

            for (int length : lengths)
            {
                std::vector<float> l ((size_t) length), r ((size_t) length);

                for (int i = 0; i < length; ++i)
                {
                    l[(size_t) i] = random.nextFloat() - 0.5f;
                    // Separate noise at half the level, so that crossed channels could not pass
                    // unnoticed.
                    r[(size_t) i] = 0.5f * (random.nextFloat() - 0.5f);
                }

                // Both calls overwrite their buffers, while the single steps below still need the
                // untouched input.
                auto bl = l, br = r, sl = l, sr = r;
                block.processBlock (bl.data(), br.data(), length);
                StateVariableFilter::processInSeries (seriesFirst, seriesSecond, sl.data(), sr.data(), length);

                for (int i = 0; i < length; ++i)
                {
                    stepL.push_back (stepped.processSampleRamped (l[(size_t) i], 0));
                    stepR.push_back (stepped.processSampleRamped (r[(size_t) i], 1));
                    // The series by hand: each output of the first filter goes straight into the
                    // second, channel by channel.
                    const float fl = steppedFirst.processSampleRamped (l[(size_t) i], 0);
                    const float fr = steppedFirst.processSampleRamped (r[(size_t) i], 1);
                    seriesStepL.push_back (steppedSecond.processSampleRamped (fl, 0));
                    seriesStepR.push_back (steppedSecond.processSampleRamped (fr, 1));
                }

                // The pieces are joined into one long signal, so that the error is judged over the
                // whole run; a block of one or two samples could be almost silent and give a
                // meaningless ratio.
                blockL.insert (blockL.end(), bl.begin(), bl.end());
                blockR.insert (blockR.end(), br.begin(), br.end());
                seriesL.insert (seriesL.end(), sl.begin(), sl.end());
                seriesR.insert (seriesR.end(), sr.begin(), sr.end());
            }
        }

        EXPECT_LT (relativeError (blockL, stepL), tolerance);
        EXPECT_LT (relativeError (blockR, stepR), tolerance);
        EXPECT_LT (relativeError (seriesL, seriesStepL), tolerance);
        EXPECT_LT (relativeError (seriesR, seriesStepR), tolerance);
    }
}
