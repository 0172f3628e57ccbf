#include "StateVariableFilter.h"

namespace ostrel
{

void StateVariableFilter::setSampleRate (double newSampleRate) noexcept
{
    // Preparing again at the same rate must not cut a glide short.
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    maxCutoff = juce::jmin (22000.0f, ((float) newSampleRate - 2.0f) * 0.5f);

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &gainRamp })
        ramp->reset (newSampleRate, rampTime);

    const float limited = juce::jlimit (0.0f, juce::jmax (0.0f, maxCutoff), cutoffRamp.getTargetValue());
    cutoff = limited;
    cutoffRamp.setCurrentAndTargetValue (limited);

    gain = gainRamp.getTargetValue();
    q = qForResonance (resonanceRamp.getTargetValue());
    updateCoefficients();
}

void StateVariableFilter::setCutoffTarget (float hz) noexcept
{
    cutoffRamp.setTargetValue (juce::jlimit (1.0f, juce::jmax (1.0f, maxCutoff), hz));
}

void StateVariableFilter::setCutoff (float hz) noexcept
{
    cutoff = juce::jlimit (1.0f, juce::jmax (1.0f, maxCutoff), hz);
    cutoffRamp.setCurrentAndTargetValue (cutoff);
}

void StateVariableFilter::setResonance (float newResonance) noexcept
{
    resonance = juce::jlimit (0.0f, 1.0f, newResonance);
    resonanceRamp.setCurrentAndTargetValue (resonance);
    q = qForResonance (resonance);
}

void StateVariableFilter::updateCoefficients() noexcept
{
    const float T = 1.0f / (float) sampleRate;
    const float w = (float) ((double) (2.0f * cutoff) * juce::MathConstants<double>::pi);

    // tan (w T / 2) prewarps the analogue cutoff onto the digital one exactly.
    g = std::tan (w * T * 0.5f) * (2.0f / T) * T * 0.5f;
    k = gain;
    R = 1.0f / (2.0f * q);
    updateStepFactors();
}

void StateVariableFilter::reset() noexcept
{
    g = 1.0f;
    R = 1.0f;
    k = 0.0f;
    updateStepFactors();
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &gainRamp })
        ramp->reset (sampleRate, rampTime);

    const float target = cutoffRamp.getTargetValue();
    cutoff = juce::jlimit (0.0f, juce::jmax (0.0f, maxCutoff), target);

    if (cutoff != target)
        cutoffRamp.setTargetValue (cutoff);

    gain = gainRamp.getTargetValue();
    q = qForResonance (resonanceRamp.getTargetValue());
}

void StateVariableFilter::advanceRamps() noexcept
{
    if (cutoffRamp.isSmoothing())
        cutoff = cutoffRamp.getNextValue();
    else if (resonanceRamp.isSmoothing() || gainRamp.isSmoothing())
        cutoff = cutoffRamp.getTargetValue();
    else
        return;

    q = qForResonance (resonanceRamp.getNextValue());
    gain = gainRamp.getNextValue();
    updateCoefficients();
}

void StateVariableFilter::processBlock (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Nothing in the loop starts a glide, so once the ramps stand they stay.
        if (! isGliding())
        {
            processStanding (left + i, right + i, numSamples - i);
            return;
        }

        advanceRamps();
        left[i] = processSample (left[i], 0);
        right[i] = processSample (right[i], 1);
    }
}

void StateVariableFilter::processStanding (float* left, float* right, int numSamples) noexcept
{
    // The step of processSample() on local copies: the compiler cannot keep members in
    // registers while the loop stores through float pointers.
    const float d = damping, h = normaliser, c = g, twoR = 2.0f * R, bellGain = k;
    const int m = mode;
    float a1 = s1[0], a2 = s2[0], b1 = s1[1], b2 = s2[1];

    auto step = [&] (float x, float& z1, float& z2) noexcept
    {
        const float hp = (x - d * z1 - z2) * h;
        const float a = c * hp;
        const float bp = a + z1;
        z1 = bp + a;
        const float b = c * bp;
        const float lp = b + z2;
        z2 = lp + b;

        switch (m)
        {
            case lowPass:             return lp;
            case bandPass:            return bp;
            case highPass:            return hp;
            case normalisedBandPass:  return twoR * bp;
            case bell:                return x + bellGain * twoR * bp;
            case notch:               return x - twoR * bp;
            case allPass:             return x - 2.0f * twoR * bp;
            case peak:                return lp - hp;
            default:                  return 0.0f;
        }
    };

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = step (left[i], a1, a2);
        right[i] = step (right[i], b1, b2);
    }

    s1[0] = a1;
    s2[0] = a2;
    s1[1] = b1;
    s2[1] = b2;
}

void addStereo (juce::AudioBuffer<float>& destination, juce::AudioBuffer<float>& source, int numSamples) noexcept
{
    jassert (destination.getNumChannels() >= 2 && source.getNumChannels() >= 2);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* d = destination.getWritePointer (ch);
        auto* s = source.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            d[i] += s[i];
    }
}

} // namespace ostrel
