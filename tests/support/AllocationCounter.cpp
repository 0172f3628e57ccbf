// The test executable interposes the C library's allocation functions and
// forwards them to glibc's own entry points, counting on armed threads only.

#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

// A sanitizer's runtime owns the allocation functions itself; replacing them
// under it breaks its bookkeeping, so such builds count nothing.
#if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
 #define QUENDAL_ALLOCATIONS_COUNTED 0
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer) || __has_feature (address_sanitizer)
  #define QUENDAL_ALLOCATIONS_COUNTED 0
 #endif
#endif

#ifndef QUENDAL_ALLOCATIONS_COUNTED
 #define QUENDAL_ALLOCATIONS_COUNTED 1
#endif

#if QUENDAL_ALLOCATIONS_COUNTED
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}
#endif

namespace
{
    thread_local int armed = 0;
    thread_local long allocations = 0;

    inline void note() noexcept
    {
        if (armed > 0)
            ++allocations;
    }
}

#if QUENDAL_ALLOCATIONS_COUNTED
extern "C"
{
    void* malloc (size_t size)
    {
        note();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        note();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        note();
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        note();
        void* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }
}
#endif

namespace testsupport
{

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : start (allocations)
{
    ++armed;
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    --armed;
}

bool ScopedAllocationCounter::isCounting() noexcept
{
    return QUENDAL_ALLOCATIONS_COUNTED != 0;
}

long ScopedAllocationCounter::count() const noexcept
{
    return allocations - start;
}

} // namespace testsupport
