/*
 * Keeps the real and imaginary arrays sized, cleared and copied in step, with size as their shared
 * bin count.
 */
#include "SplitComplexBuffer.h"

#include <cstring>

namespace ostrel
{

SplitComplexBuffer::SplitComplexBuffer (std::size_t n)
{
    resize (n);
}

SplitComplexBuffer::~SplitComplexBuffer()
{
    if (size != 0)
    {
        real.setSize (0);
        imag.setSize (0);
        size = 0;
    }
}

void SplitComplexBuffer::resize (std::size_t n)
{
    real.setSize (n);
    imag.setSize (n);
    size = n;
}

void SplitComplexBuffer::setZero() noexcept
{
    if (size != 0)
    {
        real.clear();
        imag.clear();
    }
}

void SplitComplexBuffer::copyFrom (const SplitComplexBuffer& other) noexcept
{
    // memcpy must not get overlapping ranges, hence the self check; the count is this buffer's
    // own, so extra bins in other are ignored.
    if (&other == this || size == 0)
        return;

    std::memcpy (real.getData(), other.real.getData(), size * sizeof (float));
    std::memcpy (imag.getData(), other.imag.getData(), size * sizeof (float));
}

} // namespace ostrel
