#include "ModelThread.h"
#include "QuendalProcessor.h"

ModelThread::ModelThread (QuendalProcessor& ownerToLoadFor)
    : juce::Thread ("ModelThread"),
      owner (&ownerToLoadFor)
{
}

ModelThread::~ModelThread()
{
    stopThread (-1);
}

bool ModelThread::startWorker()
{
    return isThreadRunning() || startThread();
}

bool ModelThread::requestLoad (int model) noexcept
{
    if (! isThreadRunning() || isLoading())
        return false;

    requestedModel.store (model, std::memory_order_relaxed);
    loading.store (true, std::memory_order_release);
    notify();
    return true;
}

void ModelThread::waitUntilIdle() const
{
    // A worker that has stopped leaves nothing to wait for.
    while (isLoading() && isThreadRunning())
        juce::Thread::sleep (1);
}

void ModelThread::run()
{
    while (! threadShouldExit())
    {
        wait (-1);

        if (threadShouldExit())
            break;

        if (! isLoading())
            continue;

        // An engine that ran out of memory stays empty and passes its input; the
        // switch must still see the load end, or it would wait for good.
        try
        {
            owner->loadModelImpulseResponses (requestedModel.load (std::memory_order_relaxed));
        }
        catch (const std::bad_alloc&)
        {
        }

        loading.store (false, std::memory_order_release);
    }

    loading.store (false, std::memory_order_release);
}
