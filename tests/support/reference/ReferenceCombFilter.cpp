// The reference copy of the chain's blocks: see the header. Not part of the product.

#include "ReferenceCombFilter.h"

// Each channel's input goes into a circular buffer, and every output sample mixes the current
// input with one a whole number of samples older. prepare() sets that distance from the rate and
// empties the memory, so it must run before process() has any effect. setTime() moves only the
// read distance and keeps the stored samples. The write position carries over between calls, so
// consecutive blocks join without a gap.
int ReferenceCombFilter::delayForTime (float seconds) const noexcept
{
    return juce::jmax (minimumDelaySamples, juce::roundToInt ((double) seconds * sampleRate));
}

void ReferenceCombFilter::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    delaySamples = delayForTime (delayTime);
    delayTime = (float) ((double) delaySamples / sampleRate);

    // The read comes before the write of the same sample, so the longest delay
    // needs one sample more than itself.
    const int longest = juce::jmax (delaySamples, delayForTime (maximumTime));
    buffer.setSize (2, juce::jmax (2, longest + 1), false, true, true);
    buffer.clear();
    writeIndex = 0;
}

void ReferenceCombFilter::setTime (float seconds) noexcept
{
    delayTime = juce::jlimit (minimumTime, maximumTime, seconds);
    delaySamples = delayForTime (delayTime);
    // Stores the time really used: at 44100 Hz, 0.0001 s rounds to 4 samples, is raised to 8 and
    // reads back as about 0.00018 s.
    delayTime = (float) ((double) delaySamples / sampleRate);
}

void ReferenceCombFilter::process (float* left, float* right, int numSamples) noexcept
{
    const int length = buffer.getNumSamples();

    if (length < 2 || left == nullptr || right == nullptr || numSamples <= 0)
        return;

    const int delay = juce::jlimit (1, length - 1, delaySamples);
    // The comb peaks at 1 + |coefficient|; for 0.7 this scales by 1/1.7. The absolute value keeps
    // the divisor at 1 or more for negative coefficients.
    const float norm = 1.0f / (std::abs (coefficient) + 1.0f);
    const float out = 1.0f - 0.15f * mix;
    const float m = mix;
    const float g = coefficient;

    auto* memoryL = buffer.getWritePointer (0);
    auto* memoryR = buffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        // One wrap is enough because delay stays below length: position 3 with delay 8 and length
        // 2206 gives -5, then 2201.
        int r = writeIndex - delay;
        if (r < 0)
            r += length;

        const float xL = left[i];
        const float xR = right[i];
        const float dL = memoryL[r];
        const float dR = memoryR[r];

        // The dry input is stored, not the output, so an echo never feeds back.
        memoryL[writeIndex] = xL;
        memoryR[writeIndex] = xR;

        left[i] = std::tanh ((xL * (1.0f - m) + m * ((g * dL + xL) * norm)) * out);
        right[i] = std::tanh ((xR * (1.0f - m) + m * ((g * dR + xR) * norm)) * out);

        if (++writeIndex >= length)
            writeIndex = 0;
    }
}
