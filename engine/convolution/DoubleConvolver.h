#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Buffer.h"
#include "SingleConvolver.h"

namespace ostrel
{

/** Convolves one channel with a response of any length, with no latency, in three
    uniformly partitioned stages:

    - the head, partitions of H over response samples [0, T), answers every call;
    - the first tail, partitions of H over [T, 2T), is computed head block by head
      block during tail block b and played during block b + 1;
    - the tail, partitions of T over [2T, L), takes tail block b as a whole once it
      is complete and is played during block b + 2, so it has one whole tail block of
      time to finish. This class runs it at once on the calling thread; Convolver
      hands it to a thread of its own.

    Stages that the response doesn't reach are not built. init() is called once on a
    fresh object; a new response means a new convolver.

    The head's partition follows the calls the host really makes. A head transforms a
    whole partition at every call, however few samples the call brings, so a host that
    prepares for large blocks and then calls with small ones would pay for the large
    ones at every call. init() therefore builds heads for every power of two from
    smallestHeadBlockSize (or H, when smaller) up to the span they cover (at most T)
    over the same response samples, and starts with H; process() counts,
    for each of them, what the calls of the last stretch of audio would have cost and
    moves to the cheapest when it is clearly cheaper. The move loses nothing: from that
    sample on the new head (silent until then) takes the input, and the old one is fed
    silence until what it still owes has rung out, so their sum is the convolution
    throughout and there is still no latency.
*/
class DoubleConvolver
{
public:
    DoubleConvolver() = default;
    virtual ~DoubleConvolver() = default;

    DoubleConvolver (const DoubleConvolver&) = delete;
    DoubleConvolver& operator= (const DoubleConvolver&) = delete;

    /** Trims the response's silent end (below 1e-6), raises both block sizes to powers of
        two (the tail's at least to the head's) and builds the stages. A response that is
        silent throughout leaves the convolver not ready: process() then writes nothing.
        Returns false only for a negative length or a missing array with samples.
        Throws std::bad_alloc when memory runs out. */
    bool init (int headBlockSize, int tailBlockSize, const float* impulseResponse, int irLength);

    /** Writes numSamples outputs; input and output may be the same array. Not ready,
        it leaves the output as it is. Allocates nothing; denormals are flushed. Silent
        calls after a long enough silence write zeros and leave the stages alone. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** Forgets the signal history of every stage and keeps the response; waits for a
        tail job still under way first. Not while process() runs on another thread. */
    void reset() noexcept;

    /** The tail stage's job: one tail block of input into one tail block of output. */
    void doBackgroundProcessing() noexcept;

    bool isReady() const noexcept           { return ready.load (std::memory_order_acquire); }

    /** True once silence has lasted long enough to leave only zeros in every stage: silent
        calls then write zeros and change nothing. Same thread as process(). */
    bool holdsOnlySilence() const noexcept  { return silentRun >= flushLength; }
    int getIrLength() const noexcept        { return irLength; }
    int getHeadBlockSize() const noexcept   { return headBlockSize; }

    /** The partition of the head that answers the calls now: H, until the host's calls
        have shown that another is cheaper. */
    int getActiveHeadBlockSize() const noexcept  { return heads.empty() ? headBlockSize : heads[(std::size_t) activeHead]->getBlockSize(); }

    /** The smallest head partition tried; below it the per-call overheads dominate. */
    static constexpr int smallestHeadBlockSize = 16;
    int getTailBlockSize() const noexcept   { return tailBlockSize; }

    bool hasFirstTailStage() const noexcept { return ! tailPrecalculated0.isEmpty(); }
    bool hasTailStage() const noexcept      { return ! tailPrecalculated.isEmpty(); }

protected:
    /** Runs the tail job on tailInput's last complete block; here at once. */
    virtual void startBackgroundProcessing() noexcept;

    /** Returns once the last tail job has finished; here at once. */
    virtual void waitForBackgroundProcessing() noexcept;

    /** Called by init() when the response reaches the tail stage, once the stages are
        built and before the convolver is ready; here nothing. */
    virtual void tailStageBuilt() {}

private:
    static constexpr int maxHeads = 24;

    void processHead (const float* input, float* output, int numSamples) noexcept;
    void noteCall (int numSamples) noexcept;
    void chooseHead() noexcept;

    /** After the response's length and this many tail blocks of silent input, every
        stage (the heads, the first tail and the tail, including a tail job that was
        under way and the block played after it) holds only zeros. */
    static constexpr int stagesFlushedAfterTailBlocks = 4;

    std::atomic<bool> ready { false };
    std::int64_t silentRun = 0;
    std::int64_t flushLength = 0;
    int irLength = 0;
    int headBlockSize = 0;
    int tailBlockSize = 0;
    int tailInputFill = 0;
    int precalculatedPos = 0;

    // heads[k] has partitions of H >> k; one answers, and one may be ringing out.
    std::vector<std::unique_ptr<SingleConvolver>> heads;
    int activeHead = 0;
    int ringingHead = -1;
    int ringingLeft = 0;
    int headSpan = 0;
    std::array<std::int64_t, maxHeads> headTransforms {};
    std::int64_t samplesSinceChoice = 0;
    Buffer<float> silence;
    Buffer<float> ringOutput;

    SingleConvolver tailConvolver0;
    SingleConvolver tailConvolver;

    Buffer<float> tailOutput0;
    Buffer<float> tailPrecalculated0;
    Buffer<float> tailOutput;
    Buffer<float> tailPrecalculated;
    Buffer<float> tailInput;
    Buffer<float> backgroundProcessingInput;
};

} // namespace ostrel
