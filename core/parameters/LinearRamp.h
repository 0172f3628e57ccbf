#pragma once

#include <atomic>
#include <cmath>

#include "../processor/SampleLoops.h"

namespace ostrel
{

/** A linear value smoother read once per sample by the audio thread.

    The walking fields belong to the audio thread. A setter on another thread
    hands its target over with postTargetValue(); the next read takes it. While
    countdown is 0 or less, current equals target.
*/
class LinearRamp
{
public:
    LinearRamp() = default;

    LinearRamp (const LinearRamp& other) noexcept  { *this = other; }

    LinearRamp& operator= (const LinearRamp& other) noexcept
    {
        sampleRate = other.sampleRate;
        current = other.current;
        target = other.target;
        step = other.step;
        countdown = other.countdown;
        steps = other.steps;
        pendingTarget.store (other.pendingTarget.load (std::memory_order_relaxed), std::memory_order_relaxed);
        hasPending.store (other.hasPending.load (std::memory_order_acquire), std::memory_order_release);
        return *this;
    }

    /** The value for the next sample. */
    float getNextValue() noexcept
    {
        takePendingTarget();

        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown > 0 ? current + step : target;
        return current;
    }

    /** Starts a walk to v over `steps` samples, from wherever the ramp stands.
        Audio thread (or any thread while no block runs). */
    void setTargetValue (float v) noexcept
    {
        if (v == target)
            return;

        target = v;
        countdown = steps;

        if (steps <= 0)
            current = v;
        else
            step = (v - current) / (float) steps;
    }

    /** Hands a new target to the audio thread; safe on any thread. */
    void postTargetValue (float v) noexcept
    {
        pendingTarget.store (v, std::memory_order_relaxed);
        hasPending.store (true, std::memory_order_release);
    }

    /** Jumps to v at once. */
    void setCurrentAndTargetValue (float v) noexcept
    {
        current = target = v;
        countdown = -1;
    }

    /** Re-times the ramp for a new rate; a walk under way ends at its target. */
    void reset (double newSampleRate, double rampSeconds) noexcept
    {
        sampleRate = newSampleRate;
        steps = (int) std::floor (rampSeconds * newSampleRate);
        current = target;
        countdown = -1;
    }

    /** Applies a pending target, if one was posted. */
    void takePendingTarget() noexcept
    {
        if (hasPending.load (std::memory_order_relaxed) && hasPending.exchange (false, std::memory_order_acquire))
            setTargetValue (pendingTarget.load (std::memory_order_relaxed));
    }

    /** Multiplies a stereo pair in place, one ramp value per sample for both channels. */
    void applyGain (float* left, float* right, int numSamples) noexcept
    {
        takePendingTarget();

        if (countdown <= 0)
            return multiplyPair (left, right, target, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const float g = getNextValue();
            left[i] *= g;
            right[i] *= g;
        }
    }

    bool isSmoothing() const noexcept      { return countdown > 0; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept  { return target; }
    int getNumSteps() const noexcept       { return steps; }
    double getSampleRate() const noexcept  { return sampleRate; }

private:
    double sampleRate = 44100.0;
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int countdown = -1;
    int steps = 441;

    std::atomic<float> pendingTarget { 0.0f };
    std::atomic<bool> hasPending { false };
};

} // namespace ostrel
