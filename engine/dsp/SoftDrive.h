#pragma once

#include "EffectProcessor.h"
#include "../../core/parameters/LinearRamp.h"

namespace ostrel
{

/** The drive stage: a smoothed gain, then a soft knee that bends only the
    positive part of the signal above a smoothed threshold.

    The owner sets both through the ramps' setTargetValue(); there is no setter
    of its own.
*/
class SoftDrive : public EffectProcessor
{
public:
    SoftDrive();

    /** Re-times both ramps to 10 ms; the block size is not needed. */
    void prepare (double sampleRate, double maximumBlockSize) override;

    void processSample (float& left, float& right) noexcept override
    {
        const float t = threshold.getNextValue();
        const float g = drive.getNextValue();

        left = softKnee (g * left, t);
        right = softKnee (g * right, t);
    }

    /** The base's block loop, with the step called directly instead of through the
        table of virtual functions: the same pairs in the same order. While both ramps
        stand, their targets serve the whole block (only the owner's thread sets them),
        without a ramp's read per sample. */
    void processBlock (float* left, float* right, int numSamples) noexcept
    {
        threshold.takePendingTarget();
        drive.takePendingTarget();

        if (! threshold.isSmoothing() && ! drive.isSmoothing())
        {
            const float t = threshold.getTargetValue();
            const float g = drive.getTargetValue();

            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = softKnee (g * left[i], t);
                right[i] = softKnee (g * right[i], t);
            }

            return;
        }

        for (int i = 0; i < numSamples; ++i)
            SoftDrive::processSample (left[i], right[i]);
    }

    /** x above t (0 < t < 1) rises to t + (1 - t) / 2 at x = 1 and folds back towards t;
        everything at or below t, and anything that is not a number, passes unchanged. */
    static float softKnee (float x, float threshold) noexcept
    {
        if (! (x > threshold))
            return x;

        const float over = x - threshold;
        const float u = over / (1.0f - threshold);
        return threshold + over / (1.0f + u * u);
    }

    LinearRamp threshold;
    LinearRamp drive;
};

} // namespace ostrel
