#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel::details
{

/** A real-input FFT of a power-of-two size n (at least 2).

    Spectra hold n/2 + 1 bins in natural order: X[k] = sum over j of
    x[j] * e^(-2 pi i jk / n), real parts in re, imaginary parts in im; im[0] and
    im[n/2] are always 0. The forward transform is unscaled and the inverse
    divides by n, so ifft (fft (x)) gives x back up to rounding.

    init() must be called before the first transform and again for every new
    size; the transforms always work at the size of the last init() and never
    allocate.
*/
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    /** Prepares the tables for size n; does nothing when n is the present size.
        Throws std::bad_alloc when the tables can't be had. */
    virtual void init (std::size_t n) = 0;

    /** Forward transform: n samples into n/2 + 1 bins. */
    virtual void fft (const float* data, float* re, float* im) = 0;

    /** Inverse transform: n/2 + 1 bins into n samples. im[0] and im[n/2] are not read. */
    virtual void ifft (float* data, const float* re, const float* im) = 0;

    /** The forward transform of n samples whose second half is zero, as a convolver's
        zero-padded block is: the caller keeps that half zero, and the transform may
        leave it unread. */
    virtual void fftOfPadded (const float* data, float* re, float* im)  { fft (data, re, im); }
};

/** The framework's own real FFT, computed in double precision.

    The n real samples are taken as n/2 complex values, transformed by an
    in-place radix-4 decimation-in-time complex FFT (a first pass of 4, 8 or 16
    points that also does the bit-reversed reordering, then radix-4 passes over
    contiguous runs with per-pass twiddle tables), and split into the real
    spectrum. The inverse packs the spectrum back into n/2 complex values as it
    reads them and runs the same kernel on swapped real and imaginary parts. Where the processor offers AVX2 and FMA the passes use them.
*/
class RealFFT final : public AudioFFTImpl
{
public:
    RealFFT() = default;
    ~RealFFT() override = default;

    void init (std::size_t n) override;
    void fft (const float* data, float* re, float* im) override;
    void ifft (float* data, const float* re, const float* im) override;
    void fftOfPadded (const float* data, float* re, float* im) override;

    std::size_t getSize() const noexcept   { return size; }

private:
    template <bool padded>
    void forward (const float* data, float* re, float* im) noexcept;

    std::size_t size = 0;                 // n
    std::size_t half = 0;                 // m = n/2, the complex transform's length
    int firstRadix = 1;                   // 1, 2, 4, 8 or 16
    std::vector<std::uint32_t> reversal;  // bit-reversed block indices for the first pass
    std::vector<double> twiddles;         // per radix-4 pass, 6L: w1, w2, w3 in runs of four j
    std::vector<double> splitRe, splitIm; // e^(-2 pi i k / n) for k = 0 .. m (k = 0 alone when m is 1)
    std::vector<double> work;             // the kernel's re and im arrays of m, a gap apart
    bool useWideKernel = false;
};

} // namespace ostrel::details
