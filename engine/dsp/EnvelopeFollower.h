#pragma once

#include "../../core/parameters/LinearRamp.h"

namespace ostrel
{

/** An attack/release envelope follower's timing: turns attack and release times
    into per-sample coefficients and steps, and keeps a smoothed output gain.

    A coefficient c is the factor per sample that brings a value down to 1 % (-40 dB)
    within the given time: c ^ (time x sampleRate) = 0.01. A step is the reciprocal
    of the time in samples.
*/
class EnvelopeFollower
{
public:
    /** 44100 Hz, attack 5 ms, release 100 ms; the gain walks from 0.01 to 1 over 1 ms. */
    EnvelopeFollower();

    /** A time of 0 or less is taken as 0.01 ms. */
    void setAttack (double milliseconds);
    void setRelease (double milliseconds);

    /** New rate and times; the gain ramp is re-timed to 1 ms and heads for gain. */
    void prepare (int sampleRate, double attackMilliseconds, double releaseMilliseconds, double gain);

    double getAttackCoefficient() const noexcept   { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept  { return releaseCoefficient; }
    double getAttackMs() const noexcept            { return attackMs; }
    double getReleaseMs() const noexcept           { return releaseMs; }
    double getAttackStep() const noexcept          { return attackStep; }
    double getReleaseStep() const noexcept         { return releaseStep; }
    double getSampleRate() const noexcept          { return sampleRate; }
    const LinearRamp& getGainRamp() const noexcept { return gainRamp; }

private:
    struct Timing
    {
        double milliseconds, coefficient, step;
    };

    Timing timingFor (double milliseconds) const noexcept;

    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double attackMs = 10.0;
    double releaseMs = 10.0;
    double attackStep = 0.0;
    double releaseStep = 0.0;
    double sampleRate = 44100.0;
    LinearRamp gainRamp;
};

} // namespace ostrel
