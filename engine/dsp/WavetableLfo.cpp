/*
 * Fills the single-cycle tables that the inline tick reads and turns a rate in Hz into a phase
 * step. Rate and sample rate both feed that step, so each setter recomputes it from the stored
 * value of the other. Call setSampleRate before ticking, as it also sets the depth ramp's length
 * and the smoothing coefficients.
 */
#include "WavetableLfo.h"

namespace ostrel
{

// Until setSampleRate runs, the pole is about 0.06, so the output is hardly smoothed.
WavetableLfo::WavetableLfo()
    : smoothGain (1.0 - std::exp (-juce::MathConstants<double>::twoPi * 0.45)),
      smoothPole (std::exp (-juce::MathConstants<double>::twoPi * 0.45)),
      generator (juce::Time::currentTimeMillis())
{
    for (auto type : { sine, triangle, saw, square, random })
        buildTable (type);

    rate = 1.0f;
    // Table positions per sample: 1 Hz at 44100 Hz gives 1024 / 44100, about 0.023.
    increment = rate / (float) sampleRate * (float) tableSize;

    // A fresh oscillator fades its depth in over the ramp's first walk.
    depthRamp.setTargetValue (1.0f);
}

void WavetableLfo::buildTable (int type) noexcept
{
    // Any other number would make table() point outside the six slots.
    if (type != sine && type != triangle && type != saw && type != square && type != random && type != constant)
        return;

    float* t = table (type);

    switch (type)
    {
        case sine:
        {
            const float twoPi = 8.0f * std::atan (1.0f);

            // Includes the extra point at 1024, which tick reads as t[i + 1] when i is 1023.
            for (int j = 0; j <= tableSize; ++j)
                t[j] = std::sin ((float) j * (1.0f / (float) tableSize) * twoPi);
            break;
        }

        case triangle:
            for (int j = 0; j < tableSize; ++j)
            {
                const float x = (float) j;
                // Peaks at 1 for j = 256, crosses zero at 512 and reaches -1 at 768.
                t[j] = j < 256 ? x / 256.0f
                     : j < 512 ? (512.0f - x) / 256.0f
                     : j < 768 ? -(x - 512.0f) / 256.0f
                               : (x - 1024.0f) / 256.0f;
            }
            t[tableSize] = 0.0f;
            break;

        case saw:
            for (int j = 0; j < tableSize; ++j)
                t[j] = (float) j / 1023.0f * 2.0f - 1.0f;
            t[tableSize] = 0.0f;
            break;

        case square:
            for (int j = 0; j < tableSize; ++j)
                t[j] = j < tableSize / 2 ? 1.0f : -1.0f;
            t[tableSize] = 0.0f;
            break;

        case random:
        {
            const float a = 2.0f * generator.nextFloat() - 1.0f;
            const float b = 2.0f * generator.nextFloat() - 1.0f;

            for (int j = 0; j < tableSize / 2; ++j)
                t[j] = a;
            for (int j = tableSize / 2; j <= tableSize; ++j)
                t[j] = b;
            break;
        }

        case constant:
        default:
            for (int j = 0; j <= tableSize; ++j)
                t[j] = -1.0f;
            break;
    }
}

void WavetableLfo::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    increment = rate / (float) newSampleRate * (float) tableSize;
    depthRamp.reset (newSampleRate, 0.01);
    smoothPole = std::exp (-juce::MathConstants<double>::twoPi * 100.0 / newSampleRate);
    // Gain and pole sum to 1, so a steady input passes at its own level.
    smoothGain = 1.0 - smoothPole;
}

void WavetableLfo::setRate (float hz) noexcept
{
    if (hz == rate)
        return;

    rate = juce::jmax (0.01f, hz);
    increment = rate / (float) sampleRate * (float) tableSize;
}

void WavetableLfo::setRateUnclamped (float hz) noexcept
{
    // Zero holds the phase still; tick wraps only at the upper end, so hz must not be negative.
    rate = hz;
    increment = rate / (float) sampleRate * (float) tableSize;
}

void WavetableLfo::setRandomSeed (juce::int64 seed) noexcept
{
    // Seeding first makes this pair the new sequence's first; the phase stays where it is.
    generator.setSeed (seed);
    buildTable (random);
}

} // namespace ostrel
