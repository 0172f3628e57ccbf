#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <utility>

namespace ostrel
{

/** An owned heap array of samples whose size is set once and then reused.

    setSize() reallocates only when the size changes but always clears, so it
    doubles as a cheap way to silence a buffer. Buffers are not copyable; two
    buffers can trade their arrays without allocating.
*/
template <typename Type>
class Buffer
{
public:
    Buffer() noexcept = default;

    virtual ~Buffer()
    {
        if (size != 0)
            delete[] data;
    }

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    /** Gives the buffer n zeroed entries.
        Throws std::bad_alloc when the array can't be had (or its byte size would overflow);
        the buffer keeps its old array in that case. */
    void setSize (std::size_t n)
    {
        if (n != size)
        {
            if (n > std::numeric_limits<std::size_t>::max() / sizeof (Type))
                throw std::bad_alloc();

            Type* const fresh = n != 0 ? new Type[n] : nullptr;

            if (size != 0)
                delete[] data;

            data = fresh;
            size = n;
        }

        clear();
    }

    /** Fills every entry with zero. */
    void clear() noexcept
    {
        if (size != 0)
            std::fill (data, data + size, Type());
    }

    /** Trades arrays and sizes with another buffer; allocates nothing. */
    void swapWith (Buffer& other) noexcept
    {
        std::swap (data, other.data);
        std::swap (size, other.size);
    }

    Type* getData() noexcept              { return data; }
    const Type* getData() const noexcept  { return data; }
    std::size_t getSize() const noexcept  { return size; }
    bool isEmpty() const noexcept         { return size == 0; }

private:
    Type* data = nullptr;
    std::size_t size = 0;
};

} // namespace ostrel
