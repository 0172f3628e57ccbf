// Writes the impulse responses of the three delay-line models into a folder:
//
//     make_models <output folder>
//
// irModel0A.wav and irModel0B.wav are the two coils of model 0 (one per echo line),
// irModel1.wav is the garden hose and irModel2.wav the corrugated tube. Every file is
// mono 32-bit float at 48 kHz. Each response is built from a small physical picture
// of its line, then one of its free constants is searched so that the file meets its
// fixed figures exactly: its length, a main peak at frame 12 with a given value, and
// the frame count that holds 99 % of its energy. The engine normalises every response
// to unit energy on loading, so only the shapes and these figures matter.
//
// The program is deterministic (its own random generator with fixed seeds, no library
// distributions), so with the same maths library its output matches the committed files
// byte for byte.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int sampleRate = 48000;
constexpr int peakFrame = 12;
constexpr double pi = 3.14159265358979323846;

using Signal = std::vector<double>;

//==============================================================================
// splitmix64: small, fast and fully specified, so every platform draws the same numbers.
class Random
{
public:
    explicit Random (std::uint64_t seed) : state (seed) {}

    std::uint64_t next()
    {
        state += 0x9e3779b97f4a7c15ull;
        auto z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // Uniform in [-1, 1).
    double bipolar() { return (double) (next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }

private:
    std::uint64_t state;
};

//==============================================================================
// A click band-limited to `cutoff` (a fraction of the Nyquist frequency): a Hann-windowed
// sinc centred on `centre`, so the transducer's onset rings in a little before it.
Signal bandLimitedClick (int length, int centre, double cutoff, int halfWidth)
{
    Signal x ((size_t) length, 0.0);

    for (int k = -halfWidth; k <= halfWidth; ++k)
    {
        const auto t = pi * cutoff * k;
        const auto sinc = k == 0 ? 1.0 : std::sin (t) / t;
        const auto window = 0.5 + 0.5 * std::cos (pi * k / (halfWidth + 1));
        x[(size_t) (centre + k)] = sinc * window;
    }

    return x;
}

// First-order allpass (a + z^-1) / (1 + a z^-1). A negative coefficient delays the low
// frequencies more than the high ones: a chain of them turns a click into a falling chirp,
// the way a stiff coil lets its high frequencies run ahead.
void allpass (Signal& x, double a)
{
    double x1 = 0.0, y1 = 0.0;

    for (auto& s : x)
    {
        const auto y = a * s + x1 - a * y1;
        x1 = s;
        y1 = y;
        s = y;
    }
}

// One-pole low-pass with unit gain at DC; `pole` near 1 is darker.
void lowpass (Signal& x, double pole)
{
    double y = 0.0;

    for (auto& s : x)
    {
        y = (1.0 - pole) * s + pole * y;
        s = y;
    }
}

// Two-pole resonator at `frequency` Hz whose ringing falls by 60 dB in `t60` seconds; its
// input gain of 1 - r keeps the ring's level about the same whatever the ring time.
void resonate (Signal& x, double frequency, double t60)
{
    const auto r = std::pow (10.0, -3.0 / (t60 * sampleRate));
    const auto w = 2.0 * pi * frequency / sampleRate;
    const auto a1 = 2.0 * r * std::cos (w);
    const auto a2 = -r * r;
    const auto g = 1.0 - r;
    double y1 = 0.0, y2 = 0.0;

    for (auto& s : x)
    {
        const auto y = g * s + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        s = y;
    }
}

void addDelayed (Signal& out, const Signal& in, int delay, double gain)
{
    for (size_t i = (size_t) delay; i < out.size(); ++i)
        out[i] += gain * in[i - (size_t) delay];
}

// Ends every file with a short half-cosine so a truncated tail never clicks.
void fadeEnd (Signal& x, int frames)
{
    const auto n = (int) x.size();

    for (int i = 0; i < frames; ++i)
        x[(size_t) (n - frames + i)] *= 0.5 + 0.5 * std::cos (pi * (i + 1) / frames);
}

// Sound travelling down a narrow tube loses its highs to the boundary layer at the walls,
// a loss that grows with the square root of frequency. Its impulse response is the one-sided
// stable law of index 1/2, whose spread grows with the square of the distance travelled:
// `spread` (in frames) is that law's scale. Each frame gets the law's mass over its own
// interval, so even a very narrow arrival keeps its area (the tube passes DC unchanged).
void addTubeArrival (Signal& x, double front, double spread, double gain)
{
    const auto mass = [&] (double t) { return t <= 0.0 ? 0.0 : std::erfc (std::sqrt (spread / (2.0 * t))); };

    for (int i = std::max (0, (int) std::floor (front)); i < (int) x.size(); ++i)
        x[(size_t) i] += gain * (mass (i + 0.5 - front) - mass (i - 0.5 - front));
}

// Where the tube responses' direct sound begins: just before the peak frame, so that the
// frame before the peak only catches the first edge of the arrival.
constexpr double frontTime = peakFrame - 0.7;

//==============================================================================
// The figures every response must meet.
struct Target
{
    const char* name;
    int frames;
    float peak;
    int energyFrames;
};

// Smallest N whose first N frames hold at least 99 % of the energy.
int energyFrames (const std::vector<float>& x)
{
    double total = 0.0;

    for (auto s : x)
        total += (double) s * (double) s;

    double sum = 0.0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        sum += (double) x[i] * (double) x[i];

        if (sum >= 0.99 * total)
            return (int) i + 1;
    }

    return (int) x.size();
}

// Scales the shape so that the peak frame holds exactly the target value.
std::vector<float> toFile (const Signal& shape, float peak)
{
    const auto gain = (double) peak / shape[(size_t) peakFrame];
    std::vector<float> x (shape.size());

    for (size_t i = 0; i < shape.size(); ++i)
        x[i] = (float) (shape[i] * gain);

    x[(size_t) peakFrame] = peak;
    return x;
}

using Shape = std::function<Signal (double)>;

// Searches the shape's free constant in [low, high] for the value whose file holds 99 % of its
// energy in exactly the target's frame count. The count is a step function of the constant,
// rising with it; the result is the middle of the step that meets the target, so that the
// figure does not sit on the edge of a rounding.
std::vector<float> fit (const Target& target, const Shape& shape, double low, double high)
{
    const auto count = [&] (double p) { return energyFrames (toFile (shape (p), target.peak)); };

    if (count (low) >= target.energyFrames || count (high) <= target.energyFrames)
    {
        std::fprintf (stderr, "%s: the search range does not bracket %d frames (%d .. %d)\n",
                      target.name, target.energyFrames, count (low), count (high));
        return {};
    }

    // First any constant that meets the count, then the two edges of its step.
    auto below = low, above = high, hit = 0.0;
    bool found = false;

    for (int i = 0; i < 200 && ! found; ++i)
    {
        const auto mid = 0.5 * (below + above);
        const auto n = count (mid);

        if (n < target.energyFrames)
            below = mid;
        else if (n > target.energyFrames)
            above = mid;
        else
            hit = mid, found = true;
    }

    if (! found)
    {
        std::fprintf (stderr, "%s: no constant gives %d frames\n", target.name, target.energyFrames);
        return {};
    }

    const auto edge = [&] (double outside, double inside)
    {
        for (int i = 0; i < 100; ++i)
        {
            const auto mid = 0.5 * (outside + inside);
            (count (mid) == target.energyFrames ? inside : outside) = mid;
        }

        return inside;
    };

    const auto lowEdge = edge (below, hit);
    const auto highEdge = edge (above, hit);
    const auto chosen = 0.5 * (lowEdge + highEdge);
    std::printf ("%s: constant %.6f (step %.6f .. %.6f)\n", target.name, chosen, lowEdge, highEdge);
    return toFile (shape (chosen), target.peak);
}

//==============================================================================
// A short coil: a click leaks straight through, then the same click arrives dispersed into a
// falling chirp by the coil's stiffness and dies away; faint round trips along the coil follow,
// each chirped further and a little darker. The free constant is the chirp's decay time in frames.
struct Coil
{
    std::uint64_t seed;
    int sections;           // allpass sections of one pass along the coil
    double dispersion;      // their mean coefficient
    double chirpGain;       // level of the dispersed wave against the direct click
    int roundTrip;          // frames between the faint echoes
    double echoGain;        // echo level per round trip
    double echoDarkening;   // low-pass pole per round trip

    Signal operator() (double decay, int length) const
    {
        Random random (seed);
        std::vector<double> coefficients;

        for (int i = 0; i < sections; ++i)
            coefficients.push_back (dispersion + 0.08 * random.bipolar());

        const auto pass = [&] (Signal& x)
        {
            for (auto a : coefficients)
                allpass (x, a);
        };

        const auto click = bandLimitedClick (length, peakFrame, 0.9, 6);
        Signal x (click);

        auto wave = click;
        pass (wave);

        Signal chirp (wave);

        for (int i = peakFrame; i < length; ++i)
            chirp[(size_t) i] *= std::exp (-(i - peakFrame) / decay);

        addDelayed (x, chirp, 1, chirpGain);

        // Each echo runs the coil back and forth once more.
        auto gain = 1.0;

        for (int k = 1; peakFrame + k * roundTrip < length; ++k)
        {
            pass (wave);
            pass (wave);
            lowpass (wave, echoDarkening);
            gain *= -echoGain;
            addDelayed (x, wave, k * roundTrip + 1, gain * chirpGain);
        }

        // The tank's tiny irregularities: a whisper of noise under the echoes.
        Signal grain ((size_t) length, 0.0);

        for (auto& s : grain)
            s = random.bipolar();

        lowpass (grain, 0.6);

        Signal level (x);

        for (auto& s : level)
            s = std::abs (s);

        lowpass (level, 0.97);

        for (int i = peakFrame + 1; i < length; ++i)
            x[(size_t) i] += 0.15 * level[(size_t) i] * grain[(size_t) i];

        for (auto& s : x)
            s = -s;

        fadeEnd (x, 48);
        return x;
    }
};

// A long thin hose: the direct sound arrives already smeared by the wall losses, and every
// round trip between the two ends (one open, which flips the sign, one closed) brings it back
// later, quieter and darker. Rough walls add a little scattered grain behind each arrival.
// The free constant is the reflection level at the ends.
struct Hose
{
    std::uint64_t seed;
    int roundTrip;          // frames per round trip
    double loss;            // wall loss of the direct path (see addTubeArrival)
    int scatterers;         // rough spots along the wall
    double roughness;       // their overall level

    Signal operator() (double reflection, int length) const
    {
        Signal x ((size_t) length, 0.0);
        auto gain = 1.0;

        for (int k = 0; frontTime + k * roundTrip < length; ++k)
        {
            addTubeArrival (x, frontTime + k * roundTrip, loss * (2 * k + 1) * (2 * k + 1), gain);
            gain *= -reflection;
        }

        // Scattering off the rough walls: faint copies of the train at random lags within one
        // round trip, so the grain darkens together with the arrivals it follows.
        Random random (seed);
        const Signal clean (x);

        for (int j = 0; j < scatterers; ++j)
        {
            const auto lag = 1 + (int) ((random.bipolar() * 0.5 + 0.5) * (roundTrip - 1));
            addDelayed (x, clean, lag, roughness * random.bipolar() / std::sqrt ((double) scatterers));
        }

        for (auto& s : x)
            s = -s;

        fadeEnd (x, 64);
        return x;
    }
};

// A short ribbed tube: the click passes the tube, the ribs send back a dense comb of small
// reflections at their pitch, the ends return a few quick round trips, and the tube mode that
// its ribs make whistle keeps ringing quietly. The free constant is the whistle's level.
struct Corrugated
{
    std::uint64_t seed;
    int roundTrip;          // frames per round trip along the tube
    double loss;            // wall loss of the direct path (see addTubeArrival)
    double endReflection;   // level per round trip
    int ribPitch;           // frames between the ribs' reflections
    int ribs;               // ribs that reflect audibly
    double ribReflection;   // level of the first rib's reflection
    int whistleMode;        // the tube mode that whistles
    double whistleT60;      // its ring time in seconds

    Signal operator() (double whistle, int length) const
    {
        Signal tube ((size_t) length, 0.0);
        auto gain = 1.0;

        for (int k = 0; frontTime + k * roundTrip < length; ++k)
        {
            addTubeArrival (tube, frontTime + k * roundTrip, loss * (2 * k + 1) * (2 * k + 1), gain);
            gain *= -endReflection;
        }

        // The ribs: a decaying comb at their pitch, slightly uneven from rib to rib.
        Random random (seed);
        Signal x (tube);

        for (int j = 1; j <= ribs; ++j)
        {
            const auto g = ribReflection * std::pow (0.82, j - 1) * (1.0 + 0.15 * random.bipolar());
            addDelayed (x, tube, j * ribPitch, g);
        }

        Signal tone ((size_t) length, 0.0);
        addTubeArrival (tone, frontTime, loss, 1.0);
        resonate (tone, whistleMode * (double) sampleRate / roundTrip, whistleT60);
        addDelayed (x, tone, 0, whistle);

        for (auto& s : x)
            s = -s;

        fadeEnd (x, 64);
        return x;
    }
};

//==============================================================================
bool check (const Target& target, const std::vector<float>& x)
{
    if ((int) x.size() != target.frames)
        return false;

    int peak = 0;
    float prePeak = 0.0f;
    bool finite = true;

    for (int i = 0; i < target.frames; ++i)
    {
        finite = finite && std::isfinite (x[(size_t) i]);

        if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) peak]))
            peak = i;

        if (i < peakFrame)
            prePeak = std::max (prePeak, std::abs (x[(size_t) i]));
    }

    bool unique = true;

    for (int i = 0; i < target.frames; ++i)
        if (i != peak && std::abs (x[(size_t) i]) >= std::abs (x[(size_t) peak]))
            unique = false;

    const auto n = energyFrames (x);
    double total = 0.0, before = 0.0;

    for (int i = 0; i < target.frames; ++i)
    {
        total += (double) x[(size_t) i] * (double) x[(size_t) i];

        if (i < n - 1)
            before = total;
    }

    const auto last = (double) x[(size_t) (n - 1)] * (double) x[(size_t) (n - 1)];
    std::printf ("%s: %d frames, peak %.7g at frame %d, 99 %% of the energy in %d frames "
                 "(%.4f %% .. %.4f %%), largest before the peak %.4f\n",
                 target.name, target.frames, (double) x[(size_t) peak], peak, n,
                 100.0 * before / total, 100.0 * (before + last) / total, (double) prePeak);

    return finite && unique && peak == peakFrame && x[(size_t) peak] == target.peak
        && n == target.energyFrames && prePeak < 0.5f * std::abs (target.peak);
}

void putU32 (std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((unsigned char) (v >> (8 * i)));
}

void putU16 (std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back ((unsigned char) v);
    out.push_back ((unsigned char) (v >> 8));
}

void putTag (std::vector<unsigned char>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}

// RIFF/WAVE with a plain 16-byte "fmt " chunk (IEEE float, mono) and the "data" chunk.
bool writeWav (const std::filesystem::path& file, const std::vector<float>& x)
{
    const auto dataBytes = (std::uint32_t) (x.size() * 4);
    std::vector<unsigned char> out;

    putTag (out, "RIFF");
    putU32 (out, 36 + dataBytes);
    putTag (out, "WAVE");
    putTag (out, "fmt ");
    putU32 (out, 16);
    putU16 (out, 3);
    putU16 (out, 1);
    putU32 (out, sampleRate);
    putU32 (out, sampleRate * 4);
    putU16 (out, 4);
    putU16 (out, 32);
    putTag (out, "data");
    putU32 (out, dataBytes);

    for (auto s : x)
    {
        std::uint32_t bits;
        static_assert (sizeof (bits) == sizeof (s));
        std::memcpy (&bits, &s, sizeof (bits));
        putU32 (out, bits);
    }

    std::ofstream stream (file, std::ios::binary | std::ios::trunc);
    stream.write (reinterpret_cast<const char*> (out.data()), (std::streamsize) out.size());
    return (bool) stream;
}

struct Model
{
    Target target;
    std::function<Signal (double, int)> shape;
    double low, high;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    const std::filesystem::path folder (argv[1]);
    std::error_code error;
    std::filesystem::create_directories (folder, error);

    // The two coils of model 0 differ in length, stiffness and grain, so the two echo lines
    // never sound quite alike.
    const Coil coilA { 0x51a7e0a1ull, 10, -0.65, 0.7, 151, 0.1, 0.35 };
    const Coil coilB { 0x51a7e0b2ull, 9, -0.68, 0.7, 173, 0.1, 0.4 };
    const Hose hose { 0x40e5e001ull, 197, 0.5, 24, 0.12 };
    const Corrugated tube { 0xc0aa0002ull, 37, 0.6, 0.4, 11, 8, 0.22, 2, 0.03 };

    const std::array<Model, 4> models {
        Model { { "irModel0A", 576, -1.0f, 54 }, coilA, 1.0, 200.0 },
        Model { { "irModel0B", 576, -1.0f, 50 }, coilB, 1.0, 200.0 },
        Model { { "irModel1", 2141, -0.3305f, 661 }, hose, 0.05, 1.0 },
        Model { { "irModel2", 1200, -0.2989f, 99 }, tube, 0.0, 2.0 },
    };

    bool ok = true;

    for (const auto& model : models)
    {
        const auto frames = model.target.frames;
        const auto x = fit (model.target, [&] (double p) { return model.shape (p, frames); }, model.low, model.high);

        if (x.empty() || ! check (model.target, x))
        {
            std::fprintf (stderr, "%s: the response misses its figures\n", model.target.name);
            ok = false;
            continue;
        }

        if (! writeWav (folder / (std::string (model.target.name) + ".wav"), x))
        {
            std::fprintf (stderr, "%s: cannot write into %s\n", model.target.name, folder.string().c_str());
            ok = false;
        }
    }

    return ok ? 0 : 1;
}
