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

            eachSample (numSamples, [=] (auto lane, int i)
            {
                using L = decltype (lane);
                L::store (left + i, softKnee<L> (L::splat (g) * L::load (left + i), L::splat (t)));
                L::store (right + i, softKnee<L> (L::splat (g) * L::load (right + i), L::splat (t)));
            });

            return;
        }

        for (int i = 0; i < numSamples; ++i)
            SoftDrive::processSample (left[i], right[i]);
    }

    /** x above t (0 < t < 1) rises to t + (1 - t) / 2 at x = 1 and folds back towards t;
        everything at or below t, and anything that is not a number, passes unchanged. */
    static float softKnee (float x, float threshold) noexcept
    {
        return softKnee<lanes::OneLane> (x, threshold);
    }

    /** The knee for the lanes of L (SampleLoops.h); a group with no lane above the
        threshold skips the arithmetic. */
    template <typename L>
    static typename L::V softKnee (typename L::V x, typename L::V threshold) noexcept
    {
        const auto bent = L::above (x, threshold);

        if (! L::anyOf (bent))
            return x;

        const auto over = x - threshold;
        const auto u = over / (L::splat (1.0f) - threshold);
        return L::choose (bent, threshold + over / (L::splat (1.0f) + u * u), x);
    }

    LinearRamp threshold;
    LinearRamp drive;
};

} // namespace ostrel
