#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

class QuendalProcessor;

/** Loads a delay-line model's impulse responses off the audio thread.

    A worker that sleeps until the audio thread hands it a model index, runs the
    owner's load for that index once and sleeps again. Handing over a load costs
    the audio thread two atomic stores and a wake-up: no thread is created on it.
    The worker is started by the owner's preparation, never on the audio thread.

    The destructor stops the worker and waits, without a time limit, for a load
    under way to finish, so the engines it fills must outlive this object.
*/
class ModelThread : public juce::Thread
{
public:
    explicit ModelThread (QuendalProcessor& ownerToLoadFor);
    ~ModelThread() override;

    /** Starts the worker unless it runs already; false when the system refuses it. Not on the audio thread. */
    bool startWorker();

    /** Hands one load of the model to the worker; audio thread. False, and nothing
        handed over, when the worker does not run or a load is still under way. */
    bool requestLoad (int model) noexcept;

    /** True from a request until its load has finished. */
    bool isLoading() const noexcept  { return loading.load (std::memory_order_acquire); }

    /** Returns once no load is under way. Blocks; never on the audio thread. */
    void waitUntilIdle() const;

    void run() override;

private:
    QuendalProcessor* owner;
    std::atomic<int> requestedModel { 0 };
    std::atomic<bool> loading { false };

    JUCE_DECLARE_NON_COPYABLE (ModelThread)
};
