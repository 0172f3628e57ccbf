#include "ClapMessagePump.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace juce
{
    // JUCE's own non-blocking dispatch step of its Linux run loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // Enough to empty the queue in one go in practice, few enough that a flood of
    // messages can never hold the host's main thread for long.
    constexpr int maxMessagesPerDispatch = 64;
    constexpr uint32_t timerPeriodMs = 10;
}

/** Tells the pump when JUCE starts or stops waiting on a descriptor. */
struct ClapMessagePump::DescriptorWatch : private juce::LinuxEventLoopInternal::Listener
{
    explicit DescriptorWatch (ClapMessagePump& p) : pump (p)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~DescriptorWatch() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    }

    void fdCallbacksChanged() override
    {
        // The host may only be called on its main thread; a change made elsewhere
        // is picked up by the next dispatch.
        if (juce::MessageManager::existsAndIsCurrentThread())
            pump.synchroniseDescriptors();
        else
            changedElsewhere.store (true);
    }

    ClapMessagePump& pump;
    std::atomic<bool> changedElsewhere { false };
};

ClapMessagePump::ClapMessagePump (const clap::Host& h, const clap::HostPosixFdSupport* f, const clap::HostTimerSupport* t)
    : host (h), fds (f), timers (t)
{
    if (fds != nullptr && fds->registerFd != nullptr && fds->unregisterFd != nullptr)
    {
        watch = std::make_unique<DescriptorWatch> (*this);
        synchroniseDescriptors();
        driven = true;
    }
    else if (timers != nullptr && timers->registerTimer != nullptr && timers->unregisterTimer != nullptr)
    {
        clap::Id id = clap::invalidId;

        if (timers->registerTimer (&host, timerPeriodMs, &id))
        {
            timer = id;
            driven = true;
        }
    }
}

ClapMessagePump::~ClapMessagePump()
{
    watch.reset();

    for (auto fd : registered)
        fds->unregisterFd (&host, fd);

    if (timer != clap::invalidId)
        timers->unregisterTimer (&host, timer);
}

void ClapMessagePump::synchroniseDescriptors()
{
    if (watch == nullptr)
        return;

    watch->changedElsewhere.store (false);

    auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (wanted.begin(), wanted.end());

    for (auto fd : registered)
        if (! std::binary_search (wanted.begin(), wanted.end(), fd))
            fds->unregisterFd (&host, fd);

    std::vector<int> nowRegistered;

    for (auto fd : wanted)
    {
        const bool known = std::find (registered.begin(), registered.end(), fd) != registered.end();

        if (known || fds->registerFd (&host, fd, clap::posixFdFlag::read | clap::posixFdFlag::error))
            nowRegistered.push_back (fd);
    }

    registered = std::move (nowRegistered);
}

void ClapMessagePump::dispatchPending()
{
    // JUCE's run loop is one per module and must not be entered again from inside
    // a message callback that calls back into the host.
    static bool dispatching = false;

    if (dispatching)
        return;

    const juce::ScopedValueSetter<bool> busy (dispatching, true);

    if (watch != nullptr && watch->changedElsewhere.load())
        synchroniseDescriptors();

    for (int i = 0; i < maxMessagesPerDispatch; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

#else

ClapMessagePump::ClapMessagePump (const clap::Host& h, const clap::HostPosixFdSupport* f, const clap::HostTimerSupport* t)
    : host (h), fds (f), timers (t), driven (true)
{
}

ClapMessagePump::~ClapMessagePump() = default;

void ClapMessagePump::synchroniseDescriptors() {}
void ClapMessagePump::dispatchPending() {}

#endif
