#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace convolution_test
{

/** Uniform noise in [-1, 1], reproducible from its seed. */
inline std::vector<float> noise (std::size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> result (length);

    for (auto& sample : result)
        sample = distribution (generator);

    return result;
}

/** A noise response decaying to about a thousandth, so no part of it is trimmed away. */
inline std::vector<float> decayingResponse (std::size_t length, unsigned seed)
{
    auto response = noise (length, seed);

    for (std::size_t i = 0; i < length; ++i)
        response[i] = response[i] * (float) std::exp (-6.9 * (double) i / (double) length)
                        + (response[i] < 0.0f ? -1.0e-3f : 1.0e-3f);

    return response;
}

/** y[t] = sum over k of h[k] x[t - k], in double precision. */
inline std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);

    for (std::size_t t = 0; t < x.size(); ++t)
    {
        double sum = 0.0;
        const std::size_t taps = std::min (h.size(), t + 1);

        for (std::size_t k = 0; k < taps; ++k)
            sum += (double) h[k] * (double) x[t - k];

        y[t] = sum;
    }

    return y;
}

/** The largest deviation from the reference, relative to the reference's peak. */
inline double relativeError (const std::vector<float>& actual, const std::vector<double>& expected)
{
    double peak = 0.0, error = 0.0;

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        peak = std::max (peak, std::fabs (expected[i]));
        error = std::max (error, std::fabs ((double) actual[i] - expected[i]));
    }

    return peak > 0.0 ? error / peak : error;
}

/** How a stream is cut into calls. */
enum class Calls
{
    withEmptyCalls,   // calls of 0 samples between calls of B
    single,           // one sample at a time
    blockMinusOne,
    block,
    threeBlocksPlusOne,
    random,           // random lengths from 0 to 3B + 1
    randomInPlace     // random lengths, output written over the input
};

inline std::string describe (Calls calls)
{
    switch (calls)
    {
        case Calls::withEmptyCalls:     return "EmptyCalls";
        case Calls::single:             return "One";
        case Calls::blockMinusOne:      return "BMinus1";
        case Calls::block:              return "B";
        case Calls::threeBlocksPlusOne: return "ThreeBPlus1";
        case Calls::random:             return "Random";
        case Calls::randomInPlace:      return "RandomInPlace";
    }

    return {};
}

inline void PrintTo (Calls calls, std::ostream* stream)
{
    *stream << describe (calls);
}

/** The call lengths that cover `total` samples with the given pattern and block size B. */
inline std::vector<int> callLengths (Calls calls, int B, int total, unsigned seed = 7)
{
    std::vector<int> lengths;
    std::mt19937 generator (seed);
    std::uniform_int_distribution<int> randomLength (0, 3 * B + 1);
    int covered = 0;

    while (covered < total)
    {
        int length = 0;

        switch (calls)
        {
            case Calls::withEmptyCalls:
                lengths.push_back (0);
                length = B;
                break;
            case Calls::single:             length = 1; break;
            case Calls::blockMinusOne:      length = std::max (1, B - 1); break;
            case Calls::block:              length = B; break;
            case Calls::threeBlocksPlusOne: length = 3 * B + 1; break;
            case Calls::random:
            case Calls::randomInPlace:      length = randomLength (generator); break;
        }

        length = std::min (length, total - covered);
        lengths.push_back (length);
        covered += length;
    }

    return lengths;
}

/** Streams x through any convolver with process (in, out, n), call by call as the pattern
    says; in-place patterns hand the convolver one array for both. */
template <typename AnyConvolver>
std::vector<float> runCalls (AnyConvolver& convolver, const std::vector<float>& x, Calls calls, int B, unsigned seed = 7)
{
    std::vector<float> y (x.size(), 0.0f);
    std::size_t position = 0;

    if (calls == Calls::randomInPlace)
        y = x;

    for (const int length : callLengths (calls, B, (int) x.size(), seed))
    {
        if (calls == Calls::randomInPlace)
            convolver.process (y.data() + position, y.data() + position, length);
        else
            convolver.process (x.data() + position, y.data() + position, length);

        position += (std::size_t) length;
    }

    return y;
}

} // namespace convolution_test
