// Writes the noise loop that the echo lines add: a steady, tape-like hiss, mono,
// 48 kHz, 24-bit PCM, 121,875 frames, that repeats without a seam.
//
//     make_noise [output.wav]      (default: resources/noise/TapeHiss.wav)
//
// The hiss is Gaussian white noise shaped by a small filter chain: a slope of about
// -3 dB per octave from 50 Hz to 6 kHz (more energy in the lows, as worn tape has),
// a 25 Hz high-pass so that no offset builds up, and a gentle top roll-off. The
// filter runs over the white noise twice and only the second pass is kept: by then
// its state has forgotten the start, so the output is exactly periodic and the end
// flows into the beginning like any other pair of neighbouring samples.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t sampleRate = 48000;
constexpr std::size_t numFrames = 121875;
constexpr double targetRmsDb = -33.5;
constexpr std::uint64_t seed = 0x51e7a9c3d2b4f681ull;
constexpr double twoPi = 6.283185307179586476925286766559;

/** Standard normal values from a fixed-seed generator. The transform is our own so
    that the sequence does not depend on the standard library's distributions. */
class Gaussian
{
public:
    explicit Gaussian (std::uint64_t s) : engine (s) {}

    double next()
    {
        if (hasSpare)
        {
            hasSpare = false;
            return spare;
        }

        const double u1 = uniform();
        const double u2 = uniform();
        const double radius = std::sqrt (-2.0 * std::log (u1));
        spare = radius * std::sin (twoPi * u2);
        hasSpare = true;
        return radius * std::cos (twoPi * u2);
    }

private:
    /** Uniform in (0, 1): never 0, so the logarithm stays finite. */
    double uniform()
    {
        return ((double) (engine() >> 11) + 0.5) / 9007199254740992.0;
    }

    std::mt19937_64 engine;
    double spare = 0.0;
    bool hasSpare = false;
};

/** y[n] = b0 x[n] + b1 x[n-1] + a1 y[n-1]. */
struct FirstOrderSection
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    double x1 = 0.0, y1 = 0.0;

    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

double poleFor (double hz)
{
    return std::exp (-twoPi * hz / (double) sampleRate);
}

/** A pole at poleHz and a zero at zeroHz above it: the level falls by 6 dB per
    octave between the two and is flat elsewhere. */
FirstOrderSection tilt (double poleHz, double zeroHz)
{
    const double p = poleFor (poleHz);
    const double z = poleFor (zeroHz);
    return { 1.0, -z, p };
}

FirstOrderSection highPass (double hz)
{
    const double p = poleFor (hz);
    return { 1.0, -1.0, p };
}

FirstOrderSection lowPass (double hz)
{
    const double p = poleFor (hz);
    return { 1.0 - p, 0.0, p };
}

std::vector<double> makeHiss()
{
    Gaussian gaussian (seed);
    std::vector<double> white (numFrames);

    for (auto& w : white)
        w = gaussian.next();

    // Alternating poles and zeros two octaves apart: -6 dB over one octave, flat
    // over the next, about -3 dB per octave on average.
    std::array<FirstOrderSection, 7> chain {
        tilt (50.0, 100.0),
        tilt (200.0, 400.0),
        tilt (800.0, 1600.0),
        tilt (3200.0, 6400.0),
        highPass (25.0),
        lowPass (13000.0),
        lowPass (16000.0)
    };

    std::vector<double> hiss (numFrames);

    // The slowest pole forgets its state within a few thousand samples, so one
    // whole pass leaves the chain in its periodic steady state.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (std::size_t i = 0; i < numFrames; ++i)
        {
            double v = white[i];

            for (auto& section : chain)
                v = section.process (v);

            hiss[i] = v;
        }
    }

    double sumOfSquares = 0.0;
    double sum = 0.0;

    for (auto v : hiss)
    {
        sum += v;
        sumOfSquares += v * v;
    }

    const double mean = sum / (double) numFrames;
    const double rms = std::sqrt (sumOfSquares / (double) numFrames - mean * mean);
    const double scale = std::pow (10.0, targetRmsDb / 20.0) / rms;

    for (auto& v : hiss)
        v = (v - mean) * scale;

    return hiss;
}

void putU16 (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back ((std::uint8_t) (v & 0xff));
    out.push_back ((std::uint8_t) ((v >> 8) & 0xff));
}

void putU32 (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    putU16 (out, v & 0xffff);
    putU16 (out, v >> 16);
}

void putTag (std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) tag[i]);
}

/** A canonical 44-byte header, the samples, and the pad byte that RIFF asks for
    after a chunk of odd length. */
std::vector<std::uint8_t> encodeWav (const std::vector<double>& samples)
{
    constexpr std::uint32_t bytesPerSample = 3;
    const auto dataBytes = (std::uint32_t) (samples.size() * bytesPerSample);
    const std::uint32_t padBytes = dataBytes & 1u;

    std::vector<std::uint8_t> out;
    out.reserve (44 + dataBytes + padBytes);

    putTag (out, "RIFF");
    putU32 (out, 4 + (8 + 16) + (8 + dataBytes + padBytes));
    putTag (out, "WAVE");

    putTag (out, "fmt ");
    putU32 (out, 16);
    putU16 (out, 1);                                  // integer PCM
    putU16 (out, 1);                                  // mono
    putU32 (out, sampleRate);
    putU32 (out, sampleRate * bytesPerSample);        // bytes per second
    putU16 (out, bytesPerSample);                     // block align
    putU16 (out, 8 * bytesPerSample);

    putTag (out, "data");
    putU32 (out, dataBytes);

    for (auto v : samples)
    {
        const double scaled = std::round (v * 8388608.0);
        const auto clamped = (std::int32_t) std::fmax (-8388608.0, std::fmin (8388607.0, scaled));
        const auto bits = (std::uint32_t) clamped;
        out.push_back ((std::uint8_t) (bits & 0xff));
        out.push_back ((std::uint8_t) ((bits >> 8) & 0xff));
        out.push_back ((std::uint8_t) ((bits >> 16) & 0xff));
    }

    if (padBytes != 0)
        out.push_back (0);

    return out;
}

} // namespace

int main (int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : "resources/noise/TapeHiss.wav";
    const auto bytes = encodeWav (makeHiss());

    std::FILE* file = std::fopen (path.c_str(), "wb");

    if (file == nullptr)
    {
        std::fprintf (stderr, "make_noise: cannot write %s\n", path.c_str());
        return 1;
    }

    const bool written = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose (file) == 0;

    if (! (written && closed))
    {
        std::fprintf (stderr, "make_noise: writing %s failed\n", path.c_str());
        return 1;
    }

    std::printf ("%s: %zu bytes\n", path.c_str(), bytes.size());
    return 0;
}
