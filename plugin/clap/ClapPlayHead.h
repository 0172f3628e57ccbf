#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ClapAbi.h"

/** The processor's play head inside a CLAP process call.

    Holds the host's latest transport record and how far into it the current
    slice of the block starts, so that a block split at its events still reads
    the tempo and position of its own first sample. Audio thread only.
*/
class ClapPlayHead : public juce::AudioPlayHead
{
public:
    void setSampleRate (double newSampleRate) noexcept     { sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0; }

    /** At the start of a block: the block's transport, or null when the host has none. */
    void beginBlock (const clap::EventTransport* transport) noexcept;

    /** A transport event inside the block replaces the record from its sample on. */
    void update (const clap::EventTransport& transport) noexcept;

    /** Moves the reading point on by the samples just rendered. */
    void advance (uint32_t numSamples) noexcept             { offset += numSamples; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    clap::EventTransport transport {};
    bool hasTransport = false;
    uint64_t offset = 0;    // samples since the record was taken
    double sampleRate = 44100.0;
};
