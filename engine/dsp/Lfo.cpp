/*
 * Produces a low-frequency control signal one sample at a time from a phase in radians. Each call
 * takes the current shape's value, then moves the phase on by an increment derived from the
 * gliding rate. The fixed shapes depend on the phase alone, apart from the square's width;
 * sample-and-hold and random also keep state that changes when the phase crosses the pulse width.
 */
#include "Lfo.h"

#include <cmath>

namespace ostrel
{

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // The rising half-cosine is shifted by pi as a float constant.
    constexpr double floatPi = (double) juce::MathConstants<float>::pi;
}

Lfo::Lfo()
{
    // The smoother gets its one channel of state now, so that the random shape
    // may run before setSampleRate().
    randomSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    randomSmoother.prepare ({ sampleRate, 1, 1 });

    setRate (1.0);
    depth.setCurrentAndTargetValue (1.0f);
    rateRamp.reset (sampleRate, 0.05);
}

Lfo::~Lfo() = default;

//==============================================================================
float Lfo::getNextSample()
{
    // While the ramp stands, the increment is left alone, which saves a division per sample.
    if (rateRamp.isSmoothing())
        increment = (double) rateRamp.getNextValue() * twoPi / sampleRate;

    double value = 0.0;

    if (shape == sampleAndHold)
        value = sampleAndHoldValue (phase);
    else if (shape == randomShape)
        value = randomValue (phase);
    else
        value = valueAt (shape, phase);

    // The phase moves only after the value is taken, so the first sample after reset (0.0) belongs
    // to phase 0, and a phase just replaced by randomValue() advances from its new place.
    phase += increment;

    while (phase >= twoPi)
        phase -= twoPi;

    return (float) value;
}

float Lfo::getNextSampleWithDepth()
{
    const float d = depth.getNextValue();
    return getNextSample() * d;
}

double Lfo::valueAt (int shapeToUse, double theta) const noexcept
{
    switch (shapeToUse)
    {
        case sine:
            return std::sin (theta);

        case triangle:
        {
            // A quarter-cycle shift makes the triangle start at its midpoint: theta 0 gives u = pi
            // / 2, v = 1 and the result 0; theta pi / 2 gives the peak, 3 - 2 = 1.
            double u = theta + pi * 0.5;

            if (u >= twoPi)
                u -= twoPi;

            const double v = 2.0 * u / pi;
            return u < pi ? v - 1.0 : 3.0 - v;
        }

        case sawUp:     return theta / pi - 1.0;
        case sawDown:   return 1.0 - theta / pi;
        case square:    return theta < twoPi * (double) pulseWidth ? 1.0 : -1.0;
        case sineUp:    return std::cos (theta * 0.5 + floatPi);
        case sineDown:  return std::cos (theta * 0.5);
        case expUp:     return 2.0 * (1.0 - std::pow (theta + 1.0, -theta)) - 1.0;
        case expDown:   return 2.0 * std::pow (theta + 1.0, -theta) - 1.0;
        default:        return 0.0;
    }
}

int Lfo::halfAt (double theta) const noexcept
{
    return theta < twoPi * (double) pulseWidth ? 1 : -1;
}

double Lfo::sampleAndHoldValue (double theta)
{
    // holdSign starts at -1, so with a positive width the first call at phase 0 draws at once; a
    // width of 0.5 gives two draws per cycle.
    const int half = halfAt (theta);

    if (half != holdSign)
    {
        holdSign = half;
        float r = 2.0f * (random.nextFloat() - 0.5f);

        // A new half always brings a new value.
        if (r == holdValue)
            r = 2.0f * (random.nextFloat() - 0.5f);

        holdValue = r;
    }

    return holdValue;
}

double Lfo::randomValue (double theta)
{
    const int half = halfAt (theta);

    if (half != holdSign)
    {
        holdSign = half;
        randomSubShape = random.nextInt (8);
        // The factor 0.99 keeps the new phase below 2 pi. theta is a copy, so it has to follow for
        // this sample to use the new place.
        phase = (double) random.nextFloat() * 0.99 * twoPi;
        theta = phase;
    }

    static constexpr int shapeFor[8] = { sawUp, sawDown, sine, sineUp, sineDown, expUp, expDown, sine };
    return randomSmoother.processSample (0, valueAt (shapeFor[randomSubShape], theta));
}

//==============================================================================
void Lfo::setRate (double newRate)
{
    if (newRate == rate)
        return;

    rate = newRate;
    rateRamp.setTargetValue ((float) newRate);

    // A rate of 0 makes the quotient infinite; the upper limit then brings it below Nyquist.
    const double cutoff = juce::jmin (juce::jmax (1.0 / (newRate * 0.5), 0.0001), 0.4999 * sampleRate);
    randomSmoother.setCutoffFrequency (cutoff);
}

void Lfo::setRampTime (double seconds)
{
    rateRamp.reset (sampleRate, seconds);
}

void Lfo::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;

    // A cutoff that suited a higher rate must stay below the new Nyquist limit.
    if (randomSmoother.getCutoffFrequency() > 0.4999 * newSampleRate)
        randomSmoother.setCutoffFrequency (0.4999 * newSampleRate);

    randomSmoother.prepare ({ newSampleRate, 1, 1 });

    increment = (double) rateRamp.getNextValue() * twoPi / newSampleRate;
    reset (0.0);
}

void Lfo::reset (double newPhase)
{
    // The int argument selects the overload that counts steps: 2205 at 44100 Hz.
    depth.reset ((int) std::floor (sampleRate * 0.05));
    setPhase (newPhase);
}

void Lfo::setPhase (double newPhase) noexcept
{
    phase = wrappedOnce (newPhase);
}

double Lfo::wrappedOnce (double p) noexcept
{
    if (p < 0.0)
        return 0.0;

    return p >= twoPi ? p - twoPi : p;
}

} // namespace ostrel
