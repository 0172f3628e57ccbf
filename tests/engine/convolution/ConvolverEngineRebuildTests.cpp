/*
 * Checks how a loaded impulse response is edited, faded and swapped for a rebuilt one. Editing
 * tests load a known response, set parameters on the engine, call the rebuild directly on the
 * test's thread and compare the stored response with one computed in the test. Fade tests hold the
 * envelope against a closed formula. Concurrency tests set a countdown instead and feed blocks,
 * because the rebuild moves through its states as audio is processed while the editing itself runs
 * on the engine's thread. A subclass can hold that thread at a chosen checkpoint, so the test can
 * act while a rebuild is certain to be half done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/convolution/ConvolverEngine.h"
#include "EngineTestSupport.h"

using namespace convolution_test;
using ostrel::ConvolverEngine;
using ostrel::IrFadeEnvelope;
using Rebuild = ConvolverEngine::RebuildState;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

/** Sample i of channel 0 is i + 1, of channel 1 its negative: every sample names its index. */
juce::AudioBuffer<float> indexRamp (int length)
{
    // Sample values start at 1, not 0, so a leading sample can't be mistaken for silence, and the
    // opposite signs show up swapped channels. Whole numbers of this size are exact in float,
    // which lets the tests compare with ASSERT_EQ.
    juce::AudioBuffer<float> b (2, length);

    for (int i = 0; i < length; ++i)
    {
        b.setSample (0, i, (float) (i + 1));
        b.setSample (1, i, (float) -(i + 1));
    }

    return b;
}

juce::AudioBuffer<float> constant (int numChannels, int length, float value)
{
    juce::AudioBuffer<float> b (numChannels, length);

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, length);

    return b;
}

struct EnableSwitch
{
    // The ramp gets its length first (0.01 s, 480 samples at 48 kHz) and is then put at 1 as both
    // current and target value. The switch therefore stands fully on from the first sample, and no
    // crossfade mixes into the results.
    EnableSwitch()
    {
        parameter.ramp.reset (rate, 0.01);
        parameter.ramp.setCurrentAndTargetValue (1.0f);
        parameter.setValue (1.0f);
    }

    ostrel::OstrelParameterBool parameter { juce::ParameterID ("Enable", 1), true, {}, { "off", "on" } };
};

/** Feeds silent blocks until the engine's rebuild has reached its thread (state 2), 20 blocks at most. */
void runUntilRebuilding (ConvolverEngine& engine, EnableSwitch& enable)
{
    // Running out of blocks is not reported here, so callers have to check the state, or that the
    // thread was held, before they go on. Twenty blocks are 5120 samples, about 107 ms of audio.
    for (int i = 0; i < 20 && engine.getRebuildState() != Rebuild::rebuilding; ++i)
    {
        juce::AudioBuffer<float> silence (2, block);
        silence.clear();
        engine.processBlock (silence, block, enable.parameter);
    }
}

// The comparison is exact, with no tolerance. A failed ASSERT leaves this helper but not the test
// that called it, so the test carries on with its next line.
void expectBuffersEqual (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, const char* what)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels()) << what;
    // Sizes are settled before the loops, since getSample on a shorter buffer would read outside
    // it.
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples()) << what;

    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << what << ", channel " << ch << ", sample " << i;
}

/** The fade gain s_k of a fade of L samples with mid-gain G, from the closed form. */
double closedFormGain (int k, int L, double G)
{
    // With r = 1/G - 1, q is chosen so that q^(L/2) = r and q^L = r * r. Half-way through, the
    // gain is (r - 1) / (r * r - 1) = 1 / (r + 1) = G. For G = 0.2 and L = 100, r is 4 and s_50 =
    // 3 / 15 = 0.2.
    const double q = std::pow (1.0 / G - 1.0, 2.0 / L);

    // G = 0.5 gives q = 1, and the quotient below would be 0 / 0. The fade is then the straight
    // line k / L. L = 1 also lands here, with the same result as the quotient.
    if (std::pow (q, L) == q)
        return (double) k / L;

    return (std::pow (q, k) - 1.0) / (std::pow (q, L) - 1.0);
}

/** Holds its rebuild thread at one checkpoint until the test lets it go on. */
class PausingEngine : public ConvolverEngine
{
public:
    explicit PausingEngine (int checkpointToHoldAt) : holdAt (checkpointToHoldAt) {}

    // The thread has to end while this subclass still exists: it may be waiting on the events
    // below, and they are destroyed before the base class destructor runs. The signal comes first
    // so that a held thread wakes at once and doesn't use up the stop's 3 seconds.
    ~PausingEngine() override
    {
        resume.signal();
        stopThread (3000);
    }

    // Returns false when the checkpoint isn't reached within 5 seconds, so a rebuild that never
    // starts fails the test and doesn't hang it.
    bool waitUntilHeld() { return held.wait (5000); }
    void letGo()         { resume.signal(); }

private:
    void rebuildCheckpoint() override
    {
        // A rebuild called directly on the test's thread neither counts nor gets held. Without
        // this check it could wait here for a letGo() that the same thread was due to send.
        if (juce::Thread::getCurrentThreadId() != getThreadId())
            return;

        // The count runs on and is compared for equality, so one checkpoint at most is held in the
        // engine's life; later rebuilds pass freely.
        if (++checkpoints == holdAt)
        {
            // The test is told first and the wait follows. A letGo() that arrives in between isn't
            // lost, because the event stays signalled until a wait consumes it. The time limit
            // lets the thread go on if the test has already failed.
            held.signal();
            resume.wait (5000);
        }
    }

    const int holdAt;
    int checkpoints = 0;
    juce::WaitableEvent held, resume;
};

/** Processes blocks until the rebuild steps stand idle again; false when they never do. */
bool processUntilIdle (ConvolverEngine& engine, EnableSwitch& enable)
{
    for (int i = 0; i < 2000; ++i)
    {
        juce::AudioBuffer<float> silence (2, block);
        silence.clear();
        engine.processBlock (silence, block, enable.parameter);

        // The idle state alone isn't enough, since the engine is also idle while a countdown is
        // still running towards the next rebuild.
        if (engine.getRebuildState() == Rebuild::idle && engine.getRebuildCountdown() == ConvolverEngine::countdownOff)
            return true;

        // Blocks of silence take almost no time to process, so without the pause all 2000 could be
        // spent before the rebuild thread has had a chance to finish.
        if (engine.getRebuildState() == Rebuild::rebuilding)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return false;
}

/** The first samples of the engine's answer to a unit impulse on both channels. */
juce::AudioBuffer<float> impulseAnswer (ConvolverEngine& engine, EnableSwitch& enable)
{
    // The reset drops whatever earlier blocks left sounding, so the block returned holds the
    // response alone. It shows the first 256 samples, enough for the 64-sample responses it is
    // used with.
    engine.reset();
    juce::AudioBuffer<float> signal (2, block);
    signal.clear();
    signal.setSample (0, 0, 1.0f);
    signal.setSample (1, 0, 1.0f);
    engine.processBlock (signal, block, enable.parameter);
    return signal;
}

/** A response at the host rate, so that what the convolvers hold is the edited response itself. */
void loadAtHostRate (ConvolverEngine& engine, const juce::AudioBuffer<float>& response)
{
    // A gain of 1 keeps the values as given, and equal rates leave out resampling. A trim or a
    // reversal can then be checked sample by sample against the input.
    ASSERT_TRUE (engine.prepareImpulseResponse (response, rate, rate, block, 1.0f));
}
}

//==============================================================================
TEST (ConvolverEngineRebuild, DefaultParametersRebuildTheLoadedResponseBitForBit)
{
    for (const int numChannels : { 2, 1 })
    {
        SCOPED_TRACE (numChannels);

        // At another rate than the host's, so that the rebuild resamples like the load did.
        auto response = stereoNoise (3000, 11);
        // The last argument keeps the existing content while the channel count changes, so the
        // mono round uses channel 0 of the same noise.
        response.setSize (numChannels, 3000, true);
        ConvolverEngine engine, reference;
        ASSERT_TRUE (engine.prepareImpulseResponse (response, 44100.0, rate, block, -1.0f));
        ASSERT_TRUE (reference.prepareImpulseResponse (response, 44100.0, rate, block, -1.0f));
        // This has to be a copy and not a reference, or the comparison below would hold the
        // rebuilt response against itself.
        const auto loaded = engine.getResampledImpulseResponse();

        engine.rebuildFromParameters();

        EXPECT_TRUE (engine.isLoaded());
        EXPECT_TRUE (engine.isRebuildDone());
        EXPECT_FALSE (engine.isBusy());
        expectBuffersEqual (engine.getResampledImpulseResponse(), loaded, "rebuilt response");

        // Each engine gets its own switch, so that processing in one can't move the ramp the other
        // is about to use.
        EnableSwitch enableA, enableB;
        auto a = stereoNoise (4 * block, 5);
        auto b = a;

        for (int start = 0; start < a.getNumSamples(); start += block)
        {
            // These buffers point into a and b and own no samples, so the engines' output lands in
            // place and the full signals can be compared after the loop.
            juce::AudioBuffer<float> pa (a.getArrayOfWritePointers(), 2, start, block);
            juce::AudioBuffer<float> pb (b.getArrayOfWritePointers(), 2, start, block);
            engine.processBlock (pa, block, enableA.parameter);
            reference.processBlock (pb, block, enableB.parameter);
        }

        expectBuffersEqual (a, b, "convolved signal");
    }
}

TEST (ConvolverEngineRebuild, TrimKeepsTheWindowAndNeverLessThanAFewSamples)
{
    // Start and end are fractions of the length: 0.25 and 0.75 of 1000 keep samples 250 to 749.
    // When the window is too small or reversed, 64 samples from the start are kept, or as many as
    // are left: from 970 there are 30. A start of 1.0 is drawn back to the last sample, 999. The
    // 50-sample response is held to a minimum of 1 instead.
    const struct Case
    {
        const char* name;
        int length;
        float start, end;
        int first, count;
    } cases[] = {
        { "middle half", 1000, 0.25f, 0.75f, 250, 500 },
        { "start past end keeps 64", 1000, 0.5f, 0.2f, 500, 64 },
        { "not set keeps everything", 1000, -1.0f, -1.0f, 0, 1000 },
        { "start at the end keeps the last sample", 1000, 1.0f, -1.0f, 999, 1 },
        { "end at 0 keeps the start", 1000, -1.0f, 0.0f, 0, 64 },
        { "short response keeps 1", 50, 0.5f, 0.2f, 25, 1 },
        { "64 near the end stay within the response", 1000, 0.97f, 0.1f, 970, 30 },
    };

    for (const auto& c : cases)
    {
        ConvolverEngine engine;
        loadAtHostRate (engine, indexRamp (c.length));
        engine.trimStart = c.start;
        engine.trimEnd = c.end;
        engine.rebuildFromParameters();

        const auto& ir = engine.getResampledImpulseResponse();
        ASSERT_EQ (ir.getNumSamples(), c.count) << c.name;

        for (int i = 0; i < c.count; ++i)
        {
            // The value gives away the position it came from. In the first case sample 0 must be
            // 251, the value the ramp has at index 250.
            ASSERT_EQ (ir.getSample (0, i), (float) (c.first + i + 1)) << c.name << ", sample " << i;
            ASSERT_EQ (ir.getSample (1, i), (float) -(c.first + i + 1)) << c.name << ", sample " << i;
        }
    }
}

TEST (ConvolverEngineRebuild, StretchChangesTheLengthAndScalesByTheSameFactor)
{
    // Length times level stays near 1000 in each row, as in 8000 * 0.125 or 500 * 2, so a
    // stretched response keeps its overall loudness. An octave and a half is a factor of 2^1.5 =
    // 2.828, which makes 2828.4 samples, rounded up to 2829.
    const struct Case
    {
        const char* name;
        float stretch;
        bool semitones;
        int length;
        float level;   // what a constant response of 1 stands at inside
    } cases[] = {
        { "0 lengthens 8 times", 0.0f, false, 8000, 0.125f },
        { "0.5 keeps it", 0.5f, false, 1000, 1.0f },
        { "1 halves it", 1.0f, false, 500, 2.0f },
        { "semitones: 0.25 is an octave and a half longer", 0.25f, true, 2829, (float) std::pow (2.0, -1.5) },
        { "semitones: not set is three octaves longer", -1.0f, true, 8000, 0.125f },
    };

    for (const auto& c : cases)
    {
        ConvolverEngine engine;
        loadAtHostRate (engine, constant (2, 1000, 1.0f));
        engine.stretch = c.stretch;
        engine.stretchInSemitones = c.semitones;
        engine.rebuildFromParameters();

        const auto& ir = engine.getResampledImpulseResponse();
        ASSERT_EQ (ir.getNumSamples(), c.length) << c.name;

        // The middle sample is read because the interpolation near either end also takes in what
        // lies outside the response.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (ir.getSample (ch, c.length / 2), c.level, 1.0e-5f) << c.name;
    }
}

TEST (ConvolverEngineRebuild, ReverseGainAndInvertEditTheResponse)
{
    ConvolverEngine engine;
    loadAtHostRate (engine, indexRamp (100));
    engine.reverse = true;
    engine.gain = 0.5f;
    engine.invert = true;
    engine.rebuildFromParameters();

    const auto& ir = engine.getResampledImpulseResponse();
    ASSERT_EQ (ir.getNumSamples(), 100);

    for (int i = 0; i < 100; ++i)
    {
        // Reversal puts the old value 100 - i at index i. At i = 0 the left channel goes from 100
        // to 50 by the gain and to -50 by the inversion; the right one starts from -100 and ends
        // at 50. Halves are exact in float, so equality holds.
        ASSERT_EQ (ir.getSample (0, i), -0.5f * (float) (100 - i));
        ASSERT_EQ (ir.getSample (1, i), 0.5f * (float) (100 - i));
    }

    // Editing starts again from the loaded response every time.
    engine.reverse = false;
    // A gain of -1 counts as not set and leaves the level alone. Had the edits been applied to the
    // previous result, the response would still be reversed, halved and inverted here.
    engine.gain = -1.0f;
    engine.invert = false;
    engine.rebuildFromParameters();
    expectBuffersEqual (engine.getResampledImpulseResponse(), indexRamp (100), "second rebuild");
}

TEST (ConvolverEngineRebuild, PreFilterTouchesOnlyTheLeadingSamples)
{
    ConvolverEngine engine;
    const auto response = stereoNoise (1000, 21);
    loadAtHostRate (engine, response);
    engine.preFilterOn = true;
    engine.preFilterLength = 100;
    engine.preFilterCutoff = 2000.0f;
    engine.rebuildFromParameters();

    // The expected response comes from the same filter class, set up with the same cutoff and
    // cleared state, so the result can be compared bit for bit. Samples from index 100 on are left
    // as loaded, and the comparison covers them too.
    ostrel::StateVariableFilter filter;
    filter.setSampleRate (rate);
    filter.reset();
    filter.setCutoff (2000.0f);
    filter.updateCoefficients();
    auto expected = response;

    for (int i = 0; i < 100; ++i)
        for (int ch = 0; ch < 2; ++ch)
            expected.setSample (ch, i, filter.processSample (expected.getSample (ch, i), ch));

    expectBuffersEqual (engine.getResampledImpulseResponse(), expected, "pre-filtered");
}

TEST (ConvolverEngineRebuild, FilterTypesPickTheModeAndTheNumberInSeries)
{
    using F = ostrel::StateVariableFilter;
    // Type / 2 picks the mode and an odd type puts two filters in series. Type 5, for example,
    // gives 5 / 2 = 2, the band-pass, run twice.
    const struct Case
    {
        int type;
        int mode;
        int inSeries;
    } cases[] = {
        { 0, F::lowPass, 1 }, { 1, F::lowPass, 2 }, { 2, F::highPass, 1 }, { 3, F::highPass, 2 },
        { 4, F::normalisedBandPass, 1 }, { 5, F::normalisedBandPass, 2 }, { 6, F::notch, 1 }, { 7, F::notch, 2 },
        { -1, F::lowPass, 1 }, { 8, F::lowPass, 1 },   // out of range: the modes as constructed
    };

    const auto response = stereoNoise (2000, 31);

    for (const auto& c : cases)
    {
        ConvolverEngine engine;
        loadAtHostRate (engine, response);
        engine.filterOn = true;
        engine.filterType = c.type;
        engine.filterCutoff = 1000.0f;
        engine.filterResonance = 0.3f;
        engine.rebuildFromParameters();

        F filters[2];
        auto expected = response;

        // Both filters are set up alike whatever the case needs; the loop below decides whether
        // the second one is used.
        for (auto& f : filters)
        {
            f.setSampleRate (rate);
            f.setType (c.mode);
            f.reset();
            f.setCutoff (1000.0f);
            f.setResonance (0.3f);
            f.updateCoefficients();
        }

        // The second stage takes what the first has just written back to the same sample, which is
        // what makes them a series.
        for (int i = 0; i < expected.getNumSamples(); ++i)
            for (int stage = 0; stage < c.inSeries; ++stage)
                for (int ch = 0; ch < 2; ++ch)
                    expected.setSample (ch, i, filters[stage].processSample (expected.getSample (ch, i), ch));

        SCOPED_TRACE (c.type);
        expectBuffersEqual (engine.getResampledImpulseResponse(), expected, "filtered");
    }

    // A mono response runs through each filter once per sample, on channel 0 alone.
    ConvolverEngine engine;
    // Running channel 0 through a filter twice per sample would advance the filter's memory twice
    // and change the output, so a mono response shows whether the rebuild loops over the channels
    // it really has.
    auto mono = response;
    mono.setSize (1, mono.getNumSamples(), true);
    loadAtHostRate (engine, mono);
    engine.filterOn = true;
    engine.filterType = 3;
    engine.filterCutoff = 1000.0f;
    engine.rebuildFromParameters();

    F filters[2];

    for (auto& f : filters)
    {
        f.setSampleRate (rate);
        f.setType (F::highPass);
        f.reset();
        f.setCutoff (1000.0f);
        // The resonance isn't set on the engine in this part, so 0.707 is the value the engine has
        // to use by default.
        f.setResonance (0.707f);
        f.updateCoefficients();
    }

    for (int i = 0; i < mono.getNumSamples(); ++i)
        mono.setSample (0, i, filters[1].processSample (filters[0].processSample (mono.getSample (0, i), 0), 0));

    expectBuffersEqual (engine.getResampledImpulseResponse(), mono, "mono, filtered");
}

TEST (ConvolverEngineRebuild, AnEmptyEngineRebuildsNothing)
{
    ConvolverEngine engine;
    // With no response to edit, the call still has to leave the flags as after a finished rebuild,
    // or something waiting for isRebuildDone() would wait for good.
    engine.rebuildFromParameters();

    EXPECT_FALSE (engine.isLoaded());
    EXPECT_FALSE (engine.isBusy());
    EXPECT_TRUE (engine.isRebuildDone());
}

//==============================================================================
TEST (IrFadeEnvelope, CurveValuesSetTheMidFadeGain)
{
    // The range in decibels sets how far the mid-gain can go: curve 0 at 80 dB gives 10^(-80 / 20)
    // = 0.0001, and at 40 dB 0.01. Curve 1 mirrors this to 1 - 0.0001. Curve 0.5 comes out close
    // to one half but not exactly, so it is nearly straight.
    EXPECT_NEAR (IrFadeEnvelope::shapeFor (0.5f, 80.0f), 0.501f, 0.001f);
    EXPECT_NEAR (IrFadeEnvelope::shapeFor (0.0f, 80.0f), 1.0e-4f, 1.0e-9f);
    EXPECT_NEAR (IrFadeEnvelope::shapeFor (1.0f, 80.0f), 1.0f - 1.0e-4f, 1.0e-7f);
    EXPECT_NEAR (IrFadeEnvelope::shapeFor (0.0f, 40.0f), 0.01f, 1.0e-7f);

    // A mid-gain of exactly one half is the straight ramp.
    for (int k = 1; k <= 40; ++k)
        EXPECT_NEAR (IrFadeEnvelope::gainAt (k, 40, 0.5f), k / 40.0, 1.0e-12);
}

TEST (IrFadeEnvelope, FadesScaleTheirEndsOfTheResponse)
{
    // The fade-in value is the share of the response it covers, and 0 turns it off. The fade-out
    // value is the point where it begins, and 1 turns it off. In the overlapping row the fades
    // take 600 and 700 samples of 1000, so samples 300 to 599 are scaled by both.
    const struct Case
    {
        const char* name;
        float fadeIn, inCurve, fadeOut, outCurve;
    } cases[] = {
        { "fade-in, near straight", 0.1f, 0.5f, 1.0f, 0.5f },
        { "fade-in, late rise", 0.1f, 0.2f, 1.0f, 0.5f },
        { "fade-out, early fall", 0.0f, 0.5f, 0.9f, 0.8f },
        { "both, overlapping", 0.6f, 0.3f, 0.3f, 0.7f },
    };

    constexpr int n = 1000;

    for (const auto& c : cases)
    {
        IrFadeEnvelope envelope;
        envelope.set (c.fadeIn, c.inCurve, c.fadeOut, c.outCurve, 80.0f);
        auto buffer = constant (2, n, 1.0f);
        envelope.apply (buffer, n);

        std::vector<double> expected ((size_t) n, 1.0);

        if (c.fadeIn > 0.0f)
        {
            // Rounding to the nearest whole number matters because fractions such as 0.1f aren't
            // exact, and cutting off could lose a sample.
            const int L = (int) std::nearbyint (n * c.fadeIn);
            const double G = IrFadeEnvelope::shapeFor (c.inCurve, 80.0f);
            expected[0] = 0.0;

            // The loop stops before k = L, where the gain has reached 1. Multiplying, not
            // assigning, lets the two fades combine where they overlap.
            for (int k = 1; k < L; ++k)
                expected[(size_t) k] *= closedFormGain (k, L, G);

            // Half-way through, the fade passes the curve's mid-gain.
            EXPECT_NEAR (buffer.getSample (0, L / 2), G, 1.0e-6) << c.name;
        }

        if (c.fadeOut < 1.0f)
        {
            const int L = (int) std::nearbyint (n * (1.0f - c.fadeOut));
            const double G = IrFadeEnvelope::shapeFor (c.outCurve, 80.0f);
            // The fade-out is the same curve counted back from the end: k = 0 is the last sample,
            // with gain 0, and k = 1 is sample 998.
            expected[n - 1] = 0.0;

            for (int k = 1; k < L; ++k)
                expected[(size_t) (n - 1 - k)] *= closedFormGain (k, L, G);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), expected[(size_t) i], 1.0e-6) << c.name << ", sample " << i;
    }
}

TEST (IrFadeEnvelope, OutOfRangeSettingsKeepTheResponseFinite)
{
    // The rows aim at divisions by zero, powers that overflow and indices outside the buffer. A
    // fade-in of 3.0 would ask for 1500 of 500 samples, and a fade-out of -2.0 for just as many.
    const struct Case
    {
        const char* name;
        float fadeIn, inCurve, fadeOut, outCurve, rangeDb;
    } cases[] = {
        { "range beyond 100 dB, deepest curves", 0.5f, 0.0f, 0.5f, 1.0f, 200.0f },
        { "negative range", 0.5f, 0.0f, 0.5f, 1.0f, -50.0f },
        { "zero range", 0.3f, 0.0f, 0.7f, 1.0f, 0.0f },
        { "curves outside 0..1", 0.3f, -3.0f, 0.7f, 4.0f, 80.0f },
        { "not-a-number range and curve", 0.3f, NAN, 0.7f, 0.5f, NAN },
        { "fades longer than the response", 3.0f, 0.5f, -2.0f, 0.5f, 80.0f },
    };

    for (const auto& c : cases)
    {
        IrFadeEnvelope envelope;
        envelope.set (c.fadeIn, c.inCurve, c.fadeOut, c.outCurve, c.rangeDb);
        auto buffer = constant (2, 500, 1.0f);
        envelope.apply (buffer, 500);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 500; ++i)
            {
                const float x = buffer.getSample (ch, i);
                // The buffer starts as all ones, so each sample is the applied gain itself and
                // must lie between 0 and 1. The value is printed on failure, since a NaN and an
                // overshoot point to different causes.
                ASSERT_TRUE (std::isfinite (x) && x >= 0.0f && x <= 1.0f) << c.name << ", sample " << i << " = " << x;
            }

        // The display paths take the raw settings without going through set(), so they have to
        // cope with bad values by themselves.
        const auto in = IrFadeEnvelope::createFadeInPath (c.fadeIn, c.inCurve, 200, 100, c.rangeDb);
        const auto out = IrFadeEnvelope::createFadeOutPath (c.fadeOut, c.outCurve, 200, 100, c.rangeDb);
        EXPECT_TRUE (in.getBounds().isFinite()) << c.name;
        EXPECT_TRUE (out.getBounds().isFinite()) << c.name;
    }
}

TEST (IrFadeEnvelope, DisplayPathsSpanTheirFade)
{
    EXPECT_TRUE (IrFadeEnvelope::createFadeInPath (0.0f, 0.5f, 200, 100, 80.0f).isEmpty());
    EXPECT_TRUE (IrFadeEnvelope::createFadeOutPath (1.0f, 0.5f, 200, 100, 80.0f).isEmpty());

    // A fade over 0.1 of a 200-wide view is 20 points, at x = 0 to 19. Silence is drawn at y =
    // 101, one below the 100-high view.
    const auto in = IrFadeEnvelope::createFadeInPath (0.1f, 0.5f, 200, 100, 80.0f).getBounds();
    EXPECT_FLOAT_EQ (in.getX(), 0.0f);
    EXPECT_FLOAT_EQ (in.getRight(), 19.0f);
    EXPECT_NEAR (in.getY(), 0.0f, 1.0e-4f);     // the last point, at full gain
    EXPECT_FLOAT_EQ (in.getBottom(), 101.0f);

    // Starting at 0.75, the fade covers 50 points. They are laid out from the right edge inwards,
    // from x = 200 to 151.
    const auto out = IrFadeEnvelope::createFadeOutPath (0.75f, 0.5f, 200, 100, 80.0f).getBounds();
    EXPECT_FLOAT_EQ (out.getX(), 151.0f);
    EXPECT_FLOAT_EQ (out.getRight(), 200.0f);
    EXPECT_NEAR (out.getY(), 0.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (out.getBottom(), 101.0f);
}

//==============================================================================
TEST (ConvolverEngineRebuildConcurrency, ACountdownFadesOutRebuildsOnItsThreadAndFadesBackIn)
{
    ConvolverEngine engine;
    EnableSwitch enable;
    const auto response = indexRamp (64);
    loadAtHostRate (engine, response);
    engine.invert = true;
    // The countdown is in samples. Three blocks of delay let the test see the idle state before
    // the rebuild is requested.
    engine.setRebuildCountdown (3 * block);

    std::vector<Rebuild> states;
    float loudestWhileRebuilding = 0.0f;

    // The engine begins idle, so the loop may stop at idle only after another state has been
    // recorded.
    for (int i = 0; i < 2000 && ! (states.size() > 1 && engine.getRebuildState() == Rebuild::idle); ++i)
    {
        auto signal = constant (2, block, 1.0f);
        engine.processBlock (signal, block, enable.parameter);
        const auto state = engine.getRebuildState();

        // Only changes are stored, so the list shows the order of the states whatever number of
        // blocks each one lasts.
        if (states.empty() || states.back() != state)
            states.push_back (state);

        if (state == Rebuild::rebuilding)
        {
            // The input is a constant 1, so anything let through while the convolvers are being
            // replaced would show in this peak.
            loudestWhileRebuilding = juce::jmax (loudestWhileRebuilding, signal.getMagnitude (0, block));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    EXPECT_EQ (states, (std::vector<Rebuild> { Rebuild::idle, Rebuild::requested, Rebuild::fadingOut,
                                               Rebuild::rebuilding, Rebuild::fadingIn, Rebuild::idle }));
    EXPECT_EQ (loudestWhileRebuilding, 0.0f);
    EXPECT_FALSE (engine.isBusy());
    EXPECT_FALSE (engine.isThreadRunning());

    const auto answer = impulseAnswer (engine, enable);

    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (answer.getSample (0, i), -response.getSample (0, i), 1.0e-3f) << i;
}

TEST (ConvolverEngineRebuildConcurrency, AnAbortMidRebuildKeepsTheOldResponseAndTheRebuildsHoldOnTheEngine)
{
    PausingEngine engine (3);
    EnableSwitch enable;
    const auto response = indexRamp (64);
    loadAtHostRate (engine, response);
    engine.invert = true;
    engine.setRebuildCountdown (0);

    runUntilRebuilding (engine, enable);

    ASSERT_EQ (engine.getRebuildState(), Rebuild::rebuilding);
    ASSERT_TRUE (engine.waitUntilHeld());

    // The rebuild holds the engine until it has stopped: neither the abort nor a
    // reset may let anything else at the convolvers it is about to replace.
    engine.abortRebuild();
    EXPECT_TRUE (engine.isBusy());
    EXPECT_FALSE (engine.isRebuildDone());
    // This reset has to be turned away: the state stays at rebuilding and no reset is begun, which
    // the next two checks confirm.
    engine.reset();
    EXPECT_EQ (engine.getRebuildState(), Rebuild::rebuilding);
    EXPECT_FALSE (engine.isResetting());

    engine.letGo();
    ASSERT_TRUE (processUntilIdle (engine, enable));
    EXPECT_FALSE (engine.isBusy());
    EXPECT_TRUE (engine.isRebuildDone());

    const auto answer = impulseAnswer (engine, enable);

    // The response comes back with its loaded sign. A rebuild that had gone through despite the
    // abort would give -(i + 1) on the left channel.
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (answer.getSample (0, i), response.getSample (0, i), 1.0e-3f) << i;
}

TEST (ConvolverEngineRebuildConcurrency, ACountdownNeverWaitsForARunningRebuildThread)
{
    PausingEngine engine (2);
    EnableSwitch enable;
    const auto response = indexRamp (64);
    loadAtHostRate (engine, response);
    engine.invert = true;
    engine.setRebuildCountdown (0);

    runUntilRebuilding (engine, enable);

    ASSERT_TRUE (engine.waitUntilHeld());

    // The thread is held, so a blocking stop would hang here or kill it.
    engine.setRebuildCountdown (0);
    juce::AudioBuffer<float> silence (2, block);
    silence.clear();
    engine.processBlock (silence, block, enable.parameter);

    EXPECT_TRUE (engine.isThreadRunning());
    // With the thread still busy, the block puts the countdown back to 1.5 seconds, 72000 samples,
    // and returns without waiting for it.
    EXPECT_EQ (engine.getRebuildCountdown(), (int) (rate * 1.5));

    // The held rebuild was asked to end: it gives up and the old response stays.
    engine.letGo();
    // Left running, the countdown would end after 282 blocks, well inside the limit of
    // processUntilIdle(), and a second rebuild would install the inverted response.
    engine.setRebuildCountdown (ConvolverEngine::countdownOff);
    ASSERT_TRUE (processUntilIdle (engine, enable));
    EXPECT_FALSE (engine.isBusy());
    EXPECT_TRUE (engine.isLoaded());

    const auto answer = impulseAnswer (engine, enable);

    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (answer.getSample (0, i), response.getSample (0, i), 1.0e-3f) << i;
}

TEST (ConvolverEngineRebuild, TheTimerAsksForARebuildOnItsThirdTickWhenIdle)
{
    ConvolverEngine engine;
    // The callback is called by hand, so the test needs neither a running timer nor a message
    // loop.
    engine.timerCallback();
    engine.timerCallback();
    EXPECT_EQ (engine.getRebuildState(), Rebuild::idle);
    engine.timerCallback();
    EXPECT_EQ (engine.getRebuildState(), Rebuild::requested);

    // While a rebuild is under way the timer keeps waiting, one tick at a time.
    engine.timerCallback();
    EXPECT_EQ (engine.getRebuildState(), Rebuild::requested);
}

TEST (ConvolverEngineRebuild, ARebuildThatFindsTheEngineBusyLeavesTheFlagToItsHolder)
{
    // The held rebuild owns the engine; a second one gives up after its waits.
    PausingEngine engine (3);
    EnableSwitch enable;
    loadAtHostRate (engine, indexRamp (64));
    engine.setRebuildCountdown (0);

    runUntilRebuilding (engine, enable);

    ASSERT_TRUE (engine.waitUntilHeld());
    // This runs on the test's thread and comes back without having rebuilt anything. It must not
    // clear the busy flag on its way out, because the held rebuild still relies on it.
    engine.rebuildFromParameters();

    EXPECT_TRUE (engine.isBusy());
    EXPECT_FALSE (engine.isRebuildDone());

    engine.letGo();
    ASSERT_TRUE (processUntilIdle (engine, enable));
    EXPECT_FALSE (engine.isBusy());
}
