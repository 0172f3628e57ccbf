#pragma once

// The chain's blocks as they were before the chain was made faster, kept unchanged
// (but for their names) as the reference that tests/engine/ChainEqualityTests and
// bench/ChainBench compare the product's chain with. Not part of the product.

#include <atomic>

#include "engine/convolution/Buffer.h"
#include "ReferenceSingleConvolver.h"

namespace reference
{
using namespace ostrel;

/** Convolves one channel with a response of any length, with no latency, in three
    uniformly partitioned stages:

    - the head, partitions of H over response samples [0, T), answers every call;
    - the first tail, partitions of H over [T, 2T), is computed head block by head
      block during tail block b and played during block b + 1;
    - the tail, partitions of T over [2T, L), takes tail block b as a whole once it
      is complete and is played during block b + 2, so it has one whole tail block of
      time to finish. This class runs it at once on the calling thread; ReferenceConvolver
      hands it to a thread of its own.

    Stages that the response doesn't reach are not built. init() is called once on a
    fresh object; a new response means a new convolver.
*/
class ReferenceDoubleConvolver
{
public:
    ReferenceDoubleConvolver() = default;
    virtual ~ReferenceDoubleConvolver() = default;

    ReferenceDoubleConvolver (const ReferenceDoubleConvolver&) = delete;
    ReferenceDoubleConvolver& operator= (const ReferenceDoubleConvolver&) = delete;

    /** Trims the response's silent end (below 1e-6), raises both block sizes to powers of
        two (the tail's at least to the head's) and builds the stages. A response that is
        silent throughout leaves the convolver not ready: process() then writes nothing.
        Returns false only for a negative length or a missing array with samples.
        Throws std::bad_alloc when memory runs out. */
    bool init (int headBlockSize, int tailBlockSize, const float* impulseResponse, int irLength);

    /** Writes numSamples outputs; input and output may be the same array. Not ready,
        it leaves the output as it is. Allocates nothing; denormals are flushed. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** Forgets the signal history of every stage and keeps the response; waits for a
        tail job still under way first. Not while process() runs on another thread. */
    void reset() noexcept;

    /** The tail stage's job: one tail block of input into one tail block of output. */
    void doBackgroundProcessing() noexcept;

    bool isReady() const noexcept           { return ready.load (std::memory_order_acquire); }
    int getIrLength() const noexcept        { return irLength; }
    int getHeadBlockSize() const noexcept   { return headBlockSize; }
    int getTailBlockSize() const noexcept   { return tailBlockSize; }

    bool hasFirstTailStage() const noexcept { return ! tailPrecalculated0.isEmpty(); }
    bool hasTailStage() const noexcept      { return ! tailPrecalculated.isEmpty(); }

protected:
    /** Runs the tail job on tailInput's last complete block; here at once. */
    virtual void startBackgroundProcessing() noexcept;

    /** Returns once the last tail job has finished; here at once. */
    virtual void waitForBackgroundProcessing() noexcept;

private:
    std::atomic<bool> ready { false };
    int irLength = 0;
    int headBlockSize = 0;
    int tailBlockSize = 0;
    int tailInputFill = 0;
    int precalculatedPos = 0;

    ReferenceSingleConvolver headConvolver;
    ReferenceSingleConvolver tailConvolver0;
    ReferenceSingleConvolver tailConvolver;

    Buffer<float> tailOutput0;
    Buffer<float> tailPrecalculated0;
    Buffer<float> tailOutput;
    Buffer<float> tailPrecalculated;
    Buffer<float> tailInput;
    Buffer<float> backgroundProcessingInput;
};

} // namespace reference
