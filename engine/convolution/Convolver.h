#pragma once

#include <atomic>
#include <memory>

#include <juce_core/juce_core.h>

#include "DoubleConvolver.h"

namespace ostrel
{

class ConvolverBackgroundThread;

/** A DoubleConvolver whose long tail stage runs on a thread of its own,
    "ConvolutionBackground", started by init() when the response reaches the tail
    stage; a shorter response (every model's) needs and starts no thread.

    At the end of each tail block the audio thread waits for the previous tail job
    (without a time limit: the output is never taken from a half-finished tail),
    picks up its output and hands over the new block. When the thread can't be
    started, the tail is computed inline instead, as DoubleConvolver does.
    The destructor stops the thread (1000 ms) before the stages are freed.
*/
class Convolver : public DoubleConvolver
{
public:
    Convolver();
    ~Convolver() override;

    /** True when the tail runs on the background thread; false before init(), without a
        tail stage, or when the tail runs inline. */
    bool hasBackgroundThread() const noexcept  { return backgroundThread != nullptr; }

protected:
    enum class ThreadStart
    {
        start,
        refuse    // stands in for a system that won't give us the thread
    };

    explicit Convolver (ThreadStart);

    void startBackgroundProcessing() noexcept override;
    void waitForBackgroundProcessing() noexcept override;
    void tailStageBuilt() override;

private:
    friend class ConvolverBackgroundThread;

    std::unique_ptr<ConvolverBackgroundThread> backgroundThread;
    juce::WaitableEvent jobDone { true };
    std::atomic<bool> jobPending { false };   // lets the audio thread skip the event when the job is done
    ThreadStart threadStart;
    bool tailInline = true;                    // until a thread runs
};

/** The thread that runs a Convolver's tail jobs: it sleeps until woken, runs one job
    and signals its owner's jobDone. */
class ConvolverBackgroundThread : public juce::Thread
{
public:
    explicit ConvolverBackgroundThread (Convolver& ownerToServe);
    ~ConvolverBackgroundThread() override;

    void run() override;

private:
    Convolver* owner;
};

} // namespace ostrel
