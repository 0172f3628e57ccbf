// What loading the first instance of a process costs: a host's scan, an offline
// render or a render server makes one with no other alive and may never open its
// editor. Each iteration builds a processor alone (the one before has gone, and the
// process-wide image store with it) and reports the time and the heap it holds.
// Beside it, the same load followed by what its first editor adds: the artwork's
// decoding, which a processor alone no longer pays for.

#include <benchmark/benchmark.h>
#include "engine/QuendalProcessor.h"
#include "ui/look/SharedData.h"

#include <malloc.h>

namespace
{
    constexpr double bytesPerMiB = 1024.0 * 1024.0;

    /** Bytes the C library's allocator has handed out and not taken back, small and mapped. */
    double heapInUse()
    {
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd);
    }

    void load (benchmark::State& state, bool withArtwork)
    {
        double held = 0.0;
        const auto decodedBefore = SharedData::getDecodeCount();

        for (auto _ : state)
        {
            const auto before = heapInUse();
            auto processor = std::make_unique<QuendalProcessor>();

            if (withArtwork)
                processor->sharedData->requestPictures ({});

            benchmark::DoNotOptimize (processor.get());

            state.PauseTiming();
            held = heapInUse() - before;
            processor.reset();
            state.ResumeTiming();
        }

        state.counters["heldMiB"] = held / bytesPerMiB;
        state.counters["picturesDecoded"] = benchmark::Counter ((double) (SharedData::getDecodeCount() - decodedBefore),
                                                                benchmark::Counter::kAvgIterations);
    }

    void firstInstance (benchmark::State& state)              { load (state, false); }
    void firstInstanceWithItsArtwork (benchmark::State& state) { load (state, true); }
}

BENCHMARK (firstInstance)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (firstInstanceWithItsArtwork)->Unit (benchmark::kMillisecond)->MinTime (2.0);
