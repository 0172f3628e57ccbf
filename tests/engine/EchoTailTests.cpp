// The tail a host is told, against the echoes the processor really gives after
// an impulse: never shorter than their fall by 60 dB, and endless where the loop
// holds itself up.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include "support/ProcessorHarness.h"
#include "engine/EchoTail.h"
#include "QuendalBinaryData.h"

using namespace testsupport;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    struct TailCase
    {
        const char* what;
        float feedbackA, feedbackB;
        float timeA, timeB;      // normalised
        int coilMode, model;
        float modulationAmount;
        bool enableB;
    };

    /** Puts a case's settings on a processor. */
    void apply (QuendalProcessor& processor, const TailCase& c)
    {
        setNormalised (processor, Index::echoAFeedback, c.feedbackA);
        setNormalised (processor, Index::echoBFeedback, c.feedbackB);
        setNormalised (processor, Index::echoATime, c.timeA);
        setNormalised (processor, Index::echoBTime, c.timeB);
        setCoilMode (processor, c.coilMode);
        setNormalised (processor, Index::model, (float) c.model / 9.0f);
        setNormalised (processor, Index::echoAModulationAmount, c.modulationAmount);
        setNormalised (processor, Index::echoBModulationAmount, c.modulationAmount);
        setSwitch (processor, Index::echoBEnable, c.enableB);
    }

    /** Seconds from the impulse until the output stays 60 dB below its peak. */
    double measuredDecay (const TailCase& c, double seconds)
    {
        QuendalProcessor processor;
        processor.seedModulators (11);
        apply (processor, c);
        processor.prepareToPlay (rate, block);

        juce::AudioBuffer<float> warm (2, 8192);
        warm.clear();
        render (processor, warm, block);

        juce::AudioBuffer<float> signal (2, (int) (seconds * rate));
        signal.clear();
        signal.setSample (0, 0, 0.5f);
        signal.setSample (1, 0, 0.5f);
        render (processor, signal, block);

        const float peak = juce::jmax (signal.getMagnitude (0, 0, signal.getNumSamples()),
                                       signal.getMagnitude (1, 0, signal.getNumSamples()));
        const float floor = peak * 0.001f;
        int last = 0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                if (std::abs (signal.getSample (ch, i)) > floor)
                    last = juce::jmax (last, i);

        return (double) last / rate;
    }

    double reportedTail (const TailCase& c)
    {
        QuendalProcessor processor;
        apply (processor, c);
        return processor.getTailLengthSeconds();
    }
}

TEST (EchoTail, IsNeverShorterThanTheEchoesFallBy60Decibels)
{
    // Default times are 16 and 13 ms; 0.9 is about the longest time, 0.5 s.
    const TailCase cases[] {
        { "defaults: one echo per line",     0.0f, 0.0f, 0.40125f, 0.3820781f, 0, 0, 0.0f, true },
        { "feedback 0.5 in series",          0.5f, 0.0f, 0.40125f, 0.3820781f, 0, 0, 0.0f, true },
        { "feedback 0.85",                   0.85f, 0.0f, 0.40125f, 0.3820781f, 0, 0, 0.0f, true },
        { "feedback 0.9 rings for seconds",  0.9f, 0.0f, 0.40125f, 0.3820781f, 0, 0, 0.0f, true },
        { "a long time side by side",        0.8f, 0.0f, 0.9f, 0.3820781f, 1, 0, 0.0f, true },
        { "both lines side by side",         0.6f, 0.6f, 0.7f, 0.6f, 1, 1, 0.0f, true },
        { "both lines in series",            0.6f, 0.6f, 0.7f, 0.6f, 0, 2, 0.0f, true },
        { "modulated, ping pong",            0.8f, 0.0f, 0.6f, 0.5f, 2, 0, 0.5f, true },
        { "line B off in series",            0.7f, 0.9f, 0.6f, 0.6f, 0, 1, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const double reported = reportedTail (c);
        ASSERT_TRUE (std::isfinite (reported));
        EXPECT_GT (reported, 0.0);
        EXPECT_LE (reported, EchoTail::capSeconds);

        // Rendered a while past the tail: the echoes have fallen 60 dB before it ends.
        EXPECT_LE (measuredDecay (c, reported + 2.0), reported);
    }
}

TEST (EchoTail, IsEndlessWhereTheLoopHoldsItselfUp)
{
    const TailCase ringing { "feedback 0.95", 0.95f, 0.0f, 0.40125f, 0.3820781f, 0, 0, 0.0f, true };
    EXPECT_EQ (reportedTail (ringing), std::numeric_limits<double>::infinity());

    // Still above the floor at the end of 12 s.
    EXPECT_GT (measuredDecay (ringing, 12.0), 11.9);

    // Only the enabled lines count: the same loop on a line that is off.
    TailCase off = ringing;
    off.feedbackA = 0.0f;
    off.feedbackB = 0.95f;
    off.enableB = false;
    off.coilMode = 1;
    EXPECT_TRUE (std::isfinite (reportedTail (off)));
}

TEST (EchoTail, KnowsTheLengthOfEveryModelsEmbeddedResponse)
{
    const std::pair<const char*, int> responses[] {
        { QuendalBinary::irModel0A_wav, QuendalBinary::irModel0A_wavSize },
        { QuendalBinary::irModel1_wav, QuendalBinary::irModel1_wavSize },
        { QuendalBinary::irModel2_wav, QuendalBinary::irModel2_wavSize },
    };

    juce::WavAudioFormat wav;

    for (size_t model = 0; model < std::size (responses); ++model)
    {
        auto stream = std::make_unique<juce::MemoryInputStream> (responses[model].first, (size_t) responses[model].second, false);
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_NEAR (EchoTail::modelSeconds ((int) model), (double) reader->lengthInSamples / reader->sampleRate, 1.0e-9) << model;
    }

    // Line B of the first model has the same length as line A's.
    EXPECT_EQ (QuendalBinary::irModel0B_wavSize, QuendalBinary::irModel0A_wavSize);
    EXPECT_EQ (EchoTail::modelSeconds (3), 0.0);
}
