#pragma once

// Counts the heap allocations that the calling thread makes while a counter is
// armed. Every allocation path of the C library is counted (operator new and
// JUCE's heap blocks both end there), so a real-time path can be shown to
// allocate nothing.

namespace testsupport
{

class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    /** False where allocations can't be seen (Windows builds): callers skip their check. */
    static bool isCounting() noexcept;

    /** Allocations on this thread since construction. */
    long count() const noexcept;

private:
    long start;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};

} // namespace testsupport
