// Impulse-response data, read the way the convolution engine reads a response held
// in memory: a format manager with WAV (the default), AIFF and Ogg Vorbis, a reader
// over a memory stream, and the whole file read into a buffer. Whatever the bytes
// claim, the reader must stay inside them.

#include "FuzzSupport.h"

namespace
{
    /** JUCE's WAV reader believes the count of cue points of a "cue " chunk and of
        loops of a "smpl" chunk, reading (and storing) that many whatever the
        chunk's size: a few hundred bytes can keep it busy for minutes. */
    bool declaresMoreThanItHolds (const uint8_t* chunk, size_t chunkSize)
    {
        if (std::memcmp (chunk, "cue ", 4) == 0 && chunkSize >= 4)
            return (juce::uint64) juce::ByteOrder::littleEndianInt (chunk + 8) * 24 > chunkSize - 4;

        if (std::memcmp (chunk, "smpl", 4) == 0 && chunkSize >= 36)
            return (juce::uint64) juce::ByteOrder::littleEndianInt (chunk + 8 + 28) * 24 > chunkSize - 36;

        return false;
    }

    /** Headers that JUCE's WAV reader must never see: the counts above, a chunk
        other than the sample data that claims more bytes than the file holds, and more
        than 64 channels, since it names each channel of an extensible file past
        the mask's speakers as one more discrete channel, counting up through its
        channel-type enum and past its end (undefined behaviour). No response has
        more than two channels; the engine needs the same gate in front of the
        reader for data from outside. */
    bool isRefusedBeforeReading (const uint8_t* data, size_t size)
    {
        if (size < 12 || (std::memcmp (data, "RIFF", 4) != 0 && std::memcmp (data, "RF64", 4) != 0) || std::memcmp (data + 8, "WAVE", 4) != 0)
            return false;

        for (size_t pos = 12; pos + 8 <= size;)
        {
            const auto chunkSize = (size_t) juce::ByteOrder::littleEndianInt (data + pos + 4);

            if (std::memcmp (data + pos, "fmt ", 4) == 0 && pos + 12 <= size
                 && juce::ByteOrder::littleEndianShort (data + pos + 10) > 64)
                return true;

            // Metadata chunks ("bext", "LIST", "cue "...) are read whole into memory of
            // the size they declare: a header claiming gigabytes asks for gigabytes.
            // Only the sample data may run past the end of what was given.
            if (pos + 8 + chunkSize > size)
                return std::memcmp (data + pos, "data", 4) != 0;

            if (declaresMoreThanItHolds (data + pos, chunkSize))
                return true;

            pos += 8 + chunkSize + (chunkSize & 1);
        }

        return false;
    }

    // A response longer than this is refused, as no real one comes near it
    // (ten seconds at 192 kHz).
    constexpr juce::int64 maxSamples = 10 * 192000;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::AudioFormatManager& formats = *[]
    {
        auto* m = new juce::AudioFormatManager();
        m->registerFormat (new juce::WavAudioFormat(), true);
        m->registerFormat (new juce::AiffAudioFormat(), false);
        m->registerFormat (new juce::OggVorbisAudioFormat(), false);
        return m;
    }();

    if (isRefusedBeforeReading (data, size))
        return 0;

    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));

    if (reader == nullptr)
        return 0;

    const auto length = reader->lengthInSamples;
    const auto channels = (int) reader->numChannels;

    if (length <= 0 || length > maxSamples || channels <= 0 || channels > 64)
        return 0;

    juce::AudioBuffer<float> buffer (channels, (int) length);
    buffer.clear();
    reader->read (&buffer, 0, (int) length, 0, true, channels > 1);

    // And once more from the middle, as a seek would.
    const int start = (int) (length / 2);
    juce::AudioBuffer<float> tail (channels, (int) length - start);
    reader->read (&tail, 0, tail.getNumSamples(), start, true, channels > 1);
    return 0;
}
