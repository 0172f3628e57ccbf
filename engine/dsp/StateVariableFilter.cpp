#include "StateVariableFilter.h"
#include "FastMath.h"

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

/** A standing filter's step on local copies of its coefficients and states: the
    compiler cannot keep members in registers while a loop stores through float
    pointers. The arithmetic is processSample()'s. */
struct StateVariableFilter::Standing
{
    explicit Standing (const StateVariableFilter& f) noexcept
        : d (f.damping), h (f.normaliser), c (f.g), twoR (2.0f * f.R), bellGain (f.k), mode (f.mode),
          z1 { f.s1[0], f.s1[1] }, z2 { f.s2[0], f.s2[1] }
    {
    }

    void storeInto (StateVariableFilter& f) const noexcept
    {
        f.s1[0] = z1[0];
        f.s1[1] = z1[1];
        f.s2[0] = z2[0];
        f.s2[1] = z2[1];
    }

    float step (float x, int channel) noexcept
    {
        float& s = z1[channel];
        float& t = z2[channel];
        const float hp = (x - d * s - t) * h;
        const float a = c * hp;
        const float bp = a + s;
        s = bp + a;
        const float b = c * bp;
        const float lp = b + t;
        t = lp + b;

        switch (mode)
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
    }

    const float d, h, c, twoR, bellGain;
    const int mode;
    float z1[2], z2[2];
};

OSTREL_FUSED_CLONES void StateVariableFilter::processStanding (float* left, float* right, int numSamples) noexcept
{
    Standing f (*this);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = f.step (left[i], 0);
        right[i] = f.step (right[i], 1);
    }

    f.storeInto (*this);
}

OSTREL_FUSED_CLONES void StateVariableFilter::processInSeries (StateVariableFilter& first, StateVariableFilter& second,
                                           float* left, float* right, int numSamples) noexcept
{
    int i = 0;

    for (; i < numSamples && (first.isGliding() || second.isGliding()); ++i)
    {
        const float l = first.processSampleRamped (left[i], 0);
        const float r = first.processSampleRamped (right[i], 1);
        left[i] = second.processSampleRamped (l, 0);
        right[i] = second.processSampleRamped (r, 1);
    }

    // Both standing: one loop, so that the two recursions overlap.
    Standing a (first), b (second);

    for (; i < numSamples; ++i)
    {
        const float l = a.step (left[i], 0);
        const float r = a.step (right[i], 1);
        left[i] = b.step (l, 0);
        right[i] = b.step (r, 1);
    }

    a.storeInto (first);
    b.storeInto (second);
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
