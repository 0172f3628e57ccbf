#include "CombFilter.h"
#include "dsp/FastMath.h"
#include "dsp/StateVariableFilter.h"
#include "../core/processor/SampleLoops.h"

int CombFilter::delayForTime (float seconds) const noexcept
{
    return juce::jmax (minimumDelaySamples, juce::roundToInt ((double) seconds * sampleRate));
}

void CombFilter::prepare (double newSampleRate, int)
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
    clear();
}

void CombFilter::setTime (float seconds) noexcept
{
    delayTime = juce::jlimit (minimumTime, maximumTime, seconds);
    delaySamples = delayForTime (delayTime);
    delayTime = (float) ((double) delaySamples / sampleRate);
}

void CombFilter::passSilence (int numSamples) noexcept
{
    // Silence into a memory written full of silence since the last clear gives silence
    // (tanh (0) is 0): only the write position moves.
    jassert (holdsOnlySilence());
    writeIndex = (int) (((juce::int64) writeIndex + numSamples) % buffer.getNumSamples());
}

void CombFilter::process (float* left, float* right, int numSamples) noexcept
{
    const int length = buffer.getNumSamples();

    if (length < 2 || left == nullptr || right == nullptr || numSamples <= 0)
        return;

    const int delay = juce::jlimit (1, length - 1, delaySamples);
    const float norm = 1.0f / (std::abs (coefficient) + 1.0f);
    const float out = 1.0f - 0.15f * mix;
    const float m = mix;
    const float g = coefficient;

    if (holdsOnlySilence() && ostrel::isSilent (left, right, numSamples))
        return passSilence (numSamples);

    auto* memoryL = buffer.getWritePointer (0);
    auto* memoryR = buffer.getWritePointer (1);

    auto step = [&] (int i, bool written)
    {
        int r = writeIndex - delay;
        if (r < 0)
            r += length;

        const float xL = left[i];
        const float xR = right[i];
        const float dL = written ? memoryL[r] : 0.0f;
        const float dR = written ? memoryR[r] : 0.0f;

        memoryL[writeIndex] = xL;
        memoryR[writeIndex] = xR;

        left[i] = (xL * (1.0f - m) + m * ((g * dL + xL) * norm)) * out;
        right[i] = (xR * (1.0f - m) + m * ((g * dR + xR) * norm)) * out;

        if (++writeIndex >= length)
            writeIndex = 0;
    };

    // How many zeros the memory will end on, from the input before the steps replace it.
    int trailingZeros = 0;

    while (trailingZeros < numSamples && left[numSamples - 1 - trailingZeros] == 0.0f
           && right[numSamples - 1 - trailingZeros] == 0.0f)
        ++trailingZeros;

    silentRun = juce::jmin (length, trailingZeros == numSamples ? silentRun + numSamples : trailingZeros);

    int i = 0;

    // Until the memory has been filled once since the last clear, each read checks
    // that its sample was written after it.
    for (; i < numSamples && samplesWritten < length; ++i, ++samplesWritten)
        step (i, delay <= samplesWritten);

    // From then on the samples go in runs that neither the write nor the read position
    // wraps within, four at a time. Each four read their delayed samples before they
    // write, so a read meets what the one-at-a-time order would have left there.
    while (i < numSamples)
    {
        const int w = writeIndex;
        const int r = w >= delay ? w - delay : w - delay + length;
        const int run = juce::jmin (numSamples - i, length - w, length - r);
        float* const l = left + i;
        float* const rt = right + i;

        ostrel::eachSample (run, [=] (auto lane, int k)
        {
            using L = decltype (lane);
            const auto xL = L::load (l + k), xR = L::load (rt + k);
            const auto dL = L::load (memoryL + r + k), dR = L::load (memoryR + r + k);
            L::store (memoryL + w + k, xL);
            L::store (memoryR + w + k, xR);

            const auto dry = L::splat (1.0f - m), blend = L::splat (m), gain = L::splat (g);
            const auto scale = L::splat (norm), level = L::splat (out);
            L::store (l + k, (xL * dry + blend * ((gain * dL + xL) * scale)) * level);
            L::store (rt + k, (xR * dry + blend * ((gain * dR + xR) * scale)) * level);
        });

        writeIndex = w + run < length ? w + run : 0;
        i += run;
    }

    // The comb has no feedback, so the saturation can run over the whole block at once.
    ostrel::fastmath::tanhInPlace (left, numSamples);
    ostrel::fastmath::tanhInPlace (right, numSamples);
}
