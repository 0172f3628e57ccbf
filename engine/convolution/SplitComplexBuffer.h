#pragma once

#include "Buffer.h"

namespace ostrel
{

/** A spectrum of complex bins kept as two float arrays, real and imaginary parts.

    Both parts always hold getSize() entries. Not copyable; copyFrom() copies
    the contents between two spectra of the same bin count.
*/
class SplitComplexBuffer
{
public:
    SplitComplexBuffer() noexcept = default;

    /** A spectrum of n zeroed bins. Throws std::bad_alloc on failure. */
    explicit SplitComplexBuffer (std::size_t n);

    ~SplitComplexBuffer();

    SplitComplexBuffer (const SplitComplexBuffer&) = delete;
    SplitComplexBuffer& operator= (const SplitComplexBuffer&) = delete;

    /** Gives both parts n bins and clears them, also when n is unchanged.
        Throws std::bad_alloc on failure. */
    void resize (std::size_t n);

    /** Clears both parts. */
    void setZero() noexcept;

    /** Copies the other spectrum's parts over this one's bins; the other must hold
        at least as many bins. Copying a spectrum onto itself does nothing. */
    void copyFrom (const SplitComplexBuffer& other) noexcept;

    std::size_t getSize() const noexcept   { return size; }

    float* re() noexcept                   { return real.getData(); }
    float* im() noexcept                   { return imag.getData(); }
    const float* re() const noexcept       { return real.getData(); }
    const float* im() const noexcept       { return imag.getData(); }

private:
    std::size_t size = 0;
    Buffer<float> real, imag;
};

} // namespace ostrel
