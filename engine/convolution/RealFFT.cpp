#include "AudioFFT.h"

#include <cmath>
#include <cstring>

namespace ostrel::details
{

namespace
{

constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double sqrtHalf = 0.70710678118654752440084436210485;

//==============================================================================
// Four doubles handled as one value. With GCC and Clang these are native vectors
// (two SSE2 registers by default, one AVX register inside the wide kernel);
// elsewhere a plain struct that the optimiser may vectorise on its own.
#if defined (__GNUC__) || defined (__clang__)
 #define OSTREL_FFT_INLINE inline __attribute__ ((always_inline))
typedef double Vec __attribute__ ((vector_size (32)));
#else
 #define OSTREL_FFT_INLINE __forceinline
struct Vec
{
    double v[4];
};

OSTREL_FFT_INLINE Vec operator+ (Vec a, Vec b) noexcept { for (int i = 0; i < 4; ++i) a.v[i] += b.v[i]; return a; }
OSTREL_FFT_INLINE Vec operator- (Vec a, Vec b) noexcept { for (int i = 0; i < 4; ++i) a.v[i] -= b.v[i]; return a; }
OSTREL_FFT_INLINE Vec operator* (Vec a, Vec b) noexcept { for (int i = 0; i < 4; ++i) a.v[i] *= b.v[i]; return a; }
#endif

constexpr std::size_t vecLength = 4;

#define OSTREL_LOAD(dest, pointer)  std::memcpy (&(dest), (pointer), sizeof (Vec))
#define OSTREL_STORE(pointer, value) do { const Vec stored = (value); std::memcpy ((pointer), &stored, sizeof (Vec)); } while (false)

/** One radix-4 decimation-in-time pass: joins groups of four transforms of length L,
    lying one after the other, into transforms of length 4L. Because the input was
    put in bit-reversed order, the second and third quarter of each group hold the
    sub-transforms of residues 2 and 1. L is a multiple of four. */
OSTREL_FFT_INLINE void radix4Pass (double* re, double* im, std::size_t m, std::size_t L, const double* tw) noexcept
{
    const double* w1r = tw;
    const double* w1i = tw + L;
    const double* w2r = tw + 2 * L;
    const double* w2i = tw + 3 * L;
    const double* w3r = tw + 4 * L;
    const double* w3i = tw + 5 * L;

    for (std::size_t base = 0; base < m; base += 4 * L)
    {
        double* r0 = re + base;
        double* r1 = r0 + L;
        double* r2 = r1 + L;
        double* r3 = r2 + L;
        double* i0 = im + base;
        double* i1 = i0 + L;
        double* i2 = i1 + L;
        double* i3 = i2 + L;

        for (std::size_t j = 0; j < L; j += vecLength)
        {
            Vec ar, ai, xr, xi, wr, wi;
            OSTREL_LOAD (ar, r0 + j);
            OSTREL_LOAD (ai, i0 + j);

            OSTREL_LOAD (xr, r2 + j);
            OSTREL_LOAD (xi, i2 + j);
            OSTREL_LOAD (wr, w1r + j);
            OSTREL_LOAD (wi, w1i + j);
            const Vec br = xr * wr - xi * wi;
            const Vec bi = xr * wi + xi * wr;

            OSTREL_LOAD (xr, r1 + j);
            OSTREL_LOAD (xi, i1 + j);
            OSTREL_LOAD (wr, w2r + j);
            OSTREL_LOAD (wi, w2i + j);
            const Vec cr = xr * wr - xi * wi;
            const Vec ci = xr * wi + xi * wr;

            OSTREL_LOAD (xr, r3 + j);
            OSTREL_LOAD (xi, i3 + j);
            OSTREL_LOAD (wr, w3r + j);
            OSTREL_LOAD (wi, w3i + j);
            const Vec dr = xr * wr - xi * wi;
            const Vec di = xr * wi + xi * wr;

            const Vec t0r = ar + cr, t0i = ai + ci;
            const Vec t1r = ar - cr, t1i = ai - ci;
            const Vec t2r = br + dr, t2i = bi + di;
            const Vec t3r = br - dr, t3i = bi - di;

            OSTREL_STORE (r0 + j, t0r + t2r);
            OSTREL_STORE (i0 + j, t0i + t2i);
            OSTREL_STORE (r2 + j, t0r - t2r);
            OSTREL_STORE (i2 + j, t0i - t2i);
            OSTREL_STORE (r1 + j, t1r + t3i);
            OSTREL_STORE (i1 + j, t1i - t3r);
            OSTREL_STORE (r3 + j, t1r - t3i);
            OSTREL_STORE (i3 + j, t1i + t3r);
        }
    }
}

OSTREL_FFT_INLINE void radix4Passes (double* re, double* im, std::size_t m, std::size_t firstL, const double* tw) noexcept
{
    for (std::size_t L = firstL; L < m; L *= 4)
    {
        radix4Pass (re, im, m, L, tw);
        tw += 6 * L;
    }
}

void radix4PassesPlain (double* re, double* im, std::size_t m, std::size_t firstL, const double* tw) noexcept
{
    radix4Passes (re, im, m, firstL, tw);
}

#if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
 #define OSTREL_FFT_HAS_WIDE_KERNEL 1

__attribute__ ((target ("avx2,fma")))
void radix4PassesWide (double* re, double* im, std::size_t m, std::size_t firstL, const double* tw) noexcept
{
    radix4Passes (re, im, m, firstL, tw);
}

bool processorHasWideKernel() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}
#else
bool processorHasWideKernel() noexcept  { return false; }
#endif

//==============================================================================
/** Reads the complex value k from n/2 interleaved real samples: (x[2k], x[2k+1]). */
struct InterleavedSource
{
    const float* x;

    double re (std::size_t k) const noexcept  { return (double) x[2 * k]; }
    double im (std::size_t k) const noexcept  { return (double) x[2 * k + 1]; }
};

/** Reads the complex value k from two arrays of doubles. */
struct SplitSource
{
    const double* r;
    const double* i;

    double re (std::size_t k) const noexcept  { return r[k]; }
    double im (std::size_t k) const noexcept  { return i[k]; }
};

/** The first pass: takes the input in bit-reversed order and computes the transforms
    of length `radix` (1, 2, 4 or 8) over input values m/radix apart. */
template <typename Source>
void firstPass (const Source& z, double* re, double* im, std::size_t m, int radix, const std::uint32_t* reversal) noexcept
{
    if (radix == 1)
    {
        re[0] = z.re (0);
        im[0] = z.im (0);
        return;
    }

    if (radix == 2)
    {
        const double ar = z.re (0), ai = z.im (0), br = z.re (1), bi = z.im (1);
        re[0] = ar + br;  im[0] = ai + bi;
        re[1] = ar - br;  im[1] = ai - bi;
        return;
    }

    if (radix == 4)
    {
        const std::size_t q = m / 4;

        for (std::size_t b = 0; b < q; ++b)
        {
            const std::size_t r = reversal[b];
            const double ar = z.re (r),         ai = z.im (r);
            const double br = z.re (r + q),     bi = z.im (r + q);
            const double cr = z.re (r + 2 * q), ci = z.im (r + 2 * q);
            const double dr = z.re (r + 3 * q), di = z.im (r + 3 * q);

            const double t0r = ar + cr, t0i = ai + ci, t1r = ar - cr, t1i = ai - ci;
            const double t2r = br + dr, t2i = bi + di, t3r = br - dr, t3i = bi - di;

            double* const outR = re + 4 * b;
            double* const outI = im + 4 * b;
            outR[0] = t0r + t2r;  outI[0] = t0i + t2i;
            outR[1] = t1r + t3i;  outI[1] = t1i - t3r;
            outR[2] = t0r - t2r;  outI[2] = t0i - t2i;
            outR[3] = t1r - t3i;  outI[3] = t1i + t3r;
        }

        return;
    }

    // radix 8: two length-4 transforms over the even and odd taps, joined with the
    // eighth roots of unity.
    const std::size_t e = m / 8;

    for (std::size_t b = 0; b < e; ++b)
    {
        const std::size_t r = reversal[b];
        double xr[8], xi[8];

        for (int k = 0; k < 8; ++k)
        {
            xr[k] = z.re (r + (std::size_t) k * e);
            xi[k] = z.im (r + (std::size_t) k * e);
        }

        double er[4], ei[4], orr[4], oi[4];

        for (int parity = 0; parity < 2; ++parity)
        {
            const double ar = xr[parity],     ai = xi[parity];
            const double br = xr[parity + 2], bi = xi[parity + 2];
            const double cr = xr[parity + 4], ci = xi[parity + 4];
            const double dr = xr[parity + 6], di = xi[parity + 6];

            const double t0r = ar + cr, t0i = ai + ci, t1r = ar - cr, t1i = ai - ci;
            const double t2r = br + dr, t2i = bi + di, t3r = br - dr, t3i = bi - di;

            double* const outR = parity == 0 ? er : orr;
            double* const outI = parity == 0 ? ei : oi;
            outR[0] = t0r + t2r;  outI[0] = t0i + t2i;
            outR[1] = t1r + t3i;  outI[1] = t1i - t3r;
            outR[2] = t0r - t2r;  outI[2] = t0i - t2i;
            outR[3] = t1r - t3i;  outI[3] = t1i + t3r;
        }

        // odd half times e^(-2 pi i k / 8), k = 0 .. 3
        const double o1r = sqrtHalf * (orr[1] + oi[1]), o1i = sqrtHalf * (oi[1] - orr[1]);
        const double o2r = oi[2],                     o2i = -orr[2];
        const double o3r = sqrtHalf * (oi[3] - orr[3]), o3i = -sqrtHalf * (orr[3] + oi[3]);

        double* const outR = re + 8 * b;
        double* const outI = im + 8 * b;
        outR[0] = er[0] + orr[0];  outI[0] = ei[0] + oi[0];
        outR[4] = er[0] - orr[0];  outI[4] = ei[0] - oi[0];
        outR[1] = er[1] + o1r;     outI[1] = ei[1] + o1i;
        outR[5] = er[1] - o1r;     outI[5] = ei[1] - o1i;
        outR[2] = er[2] + o2r;     outI[2] = ei[2] + o2i;
        outR[6] = er[2] - o2r;     outI[6] = ei[2] - o2i;
        outR[3] = er[3] + o3r;     outI[3] = ei[3] + o3i;
        outR[7] = er[3] - o3r;     outI[7] = ei[3] - o3i;
    }
}

std::uint32_t reverseBits (std::uint32_t value, int bits) noexcept
{
    std::uint32_t result = 0;

    for (int i = 0; i < bits; ++i)
    {
        result = (result << 1) | (value & 1u);
        value >>= 1;
    }

    return result;
}

int log2Of (std::size_t powerOfTwo) noexcept
{
    int bits = 0;

    while (((std::size_t) 1 << bits) < powerOfTwo)
        ++bits;

    return bits;
}

} // namespace

//==============================================================================
void RealFFT::init (std::size_t n)
{
    if (n == size)
        return;

    const std::size_t m = n / 2;
    const int log2m = log2Of (m);
    const int radix = log2m == 0 ? 1 : (log2m == 1 ? 2 : (log2m % 2 == 0 ? 4 : 8));

    std::vector<std::uint32_t> newReversal (m / (std::size_t) radix);
    const int reversalBits = log2Of (newReversal.size());

    for (std::size_t b = 0; b < newReversal.size(); ++b)
        newReversal[b] = reverseBits ((std::uint32_t) b, reversalBits);

    std::vector<double> newTwiddles;

    for (std::size_t L = (std::size_t) radix; L < m; L *= 4)
    {
        const std::size_t offset = newTwiddles.size();
        newTwiddles.resize (offset + 6 * L);
        double* const tw = newTwiddles.data() + offset;

        for (std::size_t j = 0; j < L; ++j)
        {
            for (std::size_t p = 1; p <= 3; ++p)
            {
                const double angle = -twoPi * (double) (p * j) / (double) (4 * L);
                tw[(2 * p - 2) * L + j] = std::cos (angle);
                tw[(2 * p - 1) * L + j] = std::sin (angle);
            }
        }
    }

    std::vector<double> newSplitRe (m / 2 + 1), newSplitIm (m / 2 + 1);

    for (std::size_t k = 0; k <= m / 2; ++k)
    {
        const double angle = -twoPi * (double) k / (double) n;
        newSplitRe[k] = std::cos (angle);
        newSplitIm[k] = std::sin (angle);
    }

    std::vector<double> newWork (4 * m);

    // Nothing above touched the members, so a failed allocation leaves the old size working.
    reversal.swap (newReversal);
    twiddles.swap (newTwiddles);
    splitRe.swap (newSplitRe);
    splitIm.swap (newSplitIm);
    work.swap (newWork);
    firstRadix = radix;
    half = m;
    size = n;
    useWideKernel = processorHasWideKernel();
}

void RealFFT::transformInPlace (double* re, double* im) const noexcept
{
   #if OSTREL_FFT_HAS_WIDE_KERNEL
    if (useWideKernel)
    {
        radix4PassesWide (re, im, half, (std::size_t) firstRadix, twiddles.data());
        return;
    }
   #endif

    radix4PassesPlain (re, im, half, (std::size_t) firstRadix, twiddles.data());
}

void RealFFT::fft (const float* data, float* re, float* im)
{
    if (size == 0)
        return;

    const std::size_t m = half;
    double* const zr = work.data();
    double* const zi = zr + m;

    firstPass (InterleavedSource { data }, zr, zi, m, firstRadix, reversal.data());
    transformInPlace (zr, zi);

    // Z holds the transform of the even samples in its real part and of the odd
    // samples in its imaginary part; untangle them and join with e^(-2 pi i k / n).
    re[0] = (float) (zr[0] + zi[0]);
    im[0] = 0.0f;
    re[m] = (float) (zr[0] - zi[0]);
    im[m] = 0.0f;

    for (std::size_t k = 1; k <= m / 2; ++k)
    {
        const std::size_t mk = m - k;
        const double evenR = 0.5 * (zr[k] + zr[mk]), evenI = 0.5 * (zi[k] - zi[mk]);
        const double oddR = 0.5 * (zi[k] + zi[mk]),  oddI = 0.5 * (zr[mk] - zr[k]);
        const double wr = splitRe[k], wi = splitIm[k];
        const double tr = oddR * wr - oddI * wi;
        const double ti = oddR * wi + oddI * wr;

        re[k] = (float) (evenR + tr);
        im[k] = (float) (evenI + ti);
        re[mk] = (float) (evenR - tr);
        im[mk] = (float) (ti - evenI);
    }
}

void RealFFT::ifft (float* data, const float* re, const float* im)
{
    if (size == 0)
        return;

    const std::size_t m = half;
    double* const zr = work.data();
    double* const zi = zr + m;

    // Staged with real and imaginary parts swapped: the forward kernel then yields the
    // inverse transform, swapped the same way.
    double* const swappedR = zi + m;
    double* const swappedI = swappedR + m;

    const double first = re[0], last = re[m];
    swappedI[0] = first + last;
    swappedR[0] = first - last;

    for (std::size_t k = 1; k <= m / 2; ++k)
    {
        const std::size_t mk = m - k;
        const double ar = re[k], ai = im[k], br = re[mk], bi = im[mk];
        const double sr = ar + br, si = ai - bi;
        const double dr = ar - br, di = ai + bi;
        const double wr = splitRe[k], wi = splitIm[k];
        const double pr = dr * wr + di * wi;
        const double pi = di * wr - dr * wi;

        swappedI[k] = sr - pi;
        swappedR[k] = si + pr;
        swappedI[mk] = sr + pi;
        swappedR[mk] = pr - si;
    }

    firstPass (SplitSource { swappedR, swappedI }, zr, zi, m, firstRadix, reversal.data());
    transformInPlace (zr, zi);

    const double scale = 1.0 / (double) size;

    for (std::size_t j = 0; j < m; ++j)
    {
        data[2 * j] = (float) (zi[j] * scale);
        data[2 * j + 1] = (float) (zr[j] * scale);
    }
}

} // namespace ostrel::details
