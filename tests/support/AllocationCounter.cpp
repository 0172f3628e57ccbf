// Counts allocations on armed threads only. A normal build interposes the C
// library's allocation functions and forwards them to glibc's own entry points;
// under a sanitizer, whose runtime owns malloc itself, the runtime's allocation
// hook does the counting instead.

#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define QUENDAL_COUNT_THROUGH_SANITIZER 1
 #endif
#endif

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define QUENDAL_COUNT_THROUGH_SANITIZER 1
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

#if QUENDAL_COUNT_THROUGH_SANITIZER

#include <sanitizer/allocator_interface.h>

namespace
{
    void onMalloc (const volatile void*, size_t) { note(); }
    void onFree (const volatile void*) {}

    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
}

#elif defined (_WIN32)

// The Windows C runtime offers no entry points to forward to, so nothing is
// counted there; the tests that need the count say so and skip.

#else

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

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

bool ScopedAllocationCounter::isCounting() noexcept
{
   #if defined (_WIN32) && ! QUENDAL_COUNT_THROUGH_SANITIZER
    return false;
   #else
    return true;
   #endif
}

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : start (allocations)
{
    ++armed;
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    --armed;
}

long ScopedAllocationCounter::count() const noexcept
{
    return allocations - start;
}

} // namespace testsupport
