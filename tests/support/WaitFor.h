#pragma once

#include <chrono>
#include <thread>

namespace testsupport
{

/** What a test allows work on other threads (a loader, a worker, a child process, a
    local server) before it gives up: far longer than it takes on a machine whose
    every core is busy, so that only a fault reaches it. */
constexpr std::chrono::milliseconds generousLimit { 30000 };

/** Asks condition until it holds or the limit has passed, with a short pause between
    the questions; returns what it last answered. */
template <typename Condition>
bool waitFor (Condition&& condition, std::chrono::milliseconds limit = generousLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;

    for (;;)
    {
        if (condition())
            return true;

        if (std::chrono::steady_clock::now() >= end)
            return condition();

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

} // namespace testsupport
