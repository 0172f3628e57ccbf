#pragma once

#include <juce_events/juce_events.h>

#include "ClapExtensions.h"

/** Runs JUCE's messages on the host's main thread.

    Inside a host there is no JUCE run loop: on Linux the plug-in hands the file
    descriptors that JUCE waits on (its message queue, the X display) to the host
    and dispatches when the host reports one ready, or, with a host that offers
    timers only, looks for ready work on a short timer. Dispatching never blocks.
    On Windows the host's own message loop serves JUCE's window, and this does
    nothing. Main thread only.
*/
class ClapMessagePump
{
public:
    ClapMessagePump (const clap::Host& host,
                     const clap::HostPosixFdSupport* fdSupport,
                     const clap::HostTimerSupport* timerSupport);
    ~ClapMessagePump();

    /** Dispatches what is ready now, a bounded number of messages at a time. */
    void dispatchPending();

    bool ownsTimer (clap::Id timerId) const noexcept  { return timerId != clap::invalidId && timerId == timer; }

    /** True when the host has a way to drive the messages (file descriptors or a timer). */
    bool isDriven() const noexcept                    { return driven; }

private:
    void synchroniseDescriptors();

    const clap::Host& host;
    const clap::HostPosixFdSupport* fds;
    const clap::HostTimerSupport* timers;
    clap::Id timer = clap::invalidId;
    bool driven = false;

   #if JUCE_LINUX || JUCE_BSD
    struct DescriptorWatch;
    std::unique_ptr<DescriptorWatch> watch;
    std::vector<int> registered;
   #endif

    JUCE_DECLARE_NON_COPYABLE (ClapMessagePump)
};
