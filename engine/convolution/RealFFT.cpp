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

// Lane shuffles for the first pass and the real split; without them those parts run
// one value at a time.
#if defined (__clang__) || (defined (__GNUC__) && __GNUC__ >= 12)
 #define OSTREL_FFT_SHUFFLE 1
 #if ! defined (__clang__)
  // The helpers below pass vectors by value but are always inlined: no call ABI is involved.
  #pragma GCC diagnostic ignored "-Wpsabi"
 #endif
typedef float Vec4f __attribute__ ((vector_size (16)));

OSTREL_FFT_INLINE Vec reversed (Vec v) noexcept                { return __builtin_shufflevector (v, v, 3, 2, 1, 0); }
OSTREL_FFT_INLINE Vec widened (Vec4f v) noexcept               { return __builtin_convertvector (v, Vec); }
OSTREL_FFT_INLINE Vec4f narrowed (Vec v) noexcept              { return __builtin_convertvector (v, Vec4f); }
OSTREL_FFT_INLINE Vec splat (double value) noexcept            { return Vec { value, value, value, value }; }

OSTREL_FFT_INLINE void storeFloats (float* destination, Vec4f v) noexcept
{
    std::memcpy (destination, &v, sizeof v);
}

OSTREL_FFT_INLINE Vec4f loadFloats (const float* source) noexcept
{
    Vec4f v;
    std::memcpy (&v, source, sizeof v);
    return v;
}

/** Transposes four vectors seen as the rows of a 4 x 4 matrix. */
OSTREL_FFT_INLINE void transpose (Vec& a, Vec& b, Vec& c, Vec& d) noexcept
{
    const Vec t0 = __builtin_shufflevector (a, b, 0, 4, 2, 6);
    const Vec t1 = __builtin_shufflevector (a, b, 1, 5, 3, 7);
    const Vec t2 = __builtin_shufflevector (c, d, 0, 4, 2, 6);
    const Vec t3 = __builtin_shufflevector (c, d, 1, 5, 3, 7);
    a = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    c = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    d = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
}
#endif

#define OSTREL_LOAD(dest, pointer)  std::memcpy (&(dest), (pointer), sizeof (Vec))
#define OSTREL_STORE(pointer, value) do { const Vec stored = (value); std::memcpy ((pointer), &stored, sizeof (Vec)); } while (false)

/** One radix-4 decimation-in-time pass: joins groups of four transforms of length L,
    lying one after the other, into transforms of length 4L. Because the input was
    put in bit-reversed order, the second and third quarter of each group hold the
    sub-transforms of residues 2 and 1. L is a multiple of four. The results go to
    out (k, re, im) for the four values from k on: back in place, or, in the last pass
    of an inverse, straight out as samples. */
template <typename Out>
OSTREL_FFT_INLINE void radix4Pass (double* re, double* im, std::size_t m, std::size_t L, const double* tw, const Out& out) noexcept
{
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

        // Twiddles come in runs of 24: w1 re, w1 im, w2 re, w2 im, w3 re, w3 im for
        // four neighbouring j, so the pass reads them as one stream.
        const double* w = tw;

        for (std::size_t j = 0; j < L; j += vecLength, w += 6 * vecLength)
        {
            Vec ar, ai, xr, xi, wr, wi;
            OSTREL_LOAD (ar, r0 + j);
            OSTREL_LOAD (ai, i0 + j);

            OSTREL_LOAD (xr, r2 + j);
            OSTREL_LOAD (xi, i2 + j);
            OSTREL_LOAD (wr, w);
            OSTREL_LOAD (wi, w + 4);
            const Vec br = xr * wr - xi * wi;
            const Vec bi = xr * wi + xi * wr;

            OSTREL_LOAD (xr, r1 + j);
            OSTREL_LOAD (xi, i1 + j);
            OSTREL_LOAD (wr, w + 8);
            OSTREL_LOAD (wi, w + 12);
            const Vec cr = xr * wr - xi * wi;
            const Vec ci = xr * wi + xi * wr;

            OSTREL_LOAD (xr, r3 + j);
            OSTREL_LOAD (xi, i3 + j);
            OSTREL_LOAD (wr, w + 16);
            OSTREL_LOAD (wi, w + 20);
            const Vec dr = xr * wr - xi * wi;
            const Vec di = xr * wi + xi * wr;

            const Vec t0r = ar + cr, t0i = ai + ci;
            const Vec t1r = ar - cr, t1i = ai - ci;
            const Vec t2r = br + dr, t2i = bi + di;
            const Vec t3r = br - dr, t3i = bi - di;

            out (base + j, t0r + t2r, t0i + t2i);
            out (base + 2 * L + j, t0r - t2r, t0i - t2i);
            out (base + L + j, t1r + t3i, t1i - t3r);
            out (base + 3 * L + j, t1r - t3i, t1i + t3r);
        }
    }
}

/** A pass's results back into the work arrays. */
struct InPlace
{
    double* re;
    double* im;

    OSTREL_FFT_INLINE void operator() (std::size_t k, Vec r, Vec i) const noexcept
    {
        OSTREL_STORE (re + k, r);
        OSTREL_STORE (im + k, i);
    }
};

/** Doubles left between the work arrays: arrays a power of two apart would compete for
    the same cache sets. */
constexpr std::size_t arrayGap = 24;

/** Values whose early passes run together while they stay in the first-level cache. */
constexpr std::size_t cacheBlock = 2048;

/** Every radix-4 pass from length firstL on, the last one's results through `last`.
    Returns false when there was no pass, so that `last` was never called. */
template <typename Last>
OSTREL_FFT_INLINE bool radix4Passes (double* re, double* im, std::size_t m, std::size_t firstL, const double* tw, const Last& last) noexcept
{
    const InPlace inPlace { re, im };

    std::size_t L = firstL;

    if (m > cacheBlock)
    {
        // Depth first: every pass that stays inside one block of cacheBlock values, block
        // by block; the later passes then span the whole array.
        const double* blockTw = tw;

        for (std::size_t base = 0; base < m; base += cacheBlock)
        {
            blockTw = tw;

            for (L = firstL; 4 * L <= cacheBlock; L *= 4)
            {
                radix4Pass (re + base, im + base, cacheBlock, L, blockTw, InPlace { re + base, im + base });
                blockTw += 6 * L;
            }
        }

        tw = blockTw;
    }

    if (L >= m)
        return false;

    for (; 4 * L < m; L *= 4)
    {
        radix4Pass (re, im, m, L, tw, inPlace);
        tw += 6 * L;
    }

    radix4Pass (re, im, m, L, tw, last);
    return true;
}

//==============================================================================
/** Reads the complex value k from n/2 interleaved real samples: (x[2k], x[2k+1]). */
struct InterleavedSource
{
    const float* x;

    double re (std::size_t k) const noexcept  { return (double) x[2 * k]; }
    double im (std::size_t k) const noexcept  { return (double) x[2 * k + 1]; }

   #if OSTREL_FFT_SHUFFLE
    /** Values k .. k + 3. */
    OSTREL_FFT_INLINE void load (std::size_t k, Vec& r, Vec& i) const noexcept
    {
        const Vec4f a = loadFloats (x + 2 * k), b = loadFloats (x + 2 * k + 4);
        r = widened (__builtin_shufflevector (a, b, 0, 2, 4, 6));
        i = widened (__builtin_shufflevector (a, b, 1, 3, 5, 7));
    }
   #endif
};

/** Reads value k of the inverse's half-length input, computed from the spectrum on
    the fly: Z[k] = (X[k] + conj X[m-k]) + i (X[k] - conj X[m-k]) conj (e^(-2 pi i k / n)),
    which packs the spectra of the even and odd samples (each times 2) into one. It is
    handed out with real and imaginary parts swapped, which turns the forward kernel
    into the inverse. im[0] and im[m] count as 0. */
struct SpectrumSource
{
    const float* xr;
    const float* xi;
    const double* wr;
    const double* wi;
    std::size_t m;

    OSTREL_FFT_INLINE void value (std::size_t k, double& swappedR, double& swappedI) const noexcept
    {
        const std::size_t mk = m - k;
        const double ar = xr[k], ai = k == 0 ? 0.0 : (double) xi[k];
        const double br = xr[mk], bi = k == 0 ? 0.0 : (double) xi[mk];
        const double sr = ar + br, si = ai - bi;
        const double dr = ar - br, di = ai + bi;
        const double pr = dr * wr[k] + di * wi[k];
        const double pim = di * wr[k] - dr * wi[k];
        swappedR = si + pr;
        swappedI = sr - pim;
    }

    double re (std::size_t k) const noexcept  { double r, i; value (k, r, i); return r; }
    double im (std::size_t k) const noexcept  { double r, i; value (k, r, i); return i; }

   #if OSTREL_FFT_SHUFFLE
    /** Values k .. k + 3; their mirrors m - k - 3 .. m - k are read backwards. */
    OSTREL_FFT_INLINE void load (std::size_t k, Vec& swappedR, Vec& swappedI) const noexcept
    {
        const std::size_t mk = m - k - 3;
        const Vec ar = widened (loadFloats (xr + k));
        Vec ai = widened (loadFloats (xi + k));
        const Vec br = reversed (widened (loadFloats (xr + mk)));
        Vec bi = reversed (widened (loadFloats (xi + mk)));

        if (k == 0)
        {
            ai[0] = 0.0;
            bi[0] = 0.0;
        }

        Vec twr, twi;
        OSTREL_LOAD (twr, wr + k);
        OSTREL_LOAD (twi, wi + k);

        const Vec sr = ar + br, si = ai - bi;
        const Vec dr = ar - br, di = ai + bi;
        const Vec pr = dr * twr + di * twi;
        const Vec pim = di * twr - dr * twi;
        swappedR = si + pr;
        swappedI = sr - pim;
    }
   #endif
};

#if OSTREL_FFT_SHUFFLE
/** e^(-2 pi i k / 16) for k = 0 .. 9. */
constexpr double sixteenthRootsRe[] = { 1.0, 0.92387953251128675613, sqrtHalf, 0.38268343236508977173, 0.0,
                                        -0.38268343236508977173, -sqrtHalf, -0.92387953251128675613, -1.0,
                                        -0.92387953251128675613 };
constexpr double sixteenthRootsIm[] = { 0.0, -0.38268343236508977173, -sqrtHalf, -0.92387953251128675613, -1.0,
                                        -0.92387953251128675613, -sqrtHalf, -0.38268343236508977173, 0.0,
                                        0.38268343236508977173 };

/** A length-4 transform of (a, b, c, d), value by value across the lanes. */
OSTREL_FFT_INLINE void dft4 (Vec ar, Vec ai, Vec br, Vec bi, Vec cr, Vec ci, Vec dr, Vec di, Vec* outR, Vec* outI) noexcept
{
    const Vec t0r = ar + cr, t0i = ai + ci, t1r = ar - cr, t1i = ai - ci;
    const Vec t2r = br + dr, t2i = bi + di, t3r = br - dr, t3i = bi - di;
    outR[0] = t0r + t2r;  outI[0] = t0i + t2i;
    outR[1] = t1r + t3i;  outI[1] = t1i - t3r;
    outR[2] = t0r - t2r;  outI[2] = t0i - t2i;
    outR[3] = t1r - t3i;  outI[3] = t1i + t3r;
}

/** dft4 of (a, b, 0, 0): the taps that a zero-padded input leaves empty are not read. */
OSTREL_FFT_INLINE void dft4OfTwo (Vec ar, Vec ai, Vec br, Vec bi, Vec* outR, Vec* outI) noexcept
{
    outR[0] = ar + br;  outI[0] = ai + bi;
    outR[1] = ar + bi;  outI[1] = ai - br;
    outR[2] = ar - br;  outI[2] = ai - bi;
    outR[3] = ar - bi;  outI[3] = ai + br;
}

/** The first pass four groups at a time. The input is read in natural order, four
    neighbouring values per load; group r's results belong to block reversal[r], so
    the lanes are transposed back into blocks before they are stored. Needs m/radix >= 4.
    When padded, the input's second half (the taps from radix / 2 on) is known to be
    zero and is neither read nor added. */
template <int radix, bool padded, typename Source>
OSTREL_FFT_INLINE void firstPassWide (const Source& z, double* re, double* im, std::size_t m, const std::uint32_t* reversal) noexcept
{
    constexpr auto points = (std::size_t) radix;
    constexpr int read = padded ? radix / 2 : radix;
    const std::size_t groups = m / points;

    for (std::size_t r = 0; r < groups; r += 4)
    {
        Vec xr[points], xi[points];

        for (int k = 0; k < read; ++k)
            z.load (r + (std::size_t) k * groups, xr[k], xi[k]);

        Vec outR[points], outI[points];

        if constexpr (radix == 4)
        {
            if constexpr (padded)
                dft4OfTwo (xr[0], xi[0], xr[1], xi[1], outR, outI);
            else
                dft4 (xr[0], xi[0], xr[1], xi[1], xr[2], xi[2], xr[3], xi[3], outR, outI);
        }
        else if constexpr (radix == 16)
        {
            // Four length-4 transforms over the taps c, c + 4, c + 8, c + 12, a twiddle of
            // e^(-2 pi i cq / 16), and four length-4 transforms across: output q + 4p.
            Vec yr[4][4], yi[4][4];

            for (int c = 0; c < 4; ++c)
            {
                if constexpr (padded)
                    dft4OfTwo (xr[c], xi[c], xr[c + 4], xi[c + 4], yr[c], yi[c]);
                else
                    dft4 (xr[c], xi[c], xr[c + 4], xi[c + 4], xr[c + 8], xi[c + 8], xr[c + 12], xi[c + 12], yr[c], yi[c]);
            }

            for (int c = 1; c < 4; ++c)
            {
                for (int q = 1; q < 4; ++q)
                {
                    const Vec wr = splat (sixteenthRootsRe[c * q]), wi = splat (sixteenthRootsIm[c * q]);
                    const Vec tr = yr[c][q] * wr - yi[c][q] * wi;
                    yi[c][q] = yr[c][q] * wi + yi[c][q] * wr;
                    yr[c][q] = tr;
                }
            }

            for (int q = 0; q < 4; ++q)
            {
                Vec pr[4], pi[4];
                dft4 (yr[0][q], yi[0][q], yr[1][q], yi[1][q], yr[2][q], yi[2][q], yr[3][q], yi[3][q], pr, pi);

                for (int p = 0; p < 4; ++p)
                {
                    outR[q + 4 * p] = pr[p];
                    outI[q + 4 * p] = pi[p];
                }
            }
        }
        else
        {
            Vec er[4], ei[4], orr[4], oi[4];

            if constexpr (padded)
            {
                dft4OfTwo (xr[0], xi[0], xr[2], xi[2], er, ei);
                dft4OfTwo (xr[1], xi[1], xr[3], xi[3], orr, oi);
            }
            else
            {
                dft4 (xr[0], xi[0], xr[2], xi[2], xr[4], xi[4], xr[6], xi[6], er, ei);
                dft4 (xr[1], xi[1], xr[3], xi[3], xr[5], xi[5], xr[7], xi[7], orr, oi);
            }

            const Vec s = splat (sqrtHalf);
            const Vec o1r = s * (orr[1] + oi[1]), o1i = s * (oi[1] - orr[1]);
            const Vec o2r = oi[2],                o2i = splat (0.0) - orr[2];
            const Vec o3r = s * (oi[3] - orr[3]), o3i = splat (0.0) - s * (orr[3] + oi[3]);

            outR[0] = er[0] + orr[0];  outI[0] = ei[0] + oi[0];
            outR[4] = er[0] - orr[0];  outI[4] = ei[0] - oi[0];
            outR[1] = er[1] + o1r;     outI[1] = ei[1] + o1i;
            outR[5] = er[1] - o1r;     outI[5] = ei[1] - o1i;
            outR[2] = er[2] + o2r;     outI[2] = ei[2] + o2i;
            outR[6] = er[2] - o2r;     outI[6] = ei[2] - o2i;
            outR[3] = er[3] + o3r;     outI[3] = ei[3] + o3i;
            outR[7] = er[3] - o3r;     outI[7] = ei[3] - o3i;
        }

        for (int half = 0; half < radix; half += 4)
        {
            transpose (outR[half], outR[half + 1], outR[half + 2], outR[half + 3]);
            transpose (outI[half], outI[half + 1], outI[half + 2], outI[half + 3]);
        }

        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            const std::size_t block = (std::size_t) radix * reversal[r + lane];

            for (int half = 0; half < radix; half += 4)
            {
                OSTREL_STORE (re + block + (std::size_t) half, outR[half + (int) lane]);
                OSTREL_STORE (im + block + (std::size_t) half, outI[half + (int) lane]);
            }
        }
    }
}
#endif

/** The first pass: takes the input in bit-reversed order and computes the transforms
    of length `radix` (1, 2, 4 or 8) over input values m/radix apart. A padded input
    (second half zero) skips its empty taps where the pass runs four groups at a time;
    elsewhere it reads the zeros. */
template <bool padded = false, typename Source>
OSTREL_FFT_INLINE void firstPass (const Source& z, double* re, double* im, std::size_t m, int radix, const std::uint32_t* reversal) noexcept
{
   #if OSTREL_FFT_SHUFFLE
    if (radix >= 4 && m / (std::size_t) radix >= 4)
    {
        if (radix == 4)
            return firstPassWide<4, padded> (z, re, im, m, reversal);

        if (radix == 8)
            return firstPassWide<8, padded> (z, re, im, m, reversal);

        return firstPassWide<16, padded> (z, re, im, m, reversal);
    }
   #endif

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

/** Everything a transform reads, gathered so that one kernel can be compiled twice. */
struct Plan
{
    std::size_t n, m;
    int radix;
    const std::uint32_t* reversal;
    const double* twiddles;
    const double* splitRe;
    const double* splitIm;
    double* work;
};

template <bool padded>
OSTREL_FFT_INLINE void forwardTransform (const Plan& p, const float* data, float* re, float* im) noexcept
{
    const std::size_t m = p.m;
    double* const zr = p.work;
    double* const zi = zr + m + arrayGap;

    firstPass<padded> (InterleavedSource { data }, zr, zi, m, p.radix, p.reversal);
    radix4Passes (zr, zi, m, (std::size_t) p.radix, p.twiddles, InPlace { zr, zi });

    // Z holds the transform of the even samples in its real part and of the odd
    // samples in its imaginary part; untangle them and join with e^(-2 pi i k / n).
    re[0] = (float) (zr[0] + zi[0]);
    im[0] = 0.0f;
    re[m] = (float) (zr[0] - zi[0]);
    im[m] = 0.0f;

    std::size_t k = 1;

   #if OSTREL_FFT_SHUFFLE
    // Four bins k .. k + 3 and their mirrors m - k - 3 .. m - k, read and written backwards.
    for (; k + 3 <= m / 2; k += 4)
    {
        const std::size_t mk = m - k - 3;
        Vec zrk, zik, zrm, zim, wr, wi;
        OSTREL_LOAD (zrk, zr + k);
        OSTREL_LOAD (zik, zi + k);
        OSTREL_LOAD (zrm, zr + mk);
        OSTREL_LOAD (zim, zi + mk);
        OSTREL_LOAD (wr, p.splitRe + k);
        OSTREL_LOAD (wi, p.splitIm + k);
        zrm = reversed (zrm);
        zim = reversed (zim);

        const Vec half = splat (0.5);
        const Vec evenR = half * (zrk + zrm), evenI = half * (zik - zim);
        const Vec oddR = half * (zik + zim),  oddI = half * (zrm - zrk);
        const Vec tr = oddR * wr - oddI * wi;
        const Vec ti = oddR * wi + oddI * wr;

        storeFloats (re + k, narrowed (evenR + tr));
        storeFloats (im + k, narrowed (evenI + ti));
        storeFloats (re + mk, narrowed (reversed (evenR - tr)));
        storeFloats (im + mk, narrowed (reversed (ti - evenI)));
    }
   #endif

    for (; k <= m / 2; ++k)
    {
        const std::size_t mk = m - k;
        const double evenR = 0.5 * (zr[k] + zr[mk]), evenI = 0.5 * (zi[k] - zi[mk]);
        const double oddR = 0.5 * (zi[k] + zi[mk]),  oddI = 0.5 * (zr[mk] - zr[k]);
        const double wr = p.splitRe[k], wi = p.splitIm[k];
        const double tr = oddR * wr - oddI * wi;
        const double ti = oddR * wi + oddI * wr;

        re[k] = (float) (evenR + tr);
        im[k] = (float) (evenI + ti);
        re[mk] = (float) (evenR - tr);
        im[mk] = (float) (ti - evenI);
    }
}

#if OSTREL_FFT_SHUFFLE
/** The inverse's output: values k .. k + 3 of the half-length transform, whose parts
    the kernel handed back swapped, scaled as samples 2k and 2k + 1. */
struct SampleOutput
{
    float* data;
    Vec scale;

    OSTREL_FFT_INLINE void operator() (std::size_t k, Vec r, Vec i) const noexcept
    {
        const Vec4f evens = narrowed (i * scale), odds = narrowed (r * scale);
        storeFloats (data + 2 * k, __builtin_shufflevector (evens, odds, 0, 4, 1, 5));
        storeFloats (data + 2 * k + 4, __builtin_shufflevector (evens, odds, 2, 6, 3, 7));
    }
};
#endif

OSTREL_FFT_INLINE void inverseTransform (const Plan& p, float* data, const float* re, const float* im) noexcept
{
    const std::size_t m = p.m;
    double* const zr = p.work;
    double* const zi = zr + m + arrayGap;

    firstPass (SpectrumSource { re, im, p.splitRe, p.splitIm, m }, zr, zi, m, p.radix, p.reversal);

    const double scale = 1.0 / (double) p.n;
    std::size_t j = 0;

   #if OSTREL_FFT_SHUFFLE
    // The last pass writes the samples itself: nothing is left to read back.
    if (radix4Passes (zr, zi, m, (std::size_t) p.radix, p.twiddles, SampleOutput { data, splat (scale) }))
        return;

    for (; j + 4 <= m; j += 4)
    {
        Vec r, i;
        OSTREL_LOAD (r, zr + j);
        OSTREL_LOAD (i, zi + j);
        SampleOutput { data, splat (scale) } (j, r, i);
    }
   #else
    radix4Passes (zr, zi, m, (std::size_t) p.radix, p.twiddles, InPlace { zr, zi });
   #endif

    for (; j < m; ++j)
    {
        data[2 * j] = (float) (zi[j] * scale);
        data[2 * j + 1] = (float) (zr[j] * scale);
    }
}

template <bool padded>
void forwardPlain (const Plan& p, const float* data, float* re, float* im) noexcept  { forwardTransform<padded> (p, data, re, im); }
void inversePlain (const Plan& p, float* data, const float* re, const float* im) noexcept  { inverseTransform (p, data, re, im); }

#if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
 #define OSTREL_FFT_HAS_WIDE_KERNEL 1

template <bool padded>
__attribute__ ((target ("avx2,fma")))
void forwardWide (const Plan& p, const float* data, float* re, float* im) noexcept  { forwardTransform<padded> (p, data, re, im); }

__attribute__ ((target ("avx2,fma")))
void inverseWide (const Plan& p, float* data, const float* re, const float* im) noexcept  { inverseTransform (p, data, re, im); }

bool processorHasWideKernel() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}
#else
bool processorHasWideKernel() noexcept  { return false; }
#endif

} // namespace

//==============================================================================
void RealFFT::init (std::size_t n)
{
    if (n == size)
        return;

    const std::size_t m = n / 2;
    const int log2m = log2Of (m);
    int radix = log2m == 0 ? 1 : (log2m == 1 ? 2 : (log2m % 2 == 0 ? 4 : 8));

   #if OSTREL_FFT_SHUFFLE
    // Where the wide first pass can take four groups at once, a first pass of 16 saves a pass.
    if (radix == 4 && m >= 64)
        radix = 16;
   #endif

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
            double* const run = tw + (j / vecLength) * 6 * vecLength + j % vecLength;

            for (std::size_t p = 1; p <= 3; ++p)
            {
                const double angle = -twoPi * (double) (p * j) / (double) (4 * L);
                run[(2 * p - 2) * vecLength] = std::cos (angle);
                run[(2 * p - 1) * vecLength] = std::sin (angle);
            }
        }
    }

    std::vector<double> newSplitRe (m / 2 + 1 + m / 2), newSplitIm (newSplitRe.size());

    for (std::size_t k = 0; k < newSplitRe.size(); ++k)
    {
        const double angle = -twoPi * (double) k / (double) n;
        newSplitRe[k] = std::cos (angle);
        newSplitIm[k] = std::sin (angle);
    }

    std::vector<double> newWork (2 * (m + arrayGap));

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

template <bool padded>
void RealFFT::forward (const float* data, float* re, float* im) noexcept
{
    if (size == 0)
        return;

    const Plan plan { size, half, firstRadix, reversal.data(), twiddles.data(), splitRe.data(), splitIm.data(), work.data() };

   #if OSTREL_FFT_HAS_WIDE_KERNEL
    if (useWideKernel)
        return forwardWide<padded> (plan, data, re, im);
   #endif

    forwardPlain<padded> (plan, data, re, im);
}

void RealFFT::fft (const float* data, float* re, float* im)          { forward<false> (data, re, im); }
void RealFFT::fftOfPadded (const float* data, float* re, float* im)  { forward<true> (data, re, im); }

void RealFFT::ifft (float* data, const float* re, const float* im)
{
    if (size == 0)
        return;

    const Plan plan { size, half, firstRadix, reversal.data(), twiddles.data(), splitRe.data(), splitIm.data(), work.data() };

   #if OSTREL_FFT_HAS_WIDE_KERNEL
    if (useWideKernel)
        return inverseWide (plan, data, re, im);
   #endif

    inversePlain (plan, data, re, im);
}

} // namespace ostrel::details
