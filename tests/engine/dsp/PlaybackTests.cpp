/*
 * Exercises the file player from request to sound: a loader thread reads the source, the audio
 * side takes it over once complete, and rendering then adds it to the destination with speed,
 * gain, pan and looping applied. Tests that depend on the timing of the load set a reader, call
 * requestLoad and then prepare, and wait with waitForHandOver; the rest mostly go through loadNow.
 * Events passed to the reader hold the loader at a known point, so the state during a load can be
 * checked. Ramp-shaped sources make each output value show the position it was read from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>

#include "engine/dsp/Playback.h"
#include "support/PlaybackSources.h"

using ostrel::Playback;
using testing_sources::GateOpener;
using testing_sources::ListReader;
using testing_sources::loadNow;
using testing_sources::waitForHandOver;

namespace
{

// Sample k has the value k, so an output at unit speed and gain is the read position itself.
std::vector<float> rampOf (int length)
{
    std::vector<float> v ((size_t) length);
    std::iota (v.begin(), v.end(), 0.0f);
    return v;
}

struct Rendered
{
    std::vector<float> left, right;
};

// The player adds to what the buffers hold. A nonzero fill thus tells untouched output from output
// overwritten with zeros.
Rendered render (Playback& player, int numSamples, float leftFill = 0.0f, float rightFill = 0.0f)
{
    Rendered r { std::vector<float> ((size_t) numSamples, leftFill), std::vector<float> ((size_t) numSamples, rightFill) };
    player.renderAdd (r.left.data(), r.right.data(), numSamples);
    return r;
}

} // namespace

TEST (Playback, AddsNothingUntilItsLoaderThreadHasFinished)
{
    // Manual reset: once signalled, the gate stays open. It is declared before the player because
    // the player's reader keeps a pointer to it, and the opener comes last so that it is destroyed
    // first, also when an ASSERT leaves the test early.
    juce::WaitableEvent gate (true);
    Playback player;
    GateOpener opener { gate };

    player.setReader (std::make_unique<ListReader> (std::vector<std::vector<float>> { std::vector<float> (64, 0.5f) }, 48000.0, &gate));
    player.setLooping (true);
    player.requestLoad();
    player.prepare (48000.0);

    EXPECT_EQ (player.getThreadName(), "FilePlaybackThread");
    EXPECT_EQ (player.getLoaderState(), Playback::LoaderState::running);

    // The differing fills have to come back unchanged, which shows that nothing was added and
    // nothing was cleared while the loader is held.
    const auto before = render (player, 256, 0.25f, -0.25f);
    float left = 0.0f, right = 0.0f;
    player.renderSample (left, right);

    for (size_t i = 0; i < before.left.size(); ++i)
    {
        ASSERT_EQ (before.left[i], 0.25f);
        ASSERT_EQ (before.right[i], -0.25f);
    }

    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);
    EXPECT_EQ (player.getPosition(), 0.0);
    EXPECT_FALSE (player.isPlaying());

    gate.signal();
    ASSERT_TRUE (waitForHandOver (player));

    // 0.25 + 0.5 and -0.25 + 0.5: the single channel is added to both sides.
    const auto after = render (player, 4, 0.25f, -0.25f);
    EXPECT_FLOAT_EQ (after.left[0], 0.75f);
    EXPECT_FLOAT_EQ (after.right[0], 0.25f);
}

TEST (Playback, InterpolatesATinyLoopAt48kHzForA44k1HzHost)
{
    Playback player;
    ASSERT_TRUE (loadNow (player, { rampOf (8) }, 48000.0, 44100.0, true));
    EXPECT_DOUBLE_EQ (player.getSpeed(), 48000.0 / 44100.0);

    const int numSamples = 40; // wraps five times
    const auto out = render (player, numSamples);

    for (int n = 0; n < numSamples; ++n)
    {
        // The source holds x[k] = k; between the last sample and the first the
        // interpolation runs from 7 down to 0.
        const double p = std::fmod (n * 48000.0 / 44100.0, 8.0);
        // At n = 7 the position is 7 x 1.0884 = 7.619, between the last sample and the first: 7 x
        // (8 - 7.619) = 2.667.
        const double expected = p < 7.0 ? p : 7.0 * (8.0 - p);

        EXPECT_NEAR (out.left[(size_t) n], expected, 1.0e-4) << "sample " << n;
        EXPECT_EQ (out.left[(size_t) n], out.right[(size_t) n]) << "a mono source plays on both sides";
    }
}

TEST (Playback, SpeedFollowsTheLatestPreparationEvenWhenItComesDuringTheLoad)
{
    struct Case
    {
        double rateAtRequest, rateDuringLoad;
    };

    for (auto c : { Case { 48000.0, 44100.0 }, Case { 44100.0, 48000.0 }, Case { 96000.0, 22050.0 } })
    {
        // The reader signals `reading` when the loader has got as far as the samples and then
        // waits at `gate`. That pins the second prepare to the middle of the load instead of
        // leaving it to chance.
        juce::WaitableEvent gate (true), reading (true);
        Playback player;
        GateOpener opener { gate };

        player.setReader (std::make_unique<ListReader> (std::vector<std::vector<float>> { rampOf (300) }, 48000.0, &gate, &reading));
        player.setLooping (true);
        player.requestLoad();
        player.prepare (c.rateAtRequest);
        ASSERT_EQ (player.getLoaderState(), Playback::LoaderState::running);

        // The loader has the source's rate and is busy reading the samples.
        ASSERT_TRUE (reading.wait (2000));
        player.prepare (c.rateDuringLoad);
        gate.signal();
        ASSERT_TRUE (waitForHandOver (player));

        // In the first case the request was made at 48000 Hz, a speed of 1. The preparation during
        // the load must win: 48000 / 44100 = 1.088.
        EXPECT_DOUBLE_EQ (player.getSpeed(), 48000.0 / c.rateDuringLoad) << c.rateAtRequest << " then " << c.rateDuringLoad;

        player.prepare (88200.0);
        EXPECT_DOUBLE_EQ (player.getSpeed(), 48000.0 / 88200.0) << "a later preparation changes the speed at once";
    }
}

TEST (Playback, HandsTheSourceOverOnlyWhenItIsComplete)
{
    // The audio side renders without pause while the loader fills the buffer;
    // nothing may sound before the take-over, and what sounds first is the source's
    // start, fully loaded.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        Playback player;
        player.setReader (std::make_unique<ListReader> (std::vector<std::vector<float>> { rampOf (4096) }, 48000.0));
        // Looping lets the last sample, 4095, sound too; a source that does not loop stops one
        // sample before its end.
        player.setLooping (true);
        player.requestLoad();
        player.prepare (48000.0);

        std::vector<float> heard;
        // If the load never finishes, the loop ends after two seconds and the size check below
        // fails, instead of the test hanging.
        const auto deadline = juce::Time::getMillisecondCounter() + 2000;

        while (heard.size() < 4096 && juce::Time::getMillisecondCounter() < deadline)
        {
            float left = 0.0f, right = 0.0f;
            // Read before rendering, because the take-over can happen inside renderSample. Only a
            // call that finds the player stopped and leaves it stopped must yield silence; one
            // during which it starts already returns the source's first sample.
            const bool wasPlaying = player.isPlaying();
            player.renderSample (left, right);

            if (! wasPlaying && ! player.isPlaying())
            {
                ASSERT_EQ (left, 0.0f);
            }

            if (player.isPlaying())
                heard.push_back (left);
        }

        ASSERT_EQ (heard.size(), 4096u);

        for (size_t i = 0; i < heard.size(); ++i)
            ASSERT_EQ (heard[i], (float) i);
    }
}

TEST (Playback, ASilentPlayerKeepsItsPlace)
{
    Playback player;
    ASSERT_TRUE (loadNow (player, { rampOf (8) }, 48000.0, 48000.0, true));

    player.setGain (0.0f);
    // Snapping puts the gain on its target at once. Otherwise the first samples would still be on
    // the ramp and the expected values would not hold.
    player.snapRamps();
    const auto silent = render (player, 5);

    EXPECT_EQ (silent.left, std::vector<float> (5, 0.0f));
    EXPECT_EQ (player.getPosition(), 0.0);

    player.setGain (0.5f);
    player.snapRamps();
    const auto resumed = render (player, 3);

    // Samples 0, 1 and 2 at half gain: the source goes on from where it stood, as the five silent
    // samples moved nothing.
    EXPECT_EQ (resumed.left, (std::vector<float> { 0.0f, 0.5f, 1.0f }));
    EXPECT_EQ (player.getPosition(), 3.0);
}

TEST (Playback, ANonLoopingSourceStopsOneSampleBeforeItsEnd)
{
    Playback player;
    ASSERT_TRUE (loadNow (player, { { 1.0f, 2.0f, 3.0f, 4.0f } }, 48000.0, 48000.0, false));

    const auto out = render (player, 6);

    // The value 4 is not played: the last sample has no successor to interpolate towards when
    // there is no loop.
    EXPECT_EQ (out.left, (std::vector<float> { 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_TRUE (player.hasEnded());
}

TEST (Playback, SourcesShorterThanOneStepStayInsideTheirBounds)
{
    // 96 kHz read at 22.05 kHz moves more than four samples per output sample.
    for (const auto& source : { std::vector<float> { 0.75f }, std::vector<float> { 0.25f, 0.5f } })
    {
        // The step is 96000 / 22050 = 4.354. With a length of 2 the first step passes the end
        // twice, 4.354 - 2 x 2 = 0.354, so taking the length off once would leave the position
        // outside the source.
        Playback player;
        ASSERT_TRUE (loadNow (player, { source }, 96000.0, 22050.0, true));

        for (int n = 0; n < 200; ++n)
        {
            float left = 0.0f, right = 0.0f;
            player.renderSample (left, right);

            // Interpolation between samples cannot leave the range of their values, so a result
            // beyond 0.25 to 0.75 would mean a read outside the source. One pair of limits serves
            // both sources.
            ASSERT_GE (left, 0.25f - 1.0e-6f);
            ASSERT_LE (left, 0.75f + 1.0e-6f);
            ASSERT_LT (player.getPosition(), (double) source.size());
        }
    }
}

TEST (Playback, BalanceShapesOnlyThePlayersOwnOutput)
{
    Playback player;
    ASSERT_TRUE (loadNow (player, { std::vector<float> (16, 0.5f), std::vector<float> (16, 0.25f) }, 48000.0, 48000.0, true));

    struct Case
    {
        float pan, left, right;
    };

    // The destination already holds a signal of 1 on both sides.
    for (auto c : { Case { 0.5f, 1.5f, 1.25f }, Case { 0.0f, 1.5f, 1.0f }, Case { 1.0f, 1.0f, 1.25f }, Case { 0.25f, 1.5f, 1.125f } })
    {
        player.setPan (c.pan);
        player.snapRamps();
        const auto out = render (player, 1, 1.0f, 1.0f);

        EXPECT_FLOAT_EQ (out.left[0], c.left) << "pan " << c.pan;
        EXPECT_FLOAT_EQ (out.right[0], c.right) << "pan " << c.pan;
    }
}

TEST (Playback, RandomStartWaitsForTheLoadAndLandsInsideTheSource)
{
    struct Case
    {
        int length;
        double lowest, highest;
    };

    // The latest start is the length less 101: 102 gives 1 and 5000 gives 4899. A source of 100
    // samples has no room for that and starts at 0.
    for (auto c : { Case { 100, 0.0, 0.0 }, Case { 102, 1.0, 1.0 }, Case { 5000, 1.0, 4899.0 } })
    {
        Playback player;
        player.randomizeStart(); // before the load: only marked
        ASSERT_TRUE (loadNow (player, { std::vector<float> ((size_t) c.length, 0.1f) }, 48000.0, 48000.0, true));

        EXPECT_GE (player.getPosition(), c.lowest) << c.length;
        EXPECT_LE (player.getPosition(), c.highest) << c.length;

        std::set<double> starts;

        for (int draw = 0; draw < 50; ++draw)
        {
            player.randomizeStart();
            starts.insert (player.getPosition());
            ASSERT_GE (player.getPosition(), c.lowest);
            ASSERT_LE (player.getPosition(), c.highest);
        }

        if (c.length == 5000)
        {
            // With 50 draws from about 4900 places, repeats are rare, so more than 40 distinct
            // starts is a loose demand.
            EXPECT_GT (starts.size(), 40u) << "the draws spread over the source";
        }
    }
}

TEST (Playback, LoopCrossfadeLengthFollowsTheSourceAndTheRate)
{
    struct Case
    {
        int length;
        double hostRate, ms;
        bool on;
        int crossfadeLength, crossfadeStart;
        float step;
    };

    // The third row asks for 960 samples and gets 1000 / 2 - 2 = 498. In the fourth, 0.01 ms is
    // 0.48 of a sample: the length is raised to 2 but the step keeps 1 / 0.48. In the fifth, 10 ms
    // is 441 host samples, divided by the speed 1.088 gives 405, and the step is the speed over
    // 441. The start is in each case the length less the crossfade.
    const Case cases[] = {
        { 1000, 48000.0, 0.0,   false, 0,   1000, 0.0f },
        { 1000, 48000.0, 10.0,  true,  480, 520,  1.0f / 480.0f },
        { 1000, 48000.0, 20.0,  true,  498, 502,  1.0f / 498.0f },   // capped below half the source
        { 1000, 48000.0, 0.01,  true,  2,   998,  1.0f / 0.48f },    // at least two samples
        { 1000, 44100.0, 10.0,  true,  405, 595,  (float) (48000.0 / 44100.0 / 441.0) }, // shortened by the speed
        { 4,    48000.0, 10.0,  false, 0,   4,    0.0f },            // too short for a crossfade
    };

    for (const auto& c : cases)
    {
        Playback player;
        ASSERT_TRUE (loadNow (player, { std::vector<float> ((size_t) c.length, 0.1f) }, 48000.0, c.hostRate, true));
        // Set after the load, since the result depends on the source's length and on the speed.
        player.setLoopCrossfade (c.ms);

        EXPECT_EQ (player.isCrossfadeOn(), c.on) << c.length << " " << c.ms;

        if (c.on)
        {
            EXPECT_EQ (player.getCrossfadeLength(), c.crossfadeLength) << c.ms;
            EXPECT_EQ (player.getCrossfadeStart(), c.crossfadeStart) << c.ms;
            EXPECT_FLOAT_EQ (player.getCrossfadeStep(), c.step) << c.ms;
        }
        else if (c.ms <= 0.0)
        {
            EXPECT_EQ (player.getCrossfadeLength(), 0);
            EXPECT_EQ (player.getCrossfadeStart(), c.length);
        }
    }
}

TEST (Playback, LoadsFilesByTheirFormatAndSkipsWhatItCannotRead)
{
    const juce::TemporaryFile wav (".wav"), text (".txt"), encoded (".kvw");

    {
        juce::WavAudioFormat format;
        // The writer takes over the raw stream and deletes it, hence the release.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (wav.getFile().createOutputStream().release(),
                                                                                 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> content (2, 500);
        content.clear();
        writer->writeFromAudioSampleBuffer (content, 0, 500);
    }

    ASSERT_TRUE (text.getFile().replaceWithText ("not audio"));
    ASSERT_TRUE (encoded.getFile().replaceWithText ("encoded"));

    struct Case
    {
        juce::File file;
        juce::String key;
        bool loads, keyMissing;
    };

    // The encoded file without a key reports the missing key. With a key that report goes away,
    // but the content still yields no audio, so the load fails like the text file's.
    const Case cases[] = {
        { wav.getFile(),     {},    true,  false },
        { text.getFile(),    {},    false, false },
        { encoded.getFile(), {},    false, true },
        { encoded.getFile(), "key", false, false },
    };

    for (const auto& c : cases)
    {
        Playback player;
        player.setFilePath (c.file.getFullPathName());
        player.setResourceKey (c.key);
        player.requestLoad();
        player.prepare (48000.0);
        // A load that fails is handed over as well, so the wait succeeds in all four cases and the
        // flags tell them apart.
        ASSERT_TRUE (waitForHandOver (player));

        EXPECT_EQ (player.isLoaded(), c.loads) << c.file.getFileName();
        EXPECT_EQ (player.isPlaying(), c.loads) << c.file.getFileName();
        EXPECT_EQ (player.isKeyMissing(), c.keyMissing) << c.file.getFileName();

        if (c.loads)
        {
            EXPECT_EQ (player.getNumChannels(), 2);
            EXPECT_EQ (player.getLengthInSamples(), 500);
            EXPECT_DOUBLE_EQ (player.getSpeed(), 44100.0 / 48000.0);
        }
    }
}

TEST (Playback, UnreadableDataLeavesThePlayerSilent)
{
    // The text opens like a wave file, so the opening letters alone must not be enough to accept
    // it.
    const char garbage[] = "RIFF but nothing that follows makes a wave file";

    Playback player;
    EXPECT_FALSE (player.setSource (garbage, sizeof (garbage)));

    player.requestLoad();
    player.prepare (48000.0);
    // The refused source does not hold up the load: it still runs to its end, just without a
    // result.
    ASSERT_TRUE (waitForHandOver (player));

    EXPECT_FALSE (player.isLoaded());
    EXPECT_EQ (render (player, 8).left, std::vector<float> (8, 0.0f));
}
