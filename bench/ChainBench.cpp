// The cost of the whole signal chain per host block, as a multiple of real time,
// for each coil mode at three rates and three block sizes; beside it, in the same
// run, a plain stereo feedback delay built on JUCE's DelayLine as the baseline.
//
// chainAgainstReference runs the product's chain and the reference chain (today's
// scalar chain, kept in tests/support/reference) block by block in turn on the same
// input and reports both and their ratio ("speedup"), so that other load on the
// machine affects both alike:
//
//   ChainBench --benchmark_filter=chainAgainstReference --benchmark_repetitions=5 \
//              --benchmark_report_aggregates_only=true
//
// echoLineAgainstReference does the same for one busy echo line alone, the loop
// that takes the largest share of the chain.

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include "engine/QuendalProcessor.h"
#include "support/reference/ReferenceProcessor.h"

#include <chrono>

namespace
{
    using Index = QuendalParameters::Index;

    const std::vector<int64_t> rates { 44100, 48000, 96000 };
    const std::vector<int64_t> blocks { 32, 256, 1024 };

    /** A second and a half of stereo noise that the blocks are taken from in turn, so
        that the input does not repeat with the block length. */
    class NoiseSource
    {
    public:
        NoiseSource()
            : noise (2, length)
        {
            juce::Random random (17);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    noise.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));
        }

        void fill (juce::AudioBuffer<float>& block) noexcept
        {
            const int n = block.getNumSamples();

            if (position + n > length)
                position = 0;

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, noise, ch, position, n);

            position += n;
        }

    private:
        static constexpr int length = 65536;
        juce::AudioBuffer<float> noise;
        int position = 0;
    };

    /** Audio seconds processed per second of processing: "times real time". */
    void reportRealTime (benchmark::State& state, double rate, int block)
    {
        state.counters["xRealTime"] = benchmark::Counter ((double) block / rate, benchmark::Counter::kIsIterationInvariantRate);
    }

    /** Everything in the loop busy: feedback, modulation, comb, drive, Direct. */
    void configure (QuendalProcessor& processor, int coilMode, double rate, int block)
    {
        auto set = [&processor] (Index i, float normalised) { processor.parameter (i)->setValueNotifyingHost (normalised); };

        set (Index::coilMode, (float) coilMode / 9.0f);
        set (Index::echoAFeedback, 0.5f);
        set (Index::echoBFeedback, 0.4f);
        set (Index::echoAModulationAmount, 0.3f);
        set (Index::echoBModulationAmount, 0.2f);
        set (Index::echoACombFilter, 0.5f);
        set (Index::echoBCombFilter, 0.3f);
        set (Index::drive, 0.3f);
        set (Index::direct, 1.0f);
        set (Index::mix, 0.5f);
        processor.prepareToPlay (rate, block);
    }

    void chain (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const int block = (int) state.range (1);

        QuendalProcessor processor;
        configure (processor, (int) state.range (2), rate, block);

        NoiseSource input;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            input.fill (buffer);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealTime (state, rate, block);
    }

    /** Runs ours and theirs block by block in turn on the same noise, and reports both
        and their ratio, so that other load on the machine weighs on both alike. */
    template <typename Ours, typename Theirs>
    void measureAgainstReference (benchmark::State& state, double rate, int block, Ours&& runOurs, Theirs&& runTheirs)
    {
        NoiseSource input;
        juce::AudioBuffer<float> ours (2, block), theirs (2, block);
        using Clock = std::chrono::steady_clock;
        Clock::duration productTime {}, referenceTime {};

        for (auto _ : state)
        {
            input.fill (ours);
            theirs.makeCopyOf (ours, true);

            const auto start = Clock::now();
            runOurs (ours);
            const auto middle = Clock::now();
            runTheirs (theirs);
            const auto end = Clock::now();

            productTime += middle - start;
            referenceTime += end - middle;
            benchmark::DoNotOptimize (ours.getReadPointer (0));
            benchmark::DoNotOptimize (theirs.getReadPointer (0));
        }

        const double audioSeconds = (double) state.iterations() * block / rate;
        const double productSeconds = std::chrono::duration<double> (productTime).count();
        const double referenceSeconds = std::chrono::duration<double> (referenceTime).count();
        state.counters["xRealTime"] = audioSeconds / productSeconds;
        state.counters["referenceXRealTime"] = audioSeconds / referenceSeconds;
        state.counters["speedup"] = referenceSeconds / productSeconds;
    }

    void chainAgainstReference (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const int block = (int) state.range (1);
        const int coilMode = (int) state.range (2);

        QuendalProcessor product;
        ReferenceProcessor reference;
        configure (product, coilMode, rate, block);
        configure (reference, coilMode, rate, block);

        juce::MidiBuffer midi;
        measureAgainstReference (
            state, rate, block,
            [&] (juce::AudioBuffer<float>& buffer) { product.processBlock (buffer, midi); },
            [&] (juce::AudioBuffer<float>& buffer) { reference.processBlock (buffer, midi); });
    }

    /** One echo line against the reference's, busy: feedback, modulation, noise in. */
    template <typename Line>
    void configureLine (Line& line, double rate, int block)
    {
        line.setRandomSeed (5);
        line.setTime (0.4f);
        line.prepare (rate, block);
        line.setEnableTarget (1.0f);
        line.setVolumeTarget (1.0f);
        line.setFeedbackTarget (0.6f);
        line.setModulationDepthTarget (0.002f);
        line.setModulationRate (1.5f);
    }

    void echoLineAgainstReference (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const int block = (int) state.range (1);

        EchoLine line;
        ReferenceEchoLine reference;
        configureLine (line, rate, block);
        configureLine (reference, rate, block);

        const auto run = [] (auto& echoLine)
        {
            return [&echoLine] (juce::AudioBuffer<float>& buffer)
            {
                echoLine.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
            };
        };

        measureAgainstReference (state, rate, block, run (line), run (reference));
    }

    void delayLineBaseline (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const int block = (int) state.range (1);

        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delay ((int) (8.0 * rate));
        delay.prepare ({ rate, (juce::uint32) block, 2 });
        delay.setDelay ((float) (0.25 * rate));

        NoiseSource input;
        juce::AudioBuffer<float> buffer (2, block);
        constexpr float feedback = 0.5f, mix = 0.5f;

        for (auto _ : state)
        {
            input.fill (buffer);

            for (int ch = 0; ch < 2; ++ch)
            {
                auto* x = buffer.getWritePointer (ch);

                for (int i = 0; i < block; ++i)
                {
                    const float echo = delay.popSample (ch);
                    delay.pushSample (ch, x[i] + feedback * echo);
                    x[i] += mix * echo;
                }
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealTime (state, rate, block);
    }
}

BENCHMARK (chain)
    ->ArgNames ({ "rate", "block", "coilMode" })
    ->ArgsProduct ({ rates, blocks, { 0, 1, 2, 3, 4 } })
    ->MinTime (0.2);

BENCHMARK (chainAgainstReference)
    ->ArgNames ({ "rate", "block", "coilMode" })
    ->Args ({ 44100, 64, 0 })->Args ({ 44100, 64, 1 })->Args ({ 44100, 64, 2 })->Args ({ 44100, 64, 3 })->Args ({ 44100, 64, 4 })
    ->Args ({ 48000, 256, 0 })->Args ({ 48000, 256, 1 })->Args ({ 48000, 256, 2 })->Args ({ 48000, 256, 3 })->Args ({ 48000, 256, 4 })
    ->Args ({ 96000, 1024, 0 })->Args ({ 96000, 1024, 1 })->Args ({ 96000, 1024, 2 })->Args ({ 96000, 1024, 3 })->Args ({ 96000, 1024, 4 })
    ->MinTime (0.3);

BENCHMARK (echoLineAgainstReference)
    ->ArgNames ({ "rate", "block" })
    ->Args ({ 48000, 256 })
    ->MinTime (0.3);

BENCHMARK (delayLineBaseline)
    ->ArgNames ({ "rate", "block" })
    ->ArgsProduct ({ rates, blocks })
    ->MinTime (0.2);
