/*
 * Holds the embedded hiss recording to its format, level, spectral tilt and seamless loop, then
 * plays it through the player. The signal tests measure samples decoded by JUCE's WAV reader,
 * mostly as RMS values in decibels. The last test loads the same bytes into the player and expects
 * the same level at another sample rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>
#include "QuendalBinaryData.h"

#include "engine/dsp/Playback.h"
#include "support/PlaybackSources.h"

namespace
{

constexpr int numFrames = 121875;

std::unique_ptr<juce::AudioFormatReader> openRecording()
{
    juce::WavAudioFormat format;
    // The stream reads the embedded bytes in place (false means no copy). Passing true below hands
    // it over for deletion even when no reader can be made, so the raw pointer doesn't leak.
    auto* stream = new juce::MemoryInputStream (QuendalBinary::TapeHiss_wav, (size_t) QuendalBinary::TapeHiss_wavSize, false);
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream, true));
}

std::vector<float> readRecording()
{
    auto reader = openRecording();
    // If the file can't be opened the samples stay zero, and the level checks fail on silence
    // instead of crashing.
    std::vector<float> samples ((size_t) numFrames, 0.0f);

    if (reader != nullptr)
    {
        float* channels[] = { samples.data() };
        reader->read (channels, 1, 0, numFrames);
    }

    return samples;
}

double rmsOf (const float* x, size_t n)
{
    // n must be above 0, or the division below gives no number.
    double sum = 0.0;

    for (size_t i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];

    return std::sqrt (sum / (double) n);
}

double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

} // namespace

TEST (NoiseRecording, IsAMono24Bit48kHzFileOfTheExactSize)
{
    // 121875 frames of 3 bytes make 365625; the other 45 bytes are the headers and the pad byte
    // that RIFF adds after an odd-sized chunk.
    EXPECT_EQ (QuendalBinary::TapeHiss_wavSize, 365670);

    const auto reader = openRecording();
    ASSERT_NE (reader, nullptr);

    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, numFrames);
}

TEST (NoiseRecording, IsASteadyQuietHissTiltedTowardTheLows)
{
    const auto x = readRecording();
    const double rms = rmsOf (x.data(), x.size());

    EXPECT_NEAR (decibels (rms), -33.5, 0.5);

    float peak = 0.0f;
    double sum = 0.0;

    for (auto v : x)
    {
        peak = std::max (peak, std::abs (v));
        sum += v;
    }

    EXPECT_NEAR (decibels (peak), -20.0, 2.5);
    EXPECT_LT (std::abs (sum / (double) x.size()), 1.0e-4) << "no offset";

    // Steady: every tenth of the file sits at the level of the whole.
    const size_t part = x.size() / 10;

    // A part is 12187 frames, so the last 5 frames of the file belong to none.
    for (size_t p = 0; p < 10; ++p)
        EXPECT_NEAR (decibels (rmsOf (x.data() + p * part, part)), decibels (rms), 0.5) << "part " << p;

    // White noise has sqrt (2) times its level in its sample-to-sample steps; a
    // spectrum that leans toward the lows has less.
    std::vector<float> steps (x.size() - 1);

    for (size_t i = 0; i + 1 < x.size(); ++i)
        steps[i] = x[i + 1] - x[i];

    EXPECT_LT (rmsOf (steps.data(), steps.size()), 0.8 * rms);
}

TEST (NoiseRecording, LoopsWithoutASeam)
{
    const auto x = readRecording();
    const size_t n = x.size();

    std::vector<float> steps (n - 1), bends (n - 2);

    for (size_t i = 0; i + 1 < n; ++i)
        steps[i] = x[i + 1] - x[i];

    // Second differences show a kink in the slope, which a plain step between neighbours can miss.
    for (size_t i = 0; i + 2 < n; ++i)
        bends[i] = x[i + 2] - 2.0f * x[i + 1] + x[i];

    const double stepRms = rmsOf (steps.data(), steps.size());
    const double bendRms = rmsOf (bends.data(), bends.size());

    // Across the loop point the file must move like it does anywhere else.
    EXPECT_LT (std::abs (x[0] - x[n - 1]), 3.0 * stepRms);
    // The two bends that span the loop point use frames n-2, n-1, 0 and n-1, 0, 1.
    EXPECT_LT (std::abs (x[0] - 2.0f * x[n - 1] + x[n - 2]), 3.0 * bendRms);
    EXPECT_LT (std::abs (x[1] - 2.0f * x[0] + x[n - 1]), 3.0 * bendRms);

    // No fade at either end: the last and first 10 ms sit at the file's level.
    const size_t window = 480;
    const double rms = rmsOf (x.data(), n);
    // The tolerance is wider than for the tenths above because the level of only 480 noise samples
    // scatters more.
    EXPECT_NEAR (decibels (rmsOf (x.data(), window)), decibels (rms), 3.0);
    EXPECT_NEAR (decibels (rmsOf (x.data() + n - window, window)), decibels (rms), 3.0);
}

TEST (NoiseRecording, LoadsAndPlaysThroughTheNoisePlayer)
{
    // The product's set-up: the player's WAV format over the embedded data, looping,
    // from a random start.
    ostrel::Playback player;
    ASSERT_TRUE (player.setSource (QuendalBinary::TapeHiss_wav, (size_t) QuendalBinary::TapeHiss_wavSize));
    player.setFilePath ({});
    player.requestLoad();
    player.setLooping (true);
    player.randomizeStart();
    player.prepare (44100.0);
    // The load has to be handed over before the state below can be checked.
    ASSERT_TRUE (testing_sources::waitForHandOver (player));

    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (player.getLengthInSamples(), numFrames);
    EXPECT_DOUBLE_EQ (player.getSpeed(), 48000.0 / 44100.0);
    EXPECT_GE (player.getPosition(), 1.0);
    EXPECT_LE (player.getPosition(), (double) (numFrames - 101));

    std::vector<float> left (44100, 0.0f), right (44100, 0.0f);
    // One second at 44.1 kHz uses up 48000 recorded frames, so a start beyond frame 73875 also
    // plays across the loop point.
    player.renderAdd (left.data(), right.data(), (int) left.size());

    EXPECT_EQ (left, right);
    EXPECT_NEAR (decibels (rmsOf (left.data(), left.size())), -33.5, 1.0);
}
