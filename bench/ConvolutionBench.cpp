// The FFT pair and the convolvers, measured beside their peers in one run.
//
// FFT: one forward and one inverse transform of n real samples, ours against FFTW's
// measured double-precision plans. Convolvers: one block of host input per iteration,
// reported as process CPU time per sample, so that work on background threads
// (our ConvolutionBackground thread, zita-convolver's level threads) is counted too.
//
//   ConvolutionBench --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "engine/convolution/AudioFFT.h"
#include "engine/convolution/Convolver.h"
#include "engine/convolution/SingleConvolver.h"

#if QUENDAL_HAVE_FFTW
 #include <fftw3.h>
#endif

#if QUENDAL_HAVE_ZITA
 #include <sched.h>
 #include <zita-convolver.h>
#endif

namespace
{

std::vector<float> noise (std::size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> result (length);

    for (auto& sample : result)
        sample = distribution (generator);

    return result;
}

/** A decaying noise response, like a room's. */
std::vector<float> response (int length)
{
    auto r = noise ((std::size_t) length, 99);

    for (int i = 0; i < length; ++i)
        r[(std::size_t) i] *= (float) std::exp (-6.9 * i / length) * 0.1f;

    r.back() = 0.001f;
    return r;
}

//==============================================================================
void fftPairOurs (benchmark::State& state)
{
    const auto n = (std::size_t) state.range (0);
    ostrel::details::RealFFT fft;
    fft.init (n);
    auto x = noise (n, 1);
    std::vector<float> re (n / 2 + 1), im (n / 2 + 1);

    for (auto _ : state)
    {
        fft.fft (x.data(), re.data(), im.data());
        fft.ifft (x.data(), re.data(), im.data());
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK (fftPairOurs)->Name ("FFTPair/Ours")->RangeMultiplier (2)->Range (64, 8192);

#if QUENDAL_HAVE_FFTW
void fftPairFftw (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    double* const x = fftw_alloc_real ((std::size_t) n);
    fftw_complex* const spectrum = fftw_alloc_complex ((std::size_t) n / 2 + 1);
    const fftw_plan forward = fftw_plan_dft_r2c_1d (n, x, spectrum, FFTW_MEASURE);
    const fftw_plan inverse = fftw_plan_dft_c2r_1d (n, spectrum, x, FFTW_MEASURE);
    const auto input = noise ((std::size_t) n, 1);

    for (int i = 0; i < n; ++i)
        x[i] = input[(std::size_t) i];

    for (auto _ : state)
    {
        fftw_execute (forward);
        fftw_execute (inverse);
        benchmark::DoNotOptimize (x);
        benchmark::ClobberMemory();
    }

    fftw_destroy_plan (forward);
    fftw_destroy_plan (inverse);
    fftw_free (spectrum);
    fftw_free (x);
}

BENCHMARK (fftPairFftw)->Name ("FFTPair/FFTW")->RangeMultiplier (2)->Range (64, 8192);
#endif

//==============================================================================
// Every peer gets the same response and the same host blocks. The two-stage peers
// use the tail partition that our engine uses for these host blocks: 8192.
constexpr int tailPartition = 8192;

struct OursUniform
{
    ostrel::SingleConvolver convolver;

    bool prepare (const std::vector<float>& h, int block)  { return convolver.init (block, h.data(), (int) h.size()); }
    void process (const float* in, float* out, int n)      { convolver.process (in, out, n); }
};

template <typename TwoStage>
struct OursTwoStage
{
    TwoStage convolver;

    bool prepare (const std::vector<float>& h, int block)
    {
        return convolver.init (block, tailPartition, h.data(), (int) h.size()) && convolver.isReady();
    }

    void process (const float* in, float* out, int n)      { convolver.process (in, out, n); }
};

using OursTwoStageInline = OursTwoStage<ostrel::DoubleConvolver>;
using OursTwoStageThreaded = OursTwoStage<ostrel::Convolver>;

template <bool nonUniform>
struct JuceConvolution
{
    std::unique_ptr<juce::dsp::Convolution> convolution;
    std::vector<float> scratch;

    bool prepare (const std::vector<float>& h, int block)
    {
        convolution = nonUniform ? std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { tailPartition })
                                 : std::make_unique<juce::dsp::Convolution>();

        juce::AudioBuffer<float> ir (1, (int) h.size());
        ir.copyFrom (0, 0, h.data(), (int) h.size());
        convolution->loadImpulseResponse (std::move (ir), 48000.0, juce::dsp::Convolution::Stereo::no,
                                          juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        convolution->prepare ({ 48000.0, (juce::uint32) block, 1 });

        // The response is installed by a background thread; wait until it is in use.
        scratch.assign ((std::size_t) block, 0.0f);

        for (int tries = 0; tries < 2000 && convolution->getCurrentIRSize() != (int) h.size(); ++tries)
        {
            process (scratch.data(), scratch.data(), block);
            juce::Thread::sleep (5);
        }

        return convolution->getCurrentIRSize() == (int) h.size();
    }

    void process (const float* in, float* out, int n)
    {
        float* channels[] = { out };
        juce::dsp::AudioBlock<const float> input (&in, 1, (std::size_t) n);
        juce::dsp::AudioBlock<float> output (channels, 1, (std::size_t) n);
        convolution->process (juce::dsp::ProcessContextNonReplacing<float> (input, output));
    }
};

using JuceUniform = JuceConvolution<false>;
using JuceTwoStage = JuceConvolution<true>;

#if QUENDAL_HAVE_ZITA
template <bool nonUniform>
struct ZitaConvolver
{
    std::unique_ptr<Convproc> convolver;

    bool prepare (const std::vector<float>& h, int blockSize)
    {
        convolver = std::make_unique<Convproc>();
        const auto length = (uint32_t) h.size();
        const auto maxPartition = (uint32_t) (nonUniform ? tailPartition : blockSize);

        if (convolver->configure (1, 1, length, (uint32_t) blockSize, (uint32_t) blockSize, maxPartition, 0.0f) != 0)
            return false;

        std::vector<float> copy (h);

        if (convolver->impdata_create (0, 0, 1, copy.data(), 0, (int32_t) length) != 0)
            return false;

        return convolver->start_process (0, SCHED_OTHER) == 0;
    }

    void process (const float* in, float* out, int n)
    {
        std::copy (in, in + n, convolver->inpdata (0));
        convolver->process (true);
        std::copy (convolver->outdata (0), convolver->outdata (0) + n, out);
    }

    ~ZitaConvolver()
    {
        // Its level threads sleep until the next cycle wakes them, so a clean stop would
        // need further cycles; the finished peers are parked until the program ends instead.
        static std::vector<std::unique_ptr<Convproc>> parked;

        if (convolver != nullptr)
            parked.push_back (std::move (convolver));
    }
};

using ZitaUniform = ZitaConvolver<false>;
using ZitaTwoStage = ZitaConvolver<true>;
#endif

template <typename Peer>
void convolve (benchmark::State& state)
{
    const auto h = response ((int) state.range (0));
    const auto block = (int) state.range (1);
    Peer peer;

    if (! peer.prepare (h, block))
    {
        state.SkipWithError ("the peer refused this response or block size");
        return;
    }

    // Cycle through a few seconds of noise so no block repeats too soon.
    const auto input = noise ((std::size_t) block * 512, 2);
    std::vector<float> output ((std::size_t) block);
    std::size_t position = 0;

    for (auto _ : state)
    {
        peer.process (input.data() + position, output.data(), block);
        benchmark::DoNotOptimize (output.data());
        position = (position + (std::size_t) block) % input.size();
    }

    // Seconds of process CPU time per sample (shown with an SI prefix: "61n" is 61 ns).
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * block,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void responsesAndBlocks (benchmark::internal::Benchmark* b)
{
    b->ArgsProduct ({ { 576, 2141, 48000, 480000 }, { 64, 256, 1024 } })
     ->ArgNames ({ "ir", "block" })
     ->MeasureProcessCPUTime()
     ->Unit (benchmark::kMicrosecond);
}

//==============================================================================
/** One channel's convolver as the engine builds it for a prepared block size, called
    with blocks of another size (0: random sizes from 1 to the prepared size), after two
    seconds of such calls so that the head has settled on the host's pattern. The cost
    per sample of a call size should stay near that of a host that prepares for the
    size it calls with (the rows where prepared equals called). */
void hostCalls (benchmark::State& state)
{
    constexpr int modelResponseLength = 2141;  // the longest embedded response at 48 kHz
    constexpr int settleSamples = 96000;
    const auto h = response (modelResponseLength);
    const int prepared = (int) state.range (0);
    const int called = (int) state.range (1);

    ostrel::Convolver convolver;
    convolver.init (prepared, std::max (8192, 2 * prepared), h.data(), (int) h.size());

    const auto input = noise (1 << 18, 3);
    std::vector<float> output ((std::size_t) std::max (prepared, called));
    std::mt19937 generator (5);
    std::uniform_int_distribution<int> randomSize (1, prepared);
    std::size_t position = 0;
    std::int64_t samples = 0;

    auto call = [&]
    {
        const int n = called > 0 ? called : randomSize (generator);

        if (position + (std::size_t) n > input.size())
            position = 0;

        // The processor splits a host block longer than the prepared size.
        for (int done = 0; done < n; done += prepared)
            convolver.process (input.data() + position + done, output.data() + done, std::min (prepared, n - done));

        position += (std::size_t) n;
        return n;
    };

    for (int settled = 0; settled < settleSamples;)
        settled += call();

    for (auto _ : state)
    {
        samples += call();
        benchmark::DoNotOptimize (output.data());
    }

    state.counters["per_sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["head"] = (double) convolver.getActiveHeadBlockSize();
}

BENCHMARK (hostCalls)
    ->Name ("HostCalls")
    ->ArgNames ({ "prepared", "called" })
    ->ArgsProduct ({ { 64, 1024, 4096, 8192 }, { 1, 16, 64, 256, 0 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (hostCalls)
    ->Name ("HostCalls/Matched")
    ->ArgNames ({ "prepared", "called" })
    ->Args ({ 1, 1 })->Args ({ 16, 16 })->Args ({ 256, 256 })->Args ({ 1024, 1024 })->Args ({ 4096, 4096 })->Args ({ 8192, 8192 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (convolve<OursUniform>)->Name ("Convolve/OursUniform")->Apply (responsesAndBlocks);
BENCHMARK (convolve<OursTwoStageInline>)->Name ("Convolve/OursTwoStageInline")->Apply (responsesAndBlocks);
BENCHMARK (convolve<OursTwoStageThreaded>)->Name ("Convolve/OursTwoStageThreaded")->Apply (responsesAndBlocks);
BENCHMARK (convolve<JuceUniform>)->Name ("Convolve/JuceUniform")->Apply (responsesAndBlocks);
BENCHMARK (convolve<JuceTwoStage>)->Name ("Convolve/JuceTwoStage")->Apply (responsesAndBlocks);
#if QUENDAL_HAVE_ZITA
BENCHMARK (convolve<ZitaUniform>)->Name ("Convolve/ZitaUniform")->Apply (responsesAndBlocks);
BENCHMARK (convolve<ZitaTwoStage>)->Name ("Convolve/ZitaTwoStage")->Apply (responsesAndBlocks);
#endif

} // namespace
