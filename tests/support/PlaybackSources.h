#pragma once

// Small in-memory sources for the noise player's tests, and the wait for its loader.

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

#include "engine/dsp/Playback.h"
#include "WaitFor.h"

namespace testing_sources
{

/** A reader over float samples held in memory. With a gate, reading waits until the
    gate is signalled (at most five seconds), so a test can hold the loader thread
    in the middle of its load; `entered` is signalled when a read begins. */
class ListReader : public juce::AudioFormatReader
{
public:
    ListReader (std::vector<std::vector<float>> data, double rate,
                juce::WaitableEvent* readGate = nullptr, juce::WaitableEvent* readEntered = nullptr)
        : juce::AudioFormatReader (nullptr, "List"),
          channels (std::move (data)),
          gate (readGate),
          entered (readEntered)
    {
        sampleRate = rate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        numChannels = (unsigned int) channels.size();
        lengthInSamples = channels.empty() ? 0 : (juce::int64) channels[0].size();
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        if (entered != nullptr)
            entered->signal();

        if (gate != nullptr)
            gate->wait (5000);

        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            if (destChannels[ch] == nullptr)
                continue;

            auto* out = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto s = startSampleInFile + i;
                const bool inside = ch < (int) channels.size() && s >= 0 && s < lengthInSamples;
                out[i] = inside ? channels[(size_t) ch][(size_t) s] : 0.0f;
            }
        }

        return true;
    }

private:
    std::vector<std::vector<float>> channels;
    juce::WaitableEvent* gate;
    juce::WaitableEvent* entered;
};

/** Signals a gate when it goes out of scope, so that a failing test never leaves a
    loader thread waiting on it. Declare it after the player. */
struct GateOpener
{
    juce::WaitableEvent& gate;
    ~GateOpener() { gate.signal(); }
};

/** Lets the audio-thread side take a requested load over; false when it never comes. */
inline bool waitForHandOver (ostrel::Playback& player)
{
    return testsupport::waitFor ([&player]
    {
        player.updateLoaderState();
        return player.getLoaderState() == ostrel::Playback::LoaderState::finished;
    });
}

/** Loads the channels through the player's own loader thread and takes them over. */
inline bool loadNow (ostrel::Playback& player, std::vector<std::vector<float>> channels,
                     double fileRate, double hostRate, bool looping)
{
    player.setReader (std::make_unique<ListReader> (std::move (channels), fileRate));
    player.setLooping (looping);
    player.requestLoad();
    player.prepare (hostRate);
    return waitForHandOver (player) && player.isPlaying();
}

} // namespace testing_sources
