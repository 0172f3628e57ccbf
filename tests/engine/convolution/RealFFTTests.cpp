/*
 * Checks the real FFT against closed-form spectra, small transforms worked by hand, a naive DFT in
 * double precision and its own inverse. A spectrum is held as separate real and imaginary arrays
 * of n / 2 + 1 bins. The forward transform is unscaled, and the inverse carries the factor that
 * makes a round trip return the input. A transform has to be initialised for the size of the
 * signal before it is used, and can be initialised again for another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/convolution/AudioFFT.h"
#include "ConvolutionTestSupport.h"

using ostrel::details::RealFFT;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Bins 0 to n / 2. The upper half of a real signal's spectrum mirrors these as complex conjugates,
// so it is not stored.
struct Spectrum
{
    std::vector<float> re, im;
};

// The transform must already be initialised for x.size(), since only pointers are passed on to it.
Spectrum forward (RealFFT& fft, const std::vector<float>& x)
{
    // The filler 99 makes a bin that the transform fails to write stand out, where a zero could
    // pass for a result.
    Spectrum s { std::vector<float> (x.size() / 2 + 1, 99.0f), std::vector<float> (x.size() / 2 + 1, 99.0f) };
    fft.fft (x.data(), s.re.data(), s.im.data());
    return s;
}

/** The bins every exact-spectrum case expects, as a function of k. */
struct ExactCase
{
    const char* name;
    // Plain function pointers suffice because the lambdas in the table capture nothing.
    float (*sample) (std::size_t j, std::size_t n);
    double (*expectedRe) (std::size_t k, std::size_t n);
    double (*expectedIm) (std::size_t k, std::size_t n);
};

// Must stay strictly between 0 and n / 2. At n / 2 the cosine would give n instead of n / 2 and
// the sine would vanish. The smallest size tested with it is 8, where bin 3 lies just below 4.
constexpr std::size_t probeBin = 3;

// Between them the cases fix the conventions: the impulse and the ones show that the forward
// transform does not scale, and the negative sine bin shows that its exponent is negative.
const ExactCase exactCases[] = {
    { "impulse at 0 gives 1 in every bin",
      [] (std::size_t j, std::size_t) { return j == 0 ? 1.0f : 0.0f; },
      [] (std::size_t, std::size_t) { return 1.0; },
      [] (std::size_t, std::size_t) { return 0.0; } },
    { "ones give n at DC only",
      [] (std::size_t, std::size_t) { return 1.0f; },
      [] (std::size_t k, std::size_t n) { return k == 0 ? (double) n : 0.0; },
      [] (std::size_t, std::size_t) { return 0.0; } },
    { "cosine at a bin gives n/2 in its real part",
      [] (std::size_t j, std::size_t n) { return (float) std::cos (2.0 * pi * (double) (probeBin * j) / (double) n); },
      [] (std::size_t k, std::size_t n) { return k == probeBin ? 0.5 * (double) n : 0.0; },
      [] (std::size_t, std::size_t) { return 0.0; } },
    { "sine at a bin gives -n/2 in its imaginary part",
      [] (std::size_t j, std::size_t n) { return (float) std::sin (2.0 * pi * (double) (probeBin * j) / (double) n); },
      [] (std::size_t, std::size_t) { return 0.0; },
      [] (std::size_t k, std::size_t n) { return k == probeBin ? -0.5 * (double) n : 0.0; } },
};
} // namespace

TEST (RealFFT, ExactSpectraPinLayoutScaleAndSign)
{
    for (std::size_t n = 8; n <= 4096; n *= 2)
    {
        RealFFT fft;
        fft.init (n);

        for (const auto& c : exactCases)
        {
            std::vector<float> x (n);

            for (std::size_t j = 0; j < n; ++j)
                x[j] = c.sample (j, n);

            const auto s = forward (fft, x);
            // The peaks grow with n, so the allowed error does too: 8.0e-5 at n 8 and about 0.041
            // at n 4096.
            const double tolerance = 1.0e-5 * (double) n;

            for (std::size_t k = 0; k <= n / 2; ++k)
            {
                ASSERT_NEAR (s.re[k], c.expectedRe (k, n), tolerance) << c.name << ", n " << n << ", bin " << k;
                ASSERT_NEAR (s.im[k], c.expectedIm (k, n), tolerance) << c.name << ", n " << n << ", bin " << k;
            }

            // At DC and at n / 2 a real signal has no imaginary part, so these bins have to be
            // exactly zero and not merely within the tolerance.
            EXPECT_EQ (s.im[0], 0.0f);
            EXPECT_EQ (s.im[n / 2], 0.0f);
        }
    }
}

TEST (RealFFT, SmallestSizesAreExact)
{
    RealFFT fft;
    fft.init (2);
    // Sum and difference: 3 + 1 = 4 and 3 - 1 = 2. Small integers are exact in float, so equality
    // is fair.
    const auto two = forward (fft, { 3.0f, 1.0f });
    EXPECT_EQ (two.re, (std::vector<float> { 4.0f, 2.0f }));
    EXPECT_EQ (two.im, (std::vector<float> { 0.0f, 0.0f }));

    fft.init (4);
    // Bin 0 is the sum 10, bin 1 is (1 - 3) + i (4 - 2) = -2 + 2i, and bin 2 is 1 - 2 + 3 - 4 =
    // -2.
    const auto four = forward (fft, { 1.0f, 2.0f, 3.0f, 4.0f });
    EXPECT_EQ (four.re, (std::vector<float> { 10.0f, -2.0f, -2.0f }));
    EXPECT_EQ (four.im, (std::vector<float> { 0.0f, 2.0f, 0.0f }));
}

TEST (RealFFT, MatchesANaiveDoubleDFT)
{
    for (std::size_t n = 2; n <= 2048; n *= 2)
    {
        const auto x = convolution_test::noise (n, (unsigned) n);
        RealFFT fft;
        fft.init (n);
        const auto s = forward (fft, x);

        double worst = 0.0, peak = 0.0;

        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            double re = 0.0, im = 0.0;

            for (std::size_t j = 0; j < n; ++j)
            {
                // The remainder keeps the angle within one turn, so large products cost no
                // accuracy: for n 2048, j 2047 and k 1024 it leaves 1024, half a turn.
                const double angle = -2.0 * pi * (double) ((j * k) % n) / (double) n;
                re += (double) x[j] * std::cos (angle);
                im += (double) x[j] * std::sin (angle);
            }

            worst = std::max (worst, std::hypot (s.re[k] - re, s.im[k] - im));
            peak = std::max (peak, std::hypot (re, im));
        }

        // The worst bin is measured against the largest one, so bins close to zero need not be
        // accurate relative to their own size.
        EXPECT_LT (worst, 1.0e-6 * peak) << "n " << n;
    }
}

TEST (RealFFT, InverseOfForwardReturnsTheInput)
{
    for (std::size_t n = 2; n <= 32768; n *= 2)
    {
        const auto x = convolution_test::noise (n, 11u + (unsigned) n);
        RealFFT fft;
        fft.init (n);
        auto s = forward (fft, x);

        // The inverse must not read the imaginary parts that are zero by definition.
        s.im[0] = 123.0f;
        // At n 2 the two writes cover the whole imaginary array, so the inverse has to work from
        // the real parts alone.
        s.im[n / 2] = -45.0f;

        std::vector<float> back (n);
        fft.ifft (back.data(), s.re.data(), s.im.data());

        for (std::size_t j = 0; j < n; ++j)
            ASSERT_NEAR (back[j], x[j], 1.0e-6f) << "n " << n << ", sample " << j;
    }
}

TEST (RealFFT, APaddedInputGivesTheSpectrumOfTheFullTransform)
{
    // Every size, so that each first pass (of 1, 2, 4, 8 and 16 points, one group or four
    // at a time) takes the padded input. Its second half is zero, as the contract asks.
    for (std::size_t n = 2; n <= 8192; n *= 2)
    {
        auto x = convolution_test::noise (n, 5u + (unsigned) n);
        std::fill (x.begin() + (std::ptrdiff_t) (n / 2), x.end(), 0.0f);

        RealFFT fft;
        fft.init (n);
        const auto full = forward (fft, x);
        Spectrum padded { std::vector<float> (n / 2 + 1, 99.0f), std::vector<float> (n / 2 + 1, 99.0f) };
        fft.fftOfPadded (x.data(), padded.re.data(), padded.im.data());

        // The padded transform may skip work on the zero half but must arrive at equal values, so
        // no tolerance is given.
        EXPECT_EQ (padded.re, full.re) << "n " << n;
        EXPECT_EQ (padded.im, full.im) << "n " << n;
    }
}

TEST (RealFFT, ReinitialisingChangesOnlyWithTheSize)
{
    const auto x = convolution_test::noise (256, 5);
    RealFFT fft;
    fft.init (256);
    const auto before = forward (fft, x);

    // Initialising for the size already in use must leave the results unchanged.
    fft.init (256);
    EXPECT_EQ (fft.getSize(), 256u);
    const auto again = forward (fft, x);
    EXPECT_EQ (before.re, again.re);
    EXPECT_EQ (before.im, again.im);

    // A round trip through another size and back gives the same tables.
    fft.init (64);
    // Takes only the first 64 samples, because forward sizes its arrays from the input while the
    // transform works at the size it was initialised for.
    const auto small = forward (fft, std::vector<float> (x.begin(), x.begin() + 64));
    EXPECT_EQ (small.re.size(), 33u);
    fft.init (256);
    const auto after = forward (fft, x);
    EXPECT_EQ (before.re, after.re);
    EXPECT_EQ (before.im, after.im);
}
