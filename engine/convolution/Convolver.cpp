/*
 * Hands the tail stage's jobs from the audio thread to a worker, or runs them in place when there
 * is none. The audio thread marks a job pending and wakes the worker, which runs it, clears the
 * mark and signals. The worker is kept until the destructor.
 */
#include "Convolver.h"

namespace ostrel
{

Convolver::Convolver()
    : Convolver (ThreadStart::start)
{
}

Convolver::Convolver (ThreadStart howToStart)
    : threadStart (howToStart)
{
    // No job has been handed over yet, so a wait must not block.
    jobDone.signal();
}

Convolver::~Convolver()
{
    if (backgroundThread == nullptr)
        return;

    // The exit flag goes up before the wake-up, so the woken thread leaves its loop instead of
    // running a job.
    backgroundThread->signalThreadShouldExit();
    backgroundThread->notify();
    backgroundThread->stopThread (1000);
    backgroundThread.reset();
}

void Convolver::tailStageBuilt()
{
    if (backgroundThread != nullptr || threadStart == ThreadStart::refuse)
        return;

    auto thread = std::make_unique<ConvolverBackgroundThread> (*this);

    // Waiting on a thread that never runs would hang the audio thread for good: a
    // refused thread leaves the tail inline.
    if (thread->startThread (juce::Thread::Priority::highest) && thread->isThreadRunning())
    {
        backgroundThread = std::move (thread);
        tailInline = false;
    }
}

void Convolver::startBackgroundProcessing() noexcept
{
    if (tailInline)
    {
        doBackgroundProcessing();
        return;
    }

    // The mark and the reset both come before notify(): after it, they could undo a quick job's
    // clearing and signal, and the next wait would never end.
    jobPending.store (true, std::memory_order_relaxed);
    jobDone.reset();
    backgroundThread->notify();
}

void Convolver::waitForBackgroundProcessing() noexcept
{
    // A finished job (the usual case) is taken without touching the event's lock.
    if (! tailInline && jobPending.load (std::memory_order_acquire))
        jobDone.wait (-1);
}

//==============================================================================
ConvolverBackgroundThread::ConvolverBackgroundThread (Convolver& ownerToServe)
    : juce::Thread ("ConvolutionBackground"),
      owner (&ownerToServe)
{
}

ConvolverBackgroundThread::~ConvolverBackgroundThread()
{
    stopThread (1000);
}

void ConvolverBackgroundThread::run()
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

} // namespace ostrel
