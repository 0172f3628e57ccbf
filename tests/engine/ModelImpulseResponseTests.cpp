// The embedded impulse responses of the delay-line models: their file layout, the figures
// their shapes are held to, and that the committed files still come out of their generator.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include "QuendalBinaryData.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{
struct ModelResponse
{
    const char* name;
    const char* data;
    int size;
    int frames;
    float peak;
    int energyFrames;
};

std::array<ModelResponse, 4> modelResponses()
{
    return { {
        { "irModel0A", QuendalBinary::irModel0A_wav, QuendalBinary::irModel0A_wavSize, 576, -1.0f, 54 },
        { "irModel0B", QuendalBinary::irModel0B_wav, QuendalBinary::irModel0B_wavSize, 576, -1.0f, 50 },
        { "irModel1", QuendalBinary::irModel1_wav, QuendalBinary::irModel1_wavSize, 2141, -0.3305f, 661 },
        { "irModel2", QuendalBinary::irModel2_wav, QuendalBinary::irModel2_wavSize, 1200, -0.2989f, 99 },
    } };
}

constexpr int headerBytes = 44;
constexpr int peakFrame = 12;

std::uint32_t u32At (const char* data, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*> (data + offset);
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

std::uint16_t u16At (const char* data, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*> (data + offset);
    return (std::uint16_t) (p[0] | (p[1] << 8));
}

std::string tagAt (const char* data, int offset)
{
    return std::string (data + offset, 4);
}

// The samples as the engine sees them: through JUCE's WAV reader.
std::vector<float> readThroughWavReader (const ModelResponse& r)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (r.data, (size_t) r.size, false), true));

    if (reader == nullptr)
    {
        ADD_FAILURE() << r.name << ": the WAV reader refuses the file";
        return {};
    }

    EXPECT_EQ (reader->sampleRate, 48000.0) << r.name;
    EXPECT_EQ (reader->numChannels, 1u) << r.name;
    EXPECT_EQ (reader->bitsPerSample, 32u) << r.name;
    EXPECT_TRUE (reader->usesFloatingPointData) << r.name;
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) r.frames) << r.name;

    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    EXPECT_TRUE (reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false)) << r.name;
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

// Smallest N whose first N frames hold at least 99 % of the energy.
int energyFrames (const std::vector<float>& x)
{
    double total = 0.0;

    for (auto s : x)
        total += (double) s * (double) s;

    double sum = 0.0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        sum += (double) x[i] * (double) x[i];

        if (sum >= 0.99 * total)
            return (int) i + 1;
    }

    return (int) x.size();
}

// A folder that removes itself with everything in it.
struct TemporaryFolder
{
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("quendal-models", "", false))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File folder;
};
} // namespace

TEST (ModelImpulseResponses, FilesAreMonoFloatWavesWithAPlainFormatChunk)
{
    for (const auto& r : modelResponses())
    {
        SCOPED_TRACE (r.name);
        const auto dataBytes = (std::uint32_t) r.frames * 4;

        ASSERT_EQ (r.size, headerBytes + (int) dataBytes);
        EXPECT_EQ (tagAt (r.data, 0), "RIFF");
        EXPECT_EQ (u32At (r.data, 4), (std::uint32_t) r.size - 8);
        EXPECT_EQ (tagAt (r.data, 8), "WAVE");
        EXPECT_EQ (tagAt (r.data, 12), "fmt ");
        EXPECT_EQ (u32At (r.data, 16), 16u);
        EXPECT_EQ (u16At (r.data, 20), 3);        // IEEE float
        EXPECT_EQ (u16At (r.data, 22), 1);        // channels
        EXPECT_EQ (u32At (r.data, 24), 48000u);   // frames per second
        EXPECT_EQ (u32At (r.data, 28), 192000u);  // bytes per second
        EXPECT_EQ (u16At (r.data, 32), 4);        // block align
        EXPECT_EQ (u16At (r.data, 34), 32);       // bits per sample
        EXPECT_EQ (tagAt (r.data, 36), "data");
        EXPECT_EQ (u32At (r.data, 40), dataBytes);
    }
}

TEST (ModelImpulseResponses, ShapesMeetTheirPeakAndEnergyFigures)
{
    for (const auto& r : modelResponses())
    {
        SCOPED_TRACE (r.name);
        const auto x = readThroughWavReader (r);
        ASSERT_EQ ((int) x.size(), r.frames);

        // The reader hands over the stored bits unchanged.
        for (int i = 0; i < r.frames; ++i)
        {
            const auto bits = u32At (r.data, headerBytes + 4 * i);
            float stored;
            std::memcpy (&stored, &bits, sizeof (stored));
            ASSERT_EQ (std::memcmp (&stored, &x[(size_t) i], sizeof (stored)), 0) << "frame " << i;
        }

        for (auto s : x)
            ASSERT_TRUE (std::isfinite (s));

        // The main peak stands alone: every other frame is quieter, and the onset before it
        // stays well below it.
        EXPECT_EQ (x[(size_t) peakFrame], r.peak);

        for (int i = 0; i < r.frames; ++i)
        {
            if (i < peakFrame)
                EXPECT_LT (std::abs (x[(size_t) i]), 0.5f * std::abs (r.peak)) << "frame " << i;
            else if (i != peakFrame)
                EXPECT_LT (std::abs (x[(size_t) i]), std::abs (r.peak)) << "frame " << i;
        }

        EXPECT_EQ (energyFrames (x), r.energyFrames);
    }
}

TEST (ModelImpulseResponses, TheTwoLinesOfModelZeroHearDifferentCoils)
{
    const auto responses = modelResponses();
    const auto a = readThroughWavReader (responses[0]);
    const auto b = readThroughWavReader (responses[1]);
    ASSERT_EQ (a.size(), b.size());

    // Beyond the shared click the coils differ audibly, not by a rounding.
    double energy = 0.0, difference = 0.0;

    for (size_t i = 0; i < a.size(); ++i)
    {
        energy += (double) a[i] * (double) a[i];
        difference += ((double) a[i] - (double) b[i]) * ((double) a[i] - (double) b[i]);
    }

    EXPECT_GT (difference / energy, 0.05);
}

TEST (ModelImpulseResponses, GeneratorReproducesTheEmbeddedFiles)
{
    const TemporaryFolder output;
    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray { QUENDAL_MAKE_MODELS, output.folder.getFullPathName() }));

    // Its few lines of output fit the pipe, so waiting first cannot stall it.
    const auto finished = generator.waitForProcessToFinish (30000);

    if (! finished)
        generator.kill();

    const auto log = generator.readAllProcessOutput();
    ASSERT_TRUE (finished) << log;
    ASSERT_EQ (generator.getExitCode(), 0u) << log;

    for (const auto& r : modelResponses())
    {
        juce::MemoryBlock made;
        ASSERT_TRUE (output.folder.getChildFile (juce::String (r.name) + ".wav").loadFileAsData (made)) << r.name;
        EXPECT_TRUE (made == juce::MemoryBlock (r.data, (size_t) r.size)) << r.name << " differs from its generator's output";
    }
}
