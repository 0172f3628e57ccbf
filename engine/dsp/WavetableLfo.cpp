#include "WavetableLfo.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ostrel
{

WavetableLfo::WavetableLfo()
    : smoothGain (1.0 - std::exp (-juce::MathConstants<double>::twoPi * 0.45)),
      smoothPole (std::exp (-juce::MathConstants<double>::twoPi * 0.45)),
      generator (juce::Time::currentTimeMillis())
{
    for (auto type : { sine, triangle, saw, square, random })
        buildTable (type);

    rate = 1.0f;
    increment = rate / (float) sampleRate * (float) tableSize;
    smootherMemory = stepsToForget (smoothPole);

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
    payUnread();
    sampleRate = newSampleRate;
    increment = rate / (float) newSampleRate * (float) tableSize;
    depthRamp.reset (newSampleRate, 0.01);
    smoothPole = std::exp (-juce::MathConstants<double>::twoPi * 100.0 / newSampleRate);
    smoothGain = 1.0 - smoothPole;
    smootherMemory = stepsToForget (smoothPole);
}

int WavetableLfo::stepsToForget (double pole) noexcept
{
    // pole^n is the weight the state keeps after n steps; a pole outside (0, 1) keeps
    // nothing after one step, or never forgets (then every step is taken).
    if (! (pole > 0.0))
        return 1;

    if (! (pole < 1.0))
        return std::numeric_limits<int>::max();

    return (int) std::ceil (std::log (forgottenWeight) / std::log (pole));
}

void WavetableLfo::setRate (float hz) noexcept
{
    if (hz == rate)
        return;

    payUnread();
    rate = juce::jmax (0.01f, hz);
    increment = rate / (float) sampleRate * (float) tableSize;
}

void WavetableLfo::setRateUnclamped (float hz) noexcept
{
    payUnread();
    rate = hz;
    increment = rate / (float) sampleRate * (float) tableSize;
}

void WavetableLfo::takeUnread() noexcept
{
    const auto steps = std::exchange (unreadSteps, 0);
    float p = phase;

    if (std::exchange (smootherForgotten, false))
    {
        // A start as good as any for a state that is forgotten: the level read there.
        float at = p;
        smooth (sine, at, smoothState, Smoother { 0.0, 1.0 }, value);
    }

    const Smoother smoother { smoothPole, smoothGain };
    double state = smoothState;

    for (juce::int64 n = 0; n < steps; ++n)
        smooth (sine, p, state, smoother, value);

    phase = p;
    smoothState = state;
}

void WavetableLfo::forgetUnread() noexcept
{
    // The phase of the ticks to forget, exactly as smooth() moves it: runs up to the
    // wrap, then the wrap's own step.
    for (auto forgotten = unreadSteps - smootherMemory; forgotten > 0;)
    {
        if (! (phase < (float) tableSize))
        {
            phase -= (float) tableSize;
            phase += increment;
            --forgotten;
            continue;
        }

        const auto most = (int) std::min (forgotten, (juce::int64) std::numeric_limits<int>::max());
        forgotten -= advancePhase (phase, increment, (float) tableSize, most);
    }

    unreadSteps = smootherMemory;
    smootherForgotten = true;
}

int WavetableLfo::advancePhase (float& phase, float step, float limit, int maximum) noexcept
{
    int taken = 0;
    float p = phase;

    while (taken < maximum && p < limit)
    {
        // Inside the binade [2^(e-1), 2^e) every float is a multiple of its ulp u, so p + step
        // rounds to p + delta, with delta the step rounded to a multiple of u: the same for
        // every p there, unless the step's remainder is exactly half an ulp (then the even
        // neighbour wins, which alternates) or the sum reaches the binade's top.
        int e = 0;
        std::frexp (p, &e);
        const double u = std::ldexp (1.0, e - 24);
        const double units = (double) step / u;
        const double whole = std::nearbyint (units);
        const bool tie = std::abs (units - std::trunc (units)) == 0.5;

        if (p >= std::numeric_limits<float>::min() && std::isfinite (units) && ! tie)
        {
            if (whole == 0.0)
            {
                // The step is lost in rounding: the phase stands for good.
                taken = maximum;
                break;
            }

            // Steps k = 1..n keep every sum p + k * delta at or below the binade's top less
            // one ulp, and every phase that starts a step below the limit.
            const double delta = whole * u;
            const double top = std::min (std::ldexp (1.0, e) - u, (double) limit);
            auto n = (std::int64_t) std::floor ((top - (double) p) / delta);

            while (n > 0 && (double) p + (double) n * delta > top)
                --n;

            n = std::min (n, (std::int64_t) (maximum - taken));

            if (n > 0)
            {
                p = (float) ((double) p + (double) n * delta);
                taken += (int) n;
                continue;
            }
        }

        // Where a run would not be exact (zero or below the normal range, a tie, the
        // binade's edge): one step as tick() takes it.
        p += step;
        ++taken;
    }

    phase = p;
    return taken;
}

void WavetableLfo::setRandomSeed (juce::int64 seed) noexcept
{
    // Seeding first makes this pair the new sequence's first; the phase stays where it is.
    generator.setSeed (seed);
    buildTable (random);
}

} // namespace ostrel
