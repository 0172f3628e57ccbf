/*
 * Runs the tail work of a convolver on a second thread. The audio thread raises jobPending, resets
 * jobDone and wakes the worker, which does the work, lowers jobPending and signals jobDone. With
 * tailInline set, startBackgroundProcessing does the work itself and waiting returns at once.
 */
#include "Convolver.h"

namespace ostrel
{

Convolver::Convolver()
    : Convolver (ThreadStart::start)
{
}

Convolver::Convolver (ThreadStart threadStart)
    : backgroundThread (std::make_unique<ConvolverBackgroundThread> (*this))
{
    jobDone.signal();

    const bool started = threadStart == ThreadStart::start
                          && backgroundThread->startThread (juce::Thread::Priority::highest);

    // Waiting on a thread that never runs would hang the audio thread for good.
    tailInline = ! started || ! backgroundThread->isThreadRunning();
}

Convolver::~Convolver()
{
    backgroundThread->signalThreadShouldExit();
    backgroundThread->notify();
    backgroundThread->stopThread (1000);
    backgroundThread.reset();
}

void Convolver::startBackgroundProcessing() noexcept
{
    if (tailInline)
    {
        doBackgroundProcessing();
        return;
    }

    // Both come before notify(): set afterwards, they could mark a job already finished as pending
    // and wipe its signal, and the next wait would never return.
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

        // The destructor's notify() also ends the wait, so the exit flag is looked at again before
        // a job is run.
        if (threadShouldExit())
            break;

        owner->doBackgroundProcessing();
        owner->jobPending.store (false, std::memory_order_release);
        owner->jobDone.signal();
    }
}

} // namespace ostrel
