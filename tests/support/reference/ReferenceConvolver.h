#pragma once

// The chain's blocks as they were before the chain was made faster, kept unchanged
// (but for their names) as the reference that tests/engine/ChainEqualityTests and
// bench/ChainBench compare the product's chain with. Not part of the product.

#include <atomic>
#include <memory>

#include <juce_core/juce_core.h>

#include "ReferenceDoubleConvolver.h"

namespace reference
{
using namespace ostrel;

class ReferenceConvolverBackgroundThread;

/** A ReferenceDoubleConvolver whose long tail stage runs on a thread of its own,
    "ConvolutionBackground", started by the constructor.

    At the end of each tail block the audio thread waits for the previous tail job
    (without a time limit: the output is never taken from a half-finished tail),
    picks up its output and hands over the new block. When the thread can't be
    started, the tail is computed inline instead, as ReferenceDoubleConvolver does.
    The destructor stops the thread (1000 ms) before the stages are freed.
*/
class ReferenceConvolver : public ReferenceDoubleConvolver
{
public:
    ReferenceConvolver();
    ~ReferenceConvolver() override;

    /** True when the tail runs on the background thread, false when it runs inline. */
    bool hasBackgroundThread() const noexcept  { return ! tailInline; }

protected:
    enum class ThreadStart
    {
        start,
        refuse    // stands in for a system that won't give us the thread
    };

    explicit ReferenceConvolver (ThreadStart);

    void startBackgroundProcessing() noexcept override;
    void waitForBackgroundProcessing() noexcept override;

private:
    friend class ReferenceConvolverBackgroundThread;

    std::unique_ptr<ReferenceConvolverBackgroundThread> backgroundThread;
    juce::WaitableEvent jobDone { true };
    std::atomic<bool> jobPending { false };   // lets the audio thread skip the event when the job is done
    bool tailInline = false;
};

/** The thread that runs a ReferenceConvolver's tail jobs: it sleeps until woken, runs one job
    and signals its owner's jobDone. */
class ReferenceConvolverBackgroundThread : public juce::Thread
{
public:
    explicit ReferenceConvolverBackgroundThread (ReferenceConvolver& ownerToServe);
    ~ReferenceConvolverBackgroundThread() override;

    void run() override;

private:
    ReferenceConvolver* owner;
};

} // namespace reference
