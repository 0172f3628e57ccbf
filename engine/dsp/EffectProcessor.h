#pragma once

namespace ostrel
{

/** Base of a stereo effect that works one sample pair at a time: a subclass
    supplies the preparation and the per-pair step, the base runs it over a block. */
class EffectProcessor
{
public:
    virtual ~EffectProcessor() = default;

    virtual void prepare (double sampleRate, double maximumBlockSize) = 0;

    /** Reads and overwrites one sample pair. */
    virtual void processSample (float& left, float& right) noexcept = 0;

    /** Runs processSample on each pair in ascending order; n <= 0 does nothing. */
    void processBlock (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            processSample (left[i], right[i]);
    }
};

} // namespace ostrel
