#pragma once

// The chain's blocks as they were before the chain was made faster, kept unchanged
// (but for their names) as the reference that tests/engine/ChainEqualityTests and
// bench/ChainBench compare the product's chain with. Not part of the product.

#include <atomic>
#include <memory>
#include <vector>

#include "engine/convolution/AudioFFT.h"
#include "engine/convolution/Buffer.h"
#include "engine/convolution/SplitComplexBuffer.h"

namespace reference
{
using namespace ostrel;

/** Convolves a stream of samples with a fixed impulse response, uniformly partitioned
    in blocks of B samples, with no latency: every call returns the convolution for
    exactly the samples it was given, whatever their number.

    The response is cut into S = ceil (L / B) partitions whose spectra are computed
    once by init(). The spectra of the last S input blocks are kept in a ring, so a
    block costs S - 1 spectrum products once (when its first sample arrives) plus one
    transform pair of 2B for every call that touches it.

    One thread at a time drives a convolver. init() is called once on a fresh object;
    a new response means a new convolver.
*/
class ReferenceSingleConvolver
{
public:
    ReferenceSingleConvolver();
    virtual ~ReferenceSingleConvolver();

    ReferenceSingleConvolver (const ReferenceSingleConvolver&) = delete;
    ReferenceSingleConvolver& operator= (const ReferenceSingleConvolver&) = delete;

    /** Installs the response: blockSize B (at least 1; the owners pass powers of two)
        and irLength samples (at least 1), used as they are. Returns false and stays
        silent for arguments outside that range. Throws std::bad_alloc when memory
        runs out, leaving the convolver not ready. */
    bool init (int blockSize, const float* impulseResponse, int irLength);

    /** Writes numSamples outputs; input and output may be the same array. Before init()
        or for numSamples < 1 the output is left as it is. Allocates nothing and runs
        with denormals flushed to zero. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** Forgets the signal history and keeps the response. The block boundaries keep
        their place in the stream. Not while process() runs on another thread. */
    void reset() noexcept;

    bool isReady() const noexcept        { return ready.load (std::memory_order_acquire); }
    int getBlockSize() const noexcept    { return blockSize; }
    int getSegmentCount() const noexcept { return segmentCount; }

    /** Samples of the block being filled that have arrived, 0 .. B - 1 between calls. */
    int getInputFill() const noexcept    { return inputFill; }

private:
    std::atomic<bool> ready { false };
    int blockSize = 0;
    int segmentSize = 0;
    int segmentCount = 0;
    std::size_t complexSize = 0;
    int current = 0;
    int inputFill = 0;
    std::vector<std::unique_ptr<SplitComplexBuffer>> segments;
    std::vector<std::unique_ptr<SplitComplexBuffer>> irSegments;
    SplitComplexBuffer preMultiplied;
    SplitComplexBuffer conv;
    Buffer<float> fftBuffer;
    Buffer<float> overlap;
    Buffer<float> inputBuffer;
    std::unique_ptr<details::AudioFFTImpl> fft;
};

} // namespace reference
