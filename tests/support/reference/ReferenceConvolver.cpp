// The reference copy of the chain's blocks: see the header. Not part of the product.

#include "ReferenceConvolver.h"

namespace reference
{
using namespace ostrel;

ReferenceConvolver::ReferenceConvolver()
    : ReferenceConvolver (ThreadStart::start)
{
}

ReferenceConvolver::ReferenceConvolver (ThreadStart threadStart)
    : backgroundThread (std::make_unique<ReferenceConvolverBackgroundThread> (*this))
{
    jobDone.signal();

    const bool started = threadStart == ThreadStart::start
                          && backgroundThread->startThread (juce::Thread::Priority::highest);

    // Waiting on a thread that never runs would hang the audio thread for good.
    tailInline = ! started || ! backgroundThread->isThreadRunning();
}

ReferenceConvolver::~ReferenceConvolver()
{
    backgroundThread->signalThreadShouldExit();
    backgroundThread->notify();
    backgroundThread->stopThread (1000);
    backgroundThread.reset();
}

void ReferenceConvolver::startBackgroundProcessing() noexcept
{
    if (tailInline)
    {
        doBackgroundProcessing();
        return;
    }

    jobPending.store (true, std::memory_order_relaxed);
    jobDone.reset();
    backgroundThread->notify();
}

void ReferenceConvolver::waitForBackgroundProcessing() noexcept
{
    // A finished job (the usual case) is taken without touching the event's lock.
    if (! tailInline && jobPending.load (std::memory_order_acquire))
        jobDone.wait (-1);
}

//==============================================================================
ReferenceConvolverBackgroundThread::ReferenceConvolverBackgroundThread (ReferenceConvolver& ownerToServe)
    : juce::Thread ("ConvolutionBackground"),
      owner (&ownerToServe)
{
}

ReferenceConvolverBackgroundThread::~ReferenceConvolverBackgroundThread()
{
    stopThread (1000);
}

void ReferenceConvolverBackgroundThread::run()
{
    while (! threadShouldExit())
    {
        wait (-1);

        if (threadShouldExit())
            break;

        owner->doBackgroundProcessing();
        owner->jobPending.store (false, std::memory_order_release);
        owner->jobDone.signal();
    }
}

} // namespace reference
