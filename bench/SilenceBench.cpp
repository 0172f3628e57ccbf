// What a block costs once the input has gone silent, against a block with signal:
// the echo lines' feedback decays towards zero in silence, and without flushing to
// zero it would crawl through subnormal numbers, each of which costs the CPU many
// times a normal one. Both cases run the same busy settings at 48 kHz in blocks of
// 256; the silent case first plays 2 s of signal, then 30 s of silence, and only
// then starts measuring, so the feedback has long decayed. Neither case stops the
// clock inside its loop: stopping and starting it costs about as much as a quiet block,
// so the signal is drawn beforehand and copied in, and the silence is cleared in place.

#include <benchmark/benchmark.h>
#include "engine/QuendalProcessor.h"

namespace
{
    using Index = QuendalParameters::Index;

    constexpr double rate = 48000.0;
    constexpr int block = 256;

    void busy (QuendalProcessor& processor)
    {
        auto set = [&processor] (Index i, float normalised) { processor.parameter (i)->setValueNotifyingHost (normalised); };

        // Long, dark, slowly dying echoes: the feedback paths stay in use the longest.
        set (Index::echoAFeedback, 0.9f);
        set (Index::echoBFeedback, 0.85f);
        set (Index::echoAModulationAmount, 0.3f);
        set (Index::echoACombFilter, 0.5f);
        set (Index::echoBCombFilter, 0.3f);
        set (Index::drive, 0.3f);
        set (Index::mix, 0.5f);
        processor.prepareToPlay (rate, block);
    }

    void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));
    }

    // Long enough that the lines never hear the same noise twice within their memory.
    constexpr int noiseBlocks = (int) (10.0 * rate) / block;

    void blockWithSignal (benchmark::State& state)
    {
        QuendalProcessor processor;
        busy (processor);

        juce::AudioBuffer<float> noise (2, noiseBlocks * block), buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (3);
        fillNoise (noise, random);
        int next = 0;

        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, noise, ch, next * block, block);

            next = (next + 1) % noiseBlocks;
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    void blockInSilence (benchmark::State& state)
    {
        QuendalProcessor processor;
        busy (processor);

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (3);

        for (int i = 0; i < (int) (2.0 * rate) / block; ++i)
        {
            fillNoise (buffer, random);
            processor.processBlock (buffer, midi);
        }

        for (int i = 0; i < (int) (30.0 * rate) / block; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        juce::int64 quiet = 0;

        for (auto _ : state)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            quiet += processor.passedLastBlockQuietly() ? 1 : 0;
        }

        // The share of the measured blocks that went the quiet way.
        state.counters["quiet"] = (double) quiet / (double) state.iterations();
    }
}

BENCHMARK (blockWithSignal)->Unit (benchmark::kMicrosecond)->MinTime (0.5);
BENCHMARK (blockInSilence)->Unit (benchmark::kMicrosecond)->MinTime (0.5);
