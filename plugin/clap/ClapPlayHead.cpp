/*
 * Answers the processor's position queries from the host's latest transport record plus the
 * samples rendered since it arrived. beginBlock and update store a record and set offset to zero,
 * advance moves offset on after a slice, and getPosition works out the position from both. The
 * record is copied, so the host's pointer is not kept.
 */
#include "ClapPlayHead.h"

void ClapPlayHead::beginBlock (const clap::EventTransport* newTransport) noexcept
{
    // Without a transport the old record stays in memory, but hasTransport hides it from
    // getPosition.
    hasTransport = newTransport != nullptr;

    if (hasTransport)
        transport = *newTransport;

    offset = 0;
}

void ClapPlayHead::update (const clap::EventTransport& newTransport) noexcept
{
    transport = newTransport;
    hasTransport = true;
    offset = 0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    using namespace clap::transportFlag;
    const auto flags = transport.flags;
    const bool playing = (flags & isPlaying) != 0;

    // A stopped transport stays where it is for the whole block.
    const double elapsed = playing ? (double) offset : 0.0;
    // setSampleRate puts 44100 in place of a rate that is not positive, so this cannot divide by
    // zero.
    const double elapsedSeconds = elapsed / sampleRate;

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsRecording ((flags & isRecording) != 0);
    info.setIsLooping ((flags & isLoopActive) != 0);

    // The tempo may glide by a fixed step per sample; the beats covered so far
    // follow the mean tempo over the elapsed samples.
    if ((flags & hasTempo) != 0)
        info.setBpm (transport.tempo + transport.tempoInc * elapsed);

    if ((flags & hasTimeSignature) != 0 && transport.timeSigNumerator > 0 && transport.timeSigDenominator > 0)
        info.setTimeSignature (TimeSignature { (int) transport.timeSigNumerator, (int) transport.timeSigDenominator });

    if ((flags & hasBeatsTimeline) != 0)
    {
        // At 48000 Hz, 24000 samples at a steady 120 bpm are 0.5 s and add one beat. Without a
        // tempo the mean is 0 and the position stays at the record's beat.
        const double meanTempo = (flags & hasTempo) != 0 ? transport.tempo + transport.tempoInc * elapsed * 0.5 : 0.0;
        info.setPpqPosition ((double) transport.songPosBeats / clap::beatTimeFactor + elapsedSeconds * meanTempo / 60.0);
        info.setPpqPositionOfLastBarStart ((double) transport.barStart / clap::beatTimeFactor);
        info.setBarCount ((int64_t) transport.barNumber);

        if ((flags & isLoopActive) != 0)
            info.setLoopPoints (LoopPoints { (double) transport.loopStartBeats / clap::beatTimeFactor,
                                             (double) transport.loopEndBeats / clap::beatTimeFactor });
    }

    if ((flags & hasSecondsTimeline) != 0)
    {
        const double seconds = (double) transport.songPosSeconds / clap::secTimeFactor + elapsedSeconds;
        info.setTimeInSeconds (seconds);
        info.setTimeInSamples ((int64_t) std::llround (seconds * sampleRate));
    }

    return info;
}
