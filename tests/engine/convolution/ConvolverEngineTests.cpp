/*
 * Checks the engine from the outside: responses go in as WAV bytes built in memory, signals run
 * through in blocks, and the output is compared with the scaled input or with a directly computed
 * convolution. Many cases use a response of a single sample, which turns convolution into a plain
 * multiplication, so gains and ramps can be read straight from the output. Processing is in place,
 * so tests keep a copy of the input wherever they need it afterwards. The later tests cover
 * oversized blocks, loads and resets racing on two threads, and responses long enough for
 * background threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/convolution/ConvolverEngine.h"
#include "EngineTestSupport.h"

using namespace convolution_test;
using ostrel::ConvolverEngine;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
// A gain of -1 asks the load to work out the gain from the response's peak and not to use a given
// one.
constexpr float normalise = -1.0f;

/** A WAV file (32-bit float) of the given channels, as bytes. */
juce::MemoryBlock wavFile (const std::vector<std::vector<float>>& channels, double sampleRate = rate)
{
    juce::MemoryBlock bytes;
    // The first channel sets the length for all of them, so the list must not be empty and no
    // other channel may be shorter.
    const int length = (int) channels[0].size();
    juce::AudioBuffer<float> audio ((int) channels.size(), length);

    for (int ch = 0; ch < (int) channels.size(); ++ch)
        audio.copyFrom (ch, 0, channels[(size_t) ch].data(), length);

    {
        // The inner scope destroys the writer before the bytes are returned. The writer completes
        // the WAV header and deletes its stream when it goes, so returning earlier would hand out
        // an unfinished file. At 32 bits the samples are stored as floats, which lets values such
        // as 300 through without clipping.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate,
                                 (unsigned int) channels.size(), 32, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, length);
    }

    return bytes;
}

bool load (ConvolverEngine& engine, const std::vector<std::vector<float>>& channels, float gain,
           double hostRate = rate, double hostBlock = block, double fileRate = rate)
{
    // The bytes live only until this function returns, so the engine has to be done with them by
    // then.
    const auto file = wavFile (channels, fileRate);
    return engine.loadImpulseResponse (file.getData(), file.getSize(), hostRate, hostBlock, gain);
}

/** The line's Enable switch, standing at a value with its 10 ms ramp. */
struct EnableSwitch
{
    explicit EnableSwitch (bool on)
    {
        // The length is set before the value: 0.01 s at 48 kHz is 480 samples, a number the
        // crossfade tests count on.
        parameter.ramp.reset (rate, 0.01);
        parameter.ramp.setCurrentAndTargetValue (on ? 1.0f : 0.0f);
        parameter.setValue (on ? 1.0f : 0.0f);
    }

    ostrel::OstrelParameterBool parameter { juce::ParameterID ("Enable", 1), true, {}, { "off", "on" } };
};

/** Runs a buffer through the engine in calls of `callLength`, in place. */
void run (ConvolverEngine& engine, juce::AudioBuffer<float>& signal, ostrel::OstrelParameterBool& enable, int callLength = block)
{
    for (int start = 0; start < signal.getNumSamples(); start += callLength)
    {
        // The last call takes what is left. A signal of 1500 samples in calls of 256 makes five
        // full blocks and one of 220.
        const int n = juce::jmin (callLength, signal.getNumSamples() - start);
        // The piece points into the signal's own memory, which is how the output replaces the
        // input. It is made for two channels, so the signal must have both.
        juce::AudioBuffer<float> piece (signal.getArrayOfWritePointers(), 2, start, n);
        engine.processBlock (piece, n, enable);
    }
}

std::vector<float> channelOf (const juce::AudioBuffer<float>& b, int ch)
{
    // The two pointers are taken as the start and end of a range, so this copies the whole channel
    // and later processing can't change it.
    return { b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples() };
}
}

//==============================================================================
TEST (ConvolverEngine, BeforeAnyLoadTheBufferPassesAndNeitherRampMoves)
{
    ConvolverEngine engine;
    EnableSwitch enable (false);
    // The ramp now has a target other than its current value. The signal is 1000 samples long and
    // the ramp 480, so an engine that advanced it would have finished it by the end.
    enable.parameter.ramp.setTargetValue (1.0f);   // mid-crossfade, to see whether it moves
    engine.setWetLevel (0.5);

    const auto input = stereoNoise (1000, 3);
    auto signal = input;
    run (engine, signal, enable.parameter);
    engine.reset();

    EXPECT_FALSE (engine.isLoaded());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i));

    EXPECT_FLOAT_EQ (enable.parameter.ramp.getCurrentValue(), 0.0f);
    EXPECT_TRUE (enable.parameter.ramp.isSmoothing());
    EXPECT_FLOAT_EQ (engine.getWetLevelTarget(), 0.5f);
}

TEST (ConvolverEngine, ScalesByTheGainOrNormalisesByTheLouderChannel)
{
    // Single-sample responses, so that the engine's output is the input times the installed sample.
    const struct Case
    {
        const char* name;
        std::vector<std::vector<float>> response;
        float gain;
        double appliedGain;
        float left, right;   // what each channel comes out multiplied by
    } cases[] = {
        { "normalised", { { 0.5f } }, normalise, 2.0, 1.0f, 1.0f },
        { "given gain", { { 0.5f } }, 0.8f, 0.8, 0.4f, 0.4f },
        { "quiet, normalised as far as allowed", { { 0.25f } }, normalise, 2.0, 0.5f, 0.5f },
        { "loud, normalised as far as allowed", { { 300.0f } }, normalise, 0.005, 1.5f, 1.5f },
        { "silent, passes its input", { { 0.0f, 0.0f, 0.0f } }, normalise, 2.0, 1.0f, 1.0f },
        { "stereo, louder right", { { 0.3f }, { 0.6f } }, normalise, 1.0 / 0.6, 0.5f, 1.0f },
        { "stereo, louder left", { { -0.8f }, { 0.2f } }, normalise, 1.25, -1.0f, 0.25f },
    };

    for (const auto& c : cases)
    {
        ConvolverEngine engine;
        EnableSwitch enable (true);
        ASSERT_TRUE (load (engine, c.response, c.gain)) << c.name;

        EXPECT_TRUE (engine.isLoaded()) << c.name;
        EXPECT_NEAR (engine.getAppliedGain(), c.appliedGain, 1.0e-6) << c.name;
        EXPECT_EQ (engine.getIrNumChannels(), (int) c.response.size()) << c.name;

        const auto input = stereoNoise (1500, 5);
        auto signal = input;
        run (engine, signal, enable.parameter);

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // A mono response is applied to both channels, which is why left and right expect the
            // same factor in those rows.
            ASSERT_NEAR (signal.getSample (0, i), c.left * input.getSample (0, i), 2.0e-5f) << c.name << " at " << i;
            ASSERT_NEAR (signal.getSample (1, i), c.right * input.getSample (1, i), 2.0e-5f) << c.name << " at " << i;
        }
    }
}

TEST (ConvolverEngine, DataNoFormatReadsLeavesTheEngineEmpty)
{
    ConvolverEngine engine;
    // A good response is loaded first, so the checks below show that a failed load also removes
    // what was there before.
    ASSERT_TRUE (load (engine, { { 0.5f } }, normalise));

    // The data opens like a WAV file but has no usable chunks after that, so a look at the first
    // bytes alone can't turn it down.
    const char garbage[] = "RIFF\x10\0\0\0WAVEnot really a wave file";
    EXPECT_FALSE (engine.loadImpulseResponse (garbage, sizeof (garbage), rate, block, normalise));
    EXPECT_FALSE (engine.loadImpulseResponse (nullptr, 100, rate, block, normalise));
    EXPECT_FALSE (engine.isLoaded());
    EXPECT_FALSE (engine.isBusy());

    EnableSwitch enable (true);
    const auto input = stereoNoise (600, 9);
    auto signal = input;
    run (engine, signal, enable.parameter);

    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (signal.getSample (0, i), input.getSample (0, i));
}

TEST (ConvolverEngine, ResamplesToTheHostRateKeepingTheResponsesLoudness)
{
    // A flat 576-sample response: its sum is what a low tone hears, whatever the rate.
    const std::vector<float> flat (576, 0.25f);

    // The length is the file's 576 samples times host rate / 48000, rounded up: at 44100 that is
    // 529.2, so 530.
    const struct { double hostRate; int length; } cases[] = {
        { 48000.0, 576 }, { 96000.0, 1152 }, { 44100.0, 530 }, { 192000.0, 2304 }, { 32000.0, 384 },
    };

    for (const auto& c : cases)
    {
        ConvolverEngine engine;
        ASSERT_TRUE (load (engine, { flat }, 1.0f, c.hostRate));

        const auto& resampled = engine.getResampledImpulseResponse();
        ASSERT_EQ (resampled.getNumSamples(), c.length) << c.hostRate;
        // The reported length and rate stay those of the file; only the resampled copy follows the
        // host.
        EXPECT_EQ (engine.getIrNumSamples(), 576);
        EXPECT_DOUBLE_EQ (engine.getIrSampleRate(), 48000.0);

        const float* r = resampled.getReadPointer (0);
        double sum = 0.0;

        for (int i = 0; i < c.length; ++i)
            sum += r[i];

        // The sum has to stay at 144 whatever the rate. At 96000 there are twice as many samples
        // at half the level: 1152 * 0.125 = 144. The 1 % margin leaves room for the edges, where
        // the resampler also takes in the silence around the response.
        EXPECT_NEAR (sum, 576 * 0.25, 576 * 0.25 * 0.01) << c.hostRate;

        // Away from its edges each sample carries the rate ratio.
        EXPECT_NEAR (r[c.length / 2], 0.25f * 48000.0f / (float) c.hostRate, 1.0e-3f) << c.hostRate;

        // With equal rates the samples must come through untouched, so here the check is for
        // equality.
        if (c.hostRate == 48000.0)
            for (int i = 0; i < c.length; ++i)
                ASSERT_EQ (r[i], 0.25f);
    }
}

TEST (ConvolverEngine, PartitionsFollowTheHostBlockSize)
{
    // The head partition is the host block rounded up to a power of two: 300 becomes 512, while
    // 256.9 is first cut to 256. A block of 0 is treated as 1. The tail partition doesn't go below
    // 8192 and grows to 16384 for a block of 8192.
    const struct { double hostBlock; int head, tail, wetBuffer; } cases[] = {
        { 256, 256, 8192, 4096 },    { 300, 512, 8192, 4096 },    { 4096, 4096, 8192, 4096 },
        { 8192, 8192, 16384, 8193 }, { 1, 1, 8192, 4096 },        { 0, 1, 8192, 4096 },
        { -5, 128, 8192, 4096 },     { 256.9, 256, 8192, 4096 },
    };

    for (const auto& c : cases)
    {
        ConvolverEngine engine;
        ASSERT_TRUE (load (engine, { { 0.5f, 0.25f } }, normalise, rate, c.hostBlock));
        EXPECT_EQ (engine.getHeadBlockSize(), c.head) << c.hostBlock;
        EXPECT_EQ (engine.getTailBlockSize(), c.tail) << c.hostBlock;
        EXPECT_EQ (engine.getWetBufferSize(), c.wetBuffer) << c.hostBlock;
    }
}

TEST (ConvolverEngine, EnableCrossfadesBetweenInputAndConvolution)
{
    // A response of 0.5 (given gain 1): the wet signal is half the input.
    ConvolverEngine engine;
    // The gain is given, because normalising would bring the 0.5 up to 1 and make the wet signal
    // equal to the input, leaving no crossfade to see.
    ASSERT_TRUE (load (engine, { { 0.5f } }, 1.0f));

    EnableSwitch enable (false);
    const auto input = stereoNoise (2048, 11);
    auto signal = input;
    run (engine, signal, enable.parameter, 512);

    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (signal.getSample (0, i), input.getSample (0, i));

    // Switched on: the gain falls from 1 to 0.5 over the switch's 480-sample ramp.
    enable.parameter.setValue (1.0f);
    // The signal was processed in place, so it is set back to the input before the second run.
    signal = input;
    run (engine, signal, enable.parameter, 512);

    for (const int i : { 0, 239, 479, 480, 1000 })
    {
        // The ramp moves before it is applied, so sample 0 already has 1 / 480 of the way behind
        // it. At sample 239 it is half-way, a gain of 0.75, and from 479 on the gain stays at 0.5.
        const float a = juce::jmin (1.0f, (float) (i + 1) / 480.0f);
        EXPECT_NEAR (signal.getSample (1, i), input.getSample (1, i) * (1.0f - 0.5f * a), 1.0e-4f) << i;
    }
}

TEST (ConvolverEngine, AWetLevelGlidesThereOverTenMillisecondsOrStartsThereWhenSetBeforeTheLoad)
{
    const auto input = stereoNoise (1024, 13);

    {
        ConvolverEngine engine;
        EnableSwitch enable (true);
        ASSERT_TRUE (load (engine, { { 1.0f } }, 1.0f));
        engine.setWetLevel (0.85);
        EXPECT_FLOAT_EQ (engine.getWetLevelTarget(), 0.85f);

        auto signal = input;
        run (engine, signal, enable.parameter);

        for (const int i : { 0, 240, 479, 480, 1023 })
        {
            // The level starts at 1 and reaches 0.85 at sample 479; the chosen points lie on the
            // ramp, at its end and beyond it.
            const float w = 1.0f - 0.15f * juce::jmin (1.0f, (float) (i + 1) / 480.0f);
            EXPECT_NEAR (signal.getSample (0, i), w * input.getSample (0, i), 1.0e-4f) << i;
        }
    }

    {
        ConvolverEngine engine;
        EnableSwitch enable (true);
        // The level is set before there is anything to convolve, so the load can start with it in
        // place and each sample, the first included, must already be at 0.85.
        engine.setWetLevel (0.85);
        ASSERT_TRUE (load (engine, { { 1.0f } }, 1.0f));

        auto signal = input;
        run (engine, signal, enable.parameter);

        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (signal.getSample (0, i), 0.85f * input.getSample (0, i), 1.0e-5f) << i;
    }
}

TEST (ConvolverEngine, ResetForgetsTheSignalAndClearingDropsTheResponse)
{
    const auto response = decayingResponse (3000, 17);
    EnableSwitch enable (true);

    ConvolverEngine engine;
    ASSERT_TRUE (load (engine, { response }, 1.0f));

    // An impulse, then reset in mid-tail: what follows is silence, not the tail.
    juce::AudioBuffer<float> signal (2, 4096);
    signal.clear();
    signal.setSample (0, 0, 1.0f);
    signal.setSample (1, 0, 1.0f);
    run (engine, signal, enable.parameter);
    // This makes sure that the response can be heard at all, or the silence checked after the
    // reset would prove nothing.
    EXPECT_NEAR (signal.getSample (0, 1000), response[1000], 1.0e-5f);

    engine.reset();
    EXPECT_TRUE (engine.isLoaded());
    signal.clear();
    run (engine, signal, enable.parameter);
    EXPECT_EQ (signal.getMagnitude (0, signal.getNumSamples()), 0.0f);

    // Cleared at once, or on request at the next block: the input passes.
    for (const bool onRequest : { false, true })
    {
        // Each round loads again, since the one before has left the engine empty.
        ASSERT_TRUE (load (engine, { response }, 1.0f));

        if (onRequest)
        {
            // The request is carried out by the next processBlock call, so one block has to run
            // before isLoaded() can be expected to be false. What that block sounds like isn't
            // checked.
            engine.requestClear();
            auto first = stereoNoise (256, 19);
            run (engine, first, enable.parameter);
        }
        else
        {
            engine.clearImpulseResponse();
            // An emptied engine holds a response buffer of one sample, not of none.
            EXPECT_EQ (engine.getResampledImpulseResponse().getNumSamples(), 1);
        }

        EXPECT_FALSE (engine.isLoaded());

        const auto input = stereoNoise (512, 23);
        auto after = input;
        run (engine, after, enable.parameter);

        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (after.getSample (1, i), input.getSample (1, i)) << onRequest;
    }
}

TEST (ConvolverEngine, ABlockLongerThanItsPreparedSizeIsConvolvedInPieces)
{
    // Prepared for blocks of 256, its wet buffer holds 4096 samples; a host that
    // sends 10000 at once must still get the whole convolution.
    const auto response = decayingResponse (3000, 29);
    ConvolverEngine engine;
    ASSERT_TRUE (load (engine, { response }, 1.0f));
    // If the wet buffer could hold the whole call, the engine wouldn't have to split it and this
    // test would show nothing. With 4096 samples of room, 10000 take at least three pieces.
    ASSERT_LT (engine.getWetBufferSize(), 10000);

    EnableSwitch enable (true);
    auto signal = stereoNoise (10000, 31);
    // The expected result is worked out before the run, which overwrites the signal.
    const auto expected = directConvolution (channelOf (signal, 0), response);
    run (engine, signal, enable.parameter, 10000);

    EXPECT_LT (relativeError (channelOf (signal, 0), expected), 1.0e-5);
}

//==============================================================================
TEST (ConvolverEngine, LoadsAndResetsThatMeetNeverSwapConvolversUnderEachOther)
{
    // Two responses told apart by their level; whichever load wins, both channels
    // must end up holding the same one.
    const auto quiet = decayingResponse (20000, 37);
    // At three times the level, a mix of both responses would put the two output channels a factor
    // of 3 apart.
    auto loud = quiet;

    for (auto& s : loud)
        s *= 3.0f;

    const auto quietFile = wavFile ({ quiet });
    const auto loudFile = wavFile ({ loud });
    EnableSwitch enable (true);

    enum class Rival { load, reset };

    for (const auto rival : { Rival::load, Rival::reset })
    {
        for (int round = 0; round < 3; ++round)
        {
            ConvolverEngine engine;
            std::atomic<int> ready { 0 };

            auto startTogether = [&ready]
            {
                // Each thread adds itself and then spins until both have arrived, so neither can
                // get through its work before the other has started.
                ready.fetch_add (1);
                while (ready.load() < 2)
                    std::this_thread::yield();
            };

            std::thread first ([&]
            {
                startTogether();
                // The file is at 48000 and the host at 96000, so the load also has to resample
                // 20000 samples to 40000 while the other thread is at work. The results aren't
                // checked, because either load may be the one that lasts.
                engine.loadImpulseResponse (quietFile.getData(), quietFile.getSize(), 96000.0, block, 1.0f);
            });

            std::thread second ([&]
            {
                startTogether();

                if (rival == Rival::load)
                    engine.loadImpulseResponse (loudFile.getData(), loudFile.getSize(), 96000.0, block, 1.0f);
                else
                    for (int i = 0; i < 200; ++i)
                        engine.reset();
            });

            // Both threads are joined before the first check, since a failed ASSERT returns from
            // the test and would destroy threads that are still running.
            first.join();
            second.join();

            ASSERT_TRUE (engine.isLoaded());
            EXPECT_FALSE (engine.isBusy());

            juce::AudioBuffer<float> impulse (2, 1024);
            impulse.clear();
            impulse.setSample (0, 0, 1.0f);
            impulse.setSample (1, 0, 1.0f);
            run (engine, impulse, enable.parameter);

            // Both channels get the same impulse and the response is mono, so the outputs must
            // match exactly, whichever load came last.
            for (int i = 0; i < impulse.getNumSamples(); ++i)
                ASSERT_EQ (impulse.getSample (0, i), impulse.getSample (1, i)) << "round " << round << " at " << i;
        }
    }
}

TEST (ConvolverEngine, StartsTailThreadsOnlyForAResponseLongEnoughAndConvolvesItWhole)
{
    // Host block 256: partitions of 256 and 8192, so the tail stage starts at 16384.
    const struct { int length; int threads; } cases[] = { { 2141, 0 }, { 16384, 0 }, { 40000, 2 } };

    for (const auto& c : cases)
    {
        ConvolverEngine engine;
        const auto h = decayingResponse ((std::size_t) c.length, 21);
        ASSERT_TRUE (load (engine, { h }, 1.0f));
        EXPECT_EQ (engine.getBackgroundThreadCount(), c.threads) << c.length;

        // Long enough for the tail stage's output to come in, in calls of the host's size.
        EnableSwitch on (true);
        // Three times the response's length, 120000 samples in the longest case, gives the late
        // partitions time to be computed in the background and heard in the output.
        auto signal = stereoNoise (3 * c.length, 22);
        const auto input = channelOf (signal, 0);
        run (engine, signal, on.parameter);

        // The error is taken over the whole signal, so a tail block that came late or was left out
        // would show up here.
        EXPECT_LT (relativeError (channelOf (signal, 0), directConvolution (input, h)), 1.0e-5) << c.length;
    }
}
