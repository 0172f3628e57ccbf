// The echo as a user hears it: signals through the whole processor, parameters
// set the way a host sets them.

#include <gtest/gtest.h>
#include "support/ProcessorHarness.h"

#include <functional>

using namespace testsupport;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int warmUp = 4096;  // lets the drive's threshold and the filters' first glides finish

    /** A processor prepared at 48 kHz with the given settings, already run on a little silence. */
    struct Chain
    {
        // The settings run before prepareToPlay, so they may also change the bus layout. The play
        // head is only pointed to and must outlive the chain.
        template <typename Settings>
        explicit Chain (Settings&& settings, int preparedBlock = block, juce::AudioPlayHead* playHead = nullptr)
        {
            // A fixed seed gives every chain the same modulation, which lets two chains be
            // compared sample by sample.
            processor.seedModulators (7);
            processor.setPlayHead (playHead);

            // Times and routes are measured without a model's colour, which has tests of its own.
            setNormalised (processor, Index::model, 3.0f / 9.0f);
            // Applied after the model choice above, so a test can still override it.
            settings (processor);
            processor.prepareToPlay (rate, preparedBlock);

            juce::AudioBuffer<float> silence (processor.getTotalNumOutputChannels(), warmUp);
            silence.clear();
            render (processor, silence, preparedBlock);
        }

        /** An impulse of 0.5 on one input channel, and what comes out. */
        juce::AudioBuffer<float> impulse (int inputChannel, int length)
        {
            // Input and output share one buffer, so it needs the larger of the two channel counts:
            // a mono input with stereo outputs takes two.
            juce::AudioBuffer<float> signal (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), length);
            signal.clear();
            // With the impulse on sample 0, an index in the returned buffer is directly the delay
            // in samples.
            signal.setSample (inputChannel, 0, 0.5f);
            render (processor, signal, block);
            return signal;
        }

        QuendalProcessor processor;
    };

    float peakOf (const juce::AudioBuffer<float>& b, int channel)
    {
        return b.getMagnitude (channel, 0, b.getNumSamples());
    }

    /** First sample above 5 % of the channel's peak: where an echo begins. */
    int arrival (const juce::AudioBuffer<float>& b, int channel)
    {
        // The threshold scales with the channel's own peak, so a quiet echo is found at the same
        // point of its onset as a loud one.
        return firstAbove (b.getReadPointer (channel), b.getNumSamples(), 0.05f * peakOf (b, channel));
    }

    juce::AudioBuffer<float> sineInput (int length)
    {
        juce::AudioBuffer<float> b (2, length);

        for (int i = 0; i < length; ++i)
        {
            // The channels differ in level, frequency and phase, so swapped or mixed channels
            // can't pass for the right ones. At a gain of 2 the left peak of 0.6 becomes 1.2, well
            // into the soft clipper's curve.
            b.setSample (0, i, 0.6f * std::sin (0.0577f * (float) i));
            b.setSample (1, i, 0.45f * std::sin (0.0311f * (float) i + 1.0f));
        }

        return b;
    }

    /** Long feedback on both lines, a swing, a comb and drive, seeded alike: the settings
        under which a chain that skips its quiet work is compared with one that never does. */
    void setUpLongEchoes (QuendalProcessor& p, int coilMode)
    {
        p.seedModulators (5);
        setCoilMode (p, coilMode);
        setNormalised (p, Index::echoAFeedback, 0.6f);
        setNormalised (p, Index::echoBFeedback, 0.5f);
        setNormalised (p, Index::echoAModulationAmount, 0.3f);
        setNormalised (p, Index::echoACombFilter, 0.4f);
        setNormalised (p, Index::drive, 0.3f);
    }
}

//==============================================================================
TEST (QuendalProcessorChain, SyncedEchoesReturnAtTheExactSampleOfTheirDivision)
{
    // "PARALLEL" with a left-only impulse: the left output is line A's echo alone.
    FixedTempoPlayHead at90 (90.0), atZero (0.0), withoutTempo (std::nullopt);

    // A missing play head, a missing tempo and a tempo of 0 are all expected to fall back to 120
    // BPM. There a beat is 24000 samples and its thirds are whole; at 90 BPM it is 32000 and they
    // are not.
    const struct { const char* host; juce::AudioPlayHead* playHead; double bpm; bool tripletsAreWhole; } hosts[] = {
        { "no play head", nullptr, 120.0, true },
        { "90 BPM", &at90, 90.0, false },
        { "tempo 0", &atZero, 120.0, true },
        { "no tempo", &withoutTempo, 120.0, true },
    };

    for (const auto& host : hosts)
    {
        for (int division = 0; division < EchoTime::numDivisions; ++division)
        {
            // For example "1/16" is a quarter of a beat: 0.25 * 60 / 120 * 48000 = 6000 samples.
            const double samples = EchoTime::divisions[(size_t) division].beats * 60.0 / host.bpm * rate;

            // Thirds of a beat at 90 BPM fall between samples; the interpolated onset is tested by free times.
            if (std::abs (samples - std::round (samples)) > 1.0e-3 && ! host.tripletsAreWhole)
                continue;

            if (host.playHead != nullptr && host.bpm == 120.0 && division % 5 != 0)
                continue;  // the fallback tempo needs only a few divisions

            Chain chain ([division] (QuendalProcessor& p)
                         {
                             setCoilMode (p, QuendalProcessor::parallel);
                             setDivision (p, 0, division);
                         }, block, host.playHead);

            const int expected = (int) std::round (samples);
            // The extra 600 samples leave room for the echo's onset and peak, which the arrival
            // threshold is derived from.
            const auto out = chain.impulse (0, expected + 600);

            EXPECT_EQ (arrival (out, 0), expected) << host.host << ", " << EchoTime::divisions[(size_t) division].name;
        }
    }
}

TEST (QuendalProcessorChain, FreeEchoesReturnAtTheExactSampleOfTheirTime)
{
    // The time is 1000^x milliseconds at 48 samples each: x = 1/3 gives 10 ms, hence 480 samples.
    const struct { float x; int expected; } cases[] = {
        { 0.0f, 48 }, { 1.0f / 3.0f, 480 }, { 2.0f / 3.0f, 4800 }, { 1.0f, 48000 },
    };

    for (const auto& c : cases)
    {
        Chain chain ([&c] (QuendalProcessor& p)
                     {
                         setCoilMode (p, QuendalProcessor::parallel);
                         // Sync is left at its default, off, so the value is read as a free time.
                         setNormalised (p, Index::echoATime, c.x);
                     });

        EXPECT_EQ (arrival (chain.impulse (0, c.expected + 600), 0), c.expected) << c.x;
    }
}

TEST (QuendalProcessorChain, EachCoilModeRoutesTheInputsWithItsSignsAndDelays)
{
    // Line A echoes after 6000 samples ("1/16" at 120 BPM), line B after 3000
    // ("1/32"); both phases at their default "INVERTED".
    struct Echo { int channel, delay, sign; };
    // Within one output channel the echoes must be listed earliest first, because the arrival
    // check takes the first entry.
    struct Case { const char* name; int mode, input; bool enableA, enableB; std::vector<Echo> echoes; };

    // Signs belong to the mode, not to the number of lines passed: "SERIAL" stays positive with
    // one line or two. In "MID/SIDE" the echo at 6000 has the same sign on both outputs and the
    // one at 3000 opposite signs. Moving the impulse from left to right flips only the latter, as
    // it flips the side signal.
    const Case cases[] = {
        { "SERIAL, left",           0, 0, true,  true,  { { 0, 9000, +1 } } },
        { "SERIAL, right",          0, 1, true,  true,  { { 1, 9000, +1 } } },
        { "SERIAL, B off",          0, 0, true,  false, { { 0, 6000, +1 } } },
        { "SERIAL, A off",          0, 0, false, true,  { { 0, 3000, +1 } } },
        { "PARALLEL, left",         1, 0, true,  true,  { { 0, 6000, -1 } } },
        { "PARALLEL, right",        1, 1, true,  true,  { { 1, 3000, -1 } } },
        { "PING PONG, left",        2, 0, true,  true,  { { 1, 6000, -1 } } },
        { "PING PONG, right",       2, 1, true,  true,  { { 0, 3000, -1 } } },
        { "MONO SUM, left",         3, 0, true,  true,  { { 0, 9000, +1 }, { 1, 9000, +1 } } },
        { "MONO SUM, right",        3, 1, true,  true,  { { 0, 9000, +1 }, { 1, 9000, +1 } } },
        { "MONO SUM, B off",        3, 1, true,  false, { { 0, 6000, +1 }, { 1, 6000, +1 } } },
        { "MID/SIDE, left",         4, 0, true,  true,  { { 0, 3000, +1 }, { 0, 6000, -1 }, { 1, 3000, -1 }, { 1, 6000, -1 } } },
        { "MID/SIDE, right",        4, 1, true,  true,  { { 0, 3000, -1 }, { 0, 6000, -1 }, { 1, 3000, +1 }, { 1, 6000, -1 } } },
        { "NA: input stage only",   5, 0, true,  true,  { { 0, 0, +1 } } },
    };

    // One millisecond, far shorter than the 3000 samples between echoes, so the windows never
    // overlap.
    constexpr int window = 48;

    for (const auto& c : cases)
    {
        Chain chain ([&c] (QuendalProcessor& p)
                     {
                         setCoilMode (p, c.mode);
                         setDivision (p, 0, 13);
                         setDivision (p, 1, 16);
                         setSwitch (p, Index::echoAEnable, c.enableA);
                         setSwitch (p, Index::echoBEnable, c.enableB);
                     });

        // Long enough for the latest echo, at 9000, and its whole window.
        const auto out = chain.impulse (c.input, 10000);

        for (int channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (std::string (c.name) + ", output " + std::to_string (channel));
            const float* y = out.getReadPointer (channel);
            const float peak = peakOf (out, channel);

            std::vector<Echo> here;
            for (const auto& e : c.echoes)
                if (e.channel == channel)
                    here.push_back (e);

            if (here.empty())
            {
                // A silent channel needs an absolute limit, since the checks below are all
                // relative to its peak.
                EXPECT_LT (peak, 1.0e-6f);
                continue;
            }

            EXPECT_EQ (arrival (out, channel), here.front().delay);

            for (const auto& e : here)
            {
                // The value keeps its sign, which tells an inverted echo from an upright one.
                const float p = peakIn (y, out.getNumSamples(), e.delay, window);
                // "MID/SIDE" puts two echoes on one output, so each has to reach a fair share of
                // the common peak.
                EXPECT_GT (std::abs (p), 0.3f * peak) << "echo at " << e.delay;
                EXPECT_EQ (p > 0.0f ? 1 : -1, e.sign) << "echo at " << e.delay;
            }

            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                const bool inAnEcho = std::any_of (here.begin(), here.end(), [i] (const Echo& e) { return i >= e.delay && i < e.delay + window; });

                if (! inAnEcho && std::abs (y[i]) > 0.05f * peak)
                {
                    ADD_FAILURE() << "unexpected signal " << y[i] << " at " << i;
                    // One report per channel is enough; without the break a stray echo would log
                    // each of its samples.
                    break;
                }
            }
        }
    }
}

TEST (QuendalProcessorChain, MixAtZeroReturnsTheDryInputThroughOutputAndTheClipper)
{
    for (bool softClip : { true, false })
    {
        Chain chain ([softClip] (QuendalProcessor& p)
                     {
                         setNormalised (p, Index::mix, 0.0f);
                         setPhysical (p, Index::output, 2.0f);
                         setSwitch (p, Index::softClip, softClip);
                         // Feedback keeps the echo path busy, so any of it leaking past a mix of 0
                         // would show in the error.
                         setNormalised (p, Index::echoAFeedback, 0.7f);
                     });

        // The gain is read back because the trip through the normalised range may round it, and
        // the comparison below allows only 1e-6.
        const float gain = chain.processor.floatParameter (Index::output)->getPhysicalValue();
        ASSERT_NEAR (gain, 2.0f, 1.0e-3f);

        const auto input = sineInput (4096);
        // Rendering overwrites its buffer, so the input is kept apart for the comparison.
        auto out = input;
        render (chain.processor, out, block);

        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                const float x = gain * input.getSample (ch, i);
                // At a gain of 2 an input of 0.6 comes out as 1.2 without the clipper and as tanh
                // (1.2) = 0.834 with it.
                worst = juce::jmax (worst, std::abs (out.getSample (ch, i) - (softClip ? std::tanh (x) : x)));
            }

        EXPECT_LT (worst, 1.0e-6f) << (softClip ? "soft clip on" : "soft clip off");
    }
}

TEST (QuendalProcessorChain, BypassCrossfadesOverTwentyFiveMillisecondsThenLeavesTheBufferAlone)
{
    // With "Output" at 0 the processed path is silent, so the output during the
    // crossfade is the dry input times the dry fade's gain.
    constexpr int hostBlock = 256, fade = 1200;  // 25 ms at 48 kHz

    // Blocks of 256 make the fade span several calls; it ends inside the fifth block.
    Chain chain ([] (QuendalProcessor& p) { setPhysical (p, Index::output, 0.0f); }, hostBlock);

    const auto input = sineInput (8 * hostBlock);
    auto out = input;

    // This switch is on while the processing runs: false starts the bypass and true ends it.
    setSwitch (chain.processor, Index::dspBypass, false);
    render (chain.processor, out, hostBlock);

    // The dry gain rises linearly from 0: a quarter at sample 300, a half at 600.
    for (int i : { 300, 600, 900, 1150 })
        EXPECT_NEAR (out.getSample (0, i), input.getSample (0, i) * (float) i / (float) fade, 1.0e-3f) << i;

    // Equality is exact here because a finished bypass must not touch the samples, not even to
    // scale them.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = fade + 1; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << ", sample " << i;

    EXPECT_TRUE (chain.processor.isBypassComplete());

    // Switching the processing back on fades the dry input out again.
    auto back = input;
    setSwitch (chain.processor, Index::dspBypass, true);
    render (chain.processor, back, hostBlock);

    EXPECT_NEAR (back.getSample (0, 600), input.getSample (0, 600) * 0.5f, 1.0e-3f);
    // The processed path is still silent with "Output" at 0, so once the dry signal has faded
    // nothing remains.
    EXPECT_EQ (back.getMagnitude (0, fade + 1, back.getNumSamples() - fade - 1), 0.0f);
}

TEST (QuendalProcessorChain, HostBlocksLongerThanPreparedAreProcessedInPieces)
{
    // A host that sends 3000 samples after preparing for 256 must hear exactly
    // what a host sending 256 at a time hears.
    auto settings = [] (QuendalProcessor& p)
    {
        // Feedback, modulation, comb filter and drive all carry state or gliding values across
        // blocks, so a piece that restarts or skips any of it changes the result.
        setDivision (p, 0, 16);
        setNormalised (p, Index::echoAFeedback, 0.6f);
        setNormalised (p, Index::echoBModulationAmount, 0.5f);
        setNormalised (p, Index::echoACombFilter, 0.5f);
        setNormalised (p, Index::drive, 0.4f);
    };

    // Both chains are prepared for 256 and seeded alike; only the block length passed to render
    // differs.
    Chain inPieces (settings, 256), whole (settings, 256);

    juce::AudioBuffer<float> input (2, 12000);
    juce::Random noise (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, noise.nextFloat() - 0.5f);

    auto expected = input, actual = input;
    render (inPieces.processor, expected, 256);
    // 3000 is 11 * 256 + 184, so the second host block starts off the 256-sample grid of the other
    // run. The result must not depend on where the pieces are cut.
    render (whole.processor, actual, 3000);

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (expected.getSample (ch, i) - actual.getSample (ch, i)));

    // Rules out a match between two silent outputs; line A's first echo arrives at sample 3000.
    EXPECT_GT (expected.getMagnitude (0, 3000, 9000), 0.01f);
    EXPECT_LT (worst, 1.0e-6f);
}

TEST (QuendalProcessorChain, AMonoInputFeedsBothChannels)
{
    // "PARALLEL" sends the left copy through line A and the right copy through line B.
    const struct { int outputs; std::vector<std::pair<int, int>> arrivals; } cases[] = {
        { 2, { { 0, 6000 }, { 1, 3000 } } },
        { 1, { { 0, 6000 } } },
    };

    for (const auto& c : cases)
    {
        Chain chain ([&c] (QuendalProcessor& p)
                     {
                         juce::AudioProcessor::BusesLayout layout;
                         layout.inputBuses.add (juce::AudioChannelSet::mono());
                         layout.outputBuses.add (c.outputs == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono());
                         // A failure here leaves only the lambda, not the test, which goes on with
                         // the layout it has.
                         ASSERT_TRUE (p.setBusesLayout (layout));

                         setCoilMode (p, QuendalProcessor::parallel);
                         setDivision (p, 0, 13);
                         setDivision (p, 1, 16);
                     });

        // Only channel 0 gets the impulse, so an echo on output 1 proves that the input was copied
        // to the right side.
        const auto out = chain.impulse (0, 7000);
        ASSERT_EQ (out.getNumChannels(), c.outputs);

        for (const auto& [channel, expected] : c.arrivals)
            EXPECT_EQ (arrival (out, channel), expected) << c.outputs << " outputs, channel " << channel;
    }
}

TEST (QuendalProcessorChain, SendingEnableOnAgainClearsTheLinesEchoes)
{
    // Line A repeats every 3000 samples with feedback; a host that re-sends
    // "on" after the first repeat clears the memory, and only the loop
    // filters' faint tails come round again.
    auto repeatsAfterTheFirst = [] (bool resend)
    {
        Chain chain ([] (QuendalProcessor& p)
                     {
                         setCoilMode (p, QuendalProcessor::parallel);
                         setDivision (p, 0, 16);
                         setNormalised (p, Index::echoAFeedback, 0.9f);
                     });

        // These 4096 samples hold the repeat at 3000 but end before the next one at 6000, so the
        // switch is re-sent between the two.
        auto first = chain.impulse (0, 4096);
        EXPECT_EQ (arrival (first, 0), 3000);

        if (resend)
            setSwitch (chain.processor, Index::echoAEnable, true);

        // Covers samples 4096 to 10095 of the run, where the repeats at 6000 and 9000 fall.
        juce::AudioBuffer<float> rest (2, 6000);
        rest.clear();
        render (chain.processor, rest, block);
        return rest.getMagnitude (0, 0, rest.getNumSamples());
    };

    const float kept = repeatsAfterTheFirst (false);
    const float cleared = repeatsAfterTheFirst (true);

    // Without a clearly audible repeat in the untouched run, the ratio below would prove nothing.
    EXPECT_GT (kept, 0.01f);
    EXPECT_LT (cleared, 0.01f * kept);
}

TEST (QuendalProcessorChain, TheOutputMeterFollowsTheOutputsPeak)
{
    // "Mix" 0 makes the output the dry input through the clipper: tanh (0.5).
    Chain chain ([] (QuendalProcessor& p) { setNormalised (p, Index::mix, 0.0f); });
    // The warm-up has already run, but on silence, so the meter has not moved.
    EXPECT_EQ (chain.processor.getOutputLevel(), 0.0f);

    juce::AudioBuffer<float> steady (2, 57600);
    // The quieter, negative right channel shows that the meter takes the larger magnitude: an
    // average of both sides would read about 0.35 instead of 0.46.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (steady.getWritePointer (ch), ch == 0 ? 0.5f : -0.25f, steady.getNumSamples());

    render (chain.processor, steady, block);
    EXPECT_NEAR (chain.processor.getOutputLevel(), std::tanh (0.5f), 0.01f);

    juce::AudioBuffer<float> silence (2, 96000);
    silence.clear();
    render (chain.processor, silence, block);
    // After two seconds of silence the reading has to fall from 0.46 to below 0.05, but it need
    // not reach 0.
    EXPECT_LT (chain.processor.getOutputLevel(), 0.05f);

    chain.processor.reset();
    // Unlike the gradual fall above, reset clears the meter at once, with no further block
    // processed.
    EXPECT_EQ (chain.processor.getOutputLevel(), 0.0f);
}

TEST (QuendalProcessorChain, EveryResetAndPreparationStopsTheTailsAndKeepsTheModel)
{
    // Both loops near their limit, the comb, the drive and the high-pass busy: after
    // loud noise, a quarter second of silence would still ring at about half scale.
    // A reset, or a preparation like a host's re-activation, silences it at once.
    const struct { const char* name; bool stops; std::function<void (QuendalProcessor&)> act; } cases[] = {
        { "nothing",                false, [] (QuendalProcessor&) {} },
        { "a reset",                true,  [] (QuendalProcessor& p) { p.reset(); } },
        { "the same preparation",   true,  [] (QuendalProcessor& p) { p.prepareToPlay (rate, block); } },
        { "a preparation for 256",  true,  [] (QuendalProcessor& p) { p.prepareToPlay (rate, 256); } },
    };

    for (const auto& c : cases)
    {
        QuendalProcessor processor;
        processor.seedModulators (3);

        for (auto i : { Index::echoAFeedback, Index::echoBFeedback })
            setNormalised (processor, i, 0.9f);

        for (auto i : { Index::echoACombFilter, Index::echoBCombFilter, Index::drive })
            setNormalised (processor, i, 0.5f);

        setPhysical (processor, Index::highPass, 300.0f);
        processor.prepareToPlay (rate, block);

        juce::AudioBuffer<float> loud (2, 24000);
        juce::Random random (9);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < loud.getNumSamples(); ++i)
                loud.setSample (ch, i, random.nextFloat() - 0.5f);

        render (processor, loud, block);
        c.act (processor);

        juce::AudioBuffer<float> silence (2, (int) (0.25 * rate));
        silence.clear();
        render (processor, silence, block);

        const float peak = juce::jmax (peakOf (silence, 0), peakOf (silence, 1));

        if (c.stops)
            EXPECT_EQ (peak, 0.0f) << c.name;
        else
            EXPECT_GT (peak, 0.1f) << "the tail that the other cases must stop";

        EXPECT_TRUE (processor.getEngine (0).isLoaded() && processor.getEngine (1).isLoaded()) << c.name;
        EXPECT_EQ (processor.getModelSwitchState(), QuendalProcessor::ModelSwitchState::idle) << c.name;
    }
}

TEST (QuendalProcessorChain, AfterALongSilenceTheNextSoundMatchesAChainThatNeverSkipped)
{
    // Noise, silence long enough for both lines to go quiet and skip their work, then
    // noise again, through each way of running the lines: the chain that skips stays
    // within -120 dB of the one that never does.
    for (int mode : { (int) QuendalProcessor::serial, (int) QuendalProcessor::pingPong })
    {
        QuendalProcessor skipping, running;
        running.setSkipsQuietLines (false);

        for (auto* p : { &skipping, &running })
        {
            setUpLongEchoes (*p, mode);
            p->prepareToPlay (rate, block);
        }

        auto play = [&] (double seconds, bool sound, double& loudest, double& largestDifference)
        {
            juce::AudioBuffer<float> a (2, (int) (seconds * rate));
            juce::Random random (2);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < a.getNumSamples(); ++i)
                    a.setSample (ch, i, sound ? 0.5f * (random.nextFloat() - 0.5f) : 0.0f);

            juce::AudioBuffer<float> b (a);
            render (skipping, a, block);
            render (running, b, block);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < a.getNumSamples(); ++i)
                {
                    loudest = juce::jmax (loudest, (double) std::abs (b.getSample (ch, i)));
                    largestDifference = juce::jmax (largestDifference, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
                }
        };

        double loudest = 0.0, difference = 0.0;
        play (0.5, true, loudest, difference);
        play (14.0, false, loudest, difference);
        play (1.0, true, loudest, difference);

        EXPECT_GT (loudest, 0.05) << mode;
        EXPECT_LT (difference, 1.0e-6 * loudest) << mode;
    }
}

TEST (QuendalProcessorChain, AQuietChainGivesWhatTheWholeChainGivesAndLeavesAtTheFirstChangeThatCounts)
{
    // From a reset, silence until the whole chain has gone quiet and skips its blocks, a
    // change in the middle of the silence, more silence and then noise. The chain that
    // skips must give what the one that never skips gives, sample for sample far below
    // -120 dB, its meter must read the same, and a change that makes the silence sound or
    // that moves with time must end the skipping in the block it reaches. Each player
    // starts its noise at a place of its own, so where noise plays only the skipping
    // chain's own output is looked at: its echoes must sound.
    const struct { const char* name; int coilMode; bool leaves; std::function<void (QuendalProcessor&)> change; bool noise = false; } cases[] = {
        { "nothing",                    QuendalProcessor::serial,    false, [] (QuendalProcessor&) {} },
        { "line A's noise raised",      QuendalProcessor::serial,    true,  [] (QuendalProcessor& p) { setNormalised (p, Index::echoANoise, 0.5f); }, true },
        { "line B's gated noise",       QuendalProcessor::pingPong,  true,  [] (QuendalProcessor& p) { setNormalised (p, Index::echoBNoise, 0.4f); }, true },
        { "Direct on",                  QuendalProcessor::parallel,  true,  [] (QuendalProcessor& p) { setSwitch (p, Index::direct, true); } },
        { "a new mix",                  QuendalProcessor::midSide,   true,  [] (QuendalProcessor& p) { setNormalised (p, Index::mix, 0.3f); } },
        { "another model",              QuendalProcessor::serial,    true,  [] (QuendalProcessor& p) { setNormalised (p, Index::model, 1.0f / 9.0f); } },
        { "bypass",                     QuendalProcessor::monoSum,   true,  [] (QuendalProcessor& p) { setSwitch (p, Index::dspBypass, false); } },
        { "a state coming in",          QuendalProcessor::serial,    true,  [] (QuendalProcessor& p) { p.shared.dipInputLevel(); p.shared.liftInputLevel(); } },
        { "a new high-pass",            QuendalProcessor::pingPong,  true,  [] (QuendalProcessor& p) { setPhysical (p, Index::highPass, 250.0f); } },
        { "a new time for line B",      QuendalProcessor::parallel,  true,  [] (QuendalProcessor& p) { setNormalised (p, Index::echoBTime, 0.2f); } },
        { "another coil mode",          QuendalProcessor::serial,    false, [] (QuendalProcessor& p) { setCoilMode (p, QuendalProcessor::midSide); } },
        { "line A off in series",       QuendalProcessor::serial,    false, [] (QuendalProcessor& p) { setSwitch (p, Index::echoAEnable, false); } },
        { "a swing that starts",        QuendalProcessor::pingPong,  false, [] (QuendalProcessor& p) { setNormalised (p, Index::echoBModulationAmount, 0.4f); } },
    };

    for (const auto& c : cases)
    {
        QuendalProcessor skipping, running;
        running.setSkipsQuietLines (false);

        for (auto* p : { &skipping, &running })
        {
            p->loadModelOnAudioThread = true;
            setUpLongEchoes (*p, c.coilMode);
            setNormalised (*p, Index::mix, 0.7f);
            p->prepareToPlay (rate, block);
        }

        double loudest = 0.0, difference = 0.0, skippingLoudest = 0.0;

        auto play = [&] (int samples, bool sound)
        {
            juce::AudioBuffer<float> a (2, samples);
            juce::Random random (2);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < samples; ++i)
                    a.setSample (ch, i, sound ? 0.5f * (random.nextFloat() - 0.5f) : 0.0f);

            juce::AudioBuffer<float> b (a);
            render (skipping, a, block);
            render (running, b, block);

            skippingLoudest = juce::jmax (skippingLoudest, (double) a.getMagnitude (0, samples), (double) a.getMagnitude (1, samples));

            if (c.noise)
                return;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < samples; ++i)
                {
                    loudest = juce::jmax (loudest, (double) std::abs (b.getSample (ch, i)));
                    difference = juce::jmax (difference, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
                }

            EXPECT_EQ (skipping.getOutputLevel(), running.getOutputLevel()) << c.name;
        };

        play ((int) (4.0 * rate), false);
        ASSERT_TRUE (skipping.passedLastBlockQuietly()) << c.name;
        EXPECT_FALSE (running.passedLastBlockQuietly()) << c.name;

        c.change (skipping);
        c.change (running);
        play (block, false);
        EXPECT_EQ (skipping.passedLastBlockQuietly(), ! c.leaves) << c.name;

        play ((int) (3.0 * rate), false);

        if (c.noise)
        {
            EXPECT_GT (skippingLoudest, 0.01) << c.name;
            continue;
        }

        play ((int) (1.0 * rate), true);

        EXPECT_GT (loudest, 0.05) << c.name;
        EXPECT_LT (difference, 1.0e-7 * loudest) << c.name;
    }
}
