/*
 * Turns attack and release times into per-sample decay factors and linear steps at the stored
 * sample rate, and aims a 1 ms gain ramp.
 */
#include "EnvelopeFollower.h"

#include <cmath>

namespace ostrel
{

EnvelopeFollower::EnvelopeFollower()
{
    setAttack (5.0);
    setRelease (100.0);
    gainRamp.reset (sampleRate, 0.001);
    gainRamp.setTargetValue (1.0f);
}

EnvelopeFollower::Timing EnvelopeFollower::timingFor (double milliseconds) const noexcept
{
    const double ms = milliseconds > 0.0 ? milliseconds : 0.01;
    const double samples = sampleRate * ms * 0.001;

    // At 44100 Hz, 5 ms is 220.5 samples, which gives a coefficient of about 0.9793 and a step of
    // about 0.004535.
    return { ms, std::pow (0.01, 1.0 / samples), samples > 0.0 ? 1.0 / samples : 1.0 };
}

void EnvelopeFollower::setAttack (double milliseconds)
{
    const auto t = timingFor (milliseconds);
    attackMs = t.milliseconds;
    attackCoefficient = t.coefficient;
    attackStep = t.step;
}

void EnvelopeFollower::setRelease (double milliseconds)
{
    const auto t = timingFor (milliseconds);
    releaseMs = t.milliseconds;
    releaseCoefficient = t.coefficient;
    releaseStep = t.step;
}

void EnvelopeFollower::prepare (int newSampleRate, double attackMilliseconds, double releaseMilliseconds, double gain)
{
    // The rate is stored first because both setters and the ramp reset below compute from it.
    sampleRate = (double) newSampleRate;
    setAttack (attackMilliseconds);
    setRelease (releaseMilliseconds);
    gainRamp.reset (sampleRate, 0.001);
    gainRamp.setTargetValue ((float) gain);
}

} // namespace ostrel
