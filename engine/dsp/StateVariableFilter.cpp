#include "StateVariableFilter.h"
#include "FastMath.h"

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

namespace ostrel
{

namespace
{
    /** A stereo pair of doubles, left and right, in one register where the processor has one. */
    struct Pair
    {
       #if defined (__SSE2__) || defined (_M_X64)
        __m128d v;

        static forcedinline Pair load (float l, float r) noexcept           { return { _mm_set_pd ((double) r, (double) l) }; }
        static forcedinline Pair broadcast (double x) noexcept              { return { _mm_set1_pd (x) }; }
        static forcedinline Pair multiplyAdd (Pair a, Pair b, Pair c) noexcept { return { _mm_add_pd (_mm_mul_pd (a.v, b.v), c.v) }; }
        forcedinline Pair operator* (Pair other) const noexcept             { return { _mm_mul_pd (v, other.v) }; }
        forcedinline double left() const noexcept                           { return _mm_cvtsd_f64 (v); }
        forcedinline double right() const noexcept                          { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
        Pair() noexcept : v (_mm_setzero_pd()) {}
        Pair (__m128d x) noexcept : v (x) {}
        Pair (double l, double r) noexcept : v (_mm_set_pd (r, l)) {}
       #else
        double l = 0.0, r = 0.0;

        static forcedinline Pair load (float a, float b) noexcept           { return { (double) a, (double) b }; }
        static forcedinline Pair broadcast (double x) noexcept              { return { x, x }; }
        static forcedinline Pair multiplyAdd (Pair a, Pair b, Pair c) noexcept { return { a.l * b.l + c.l, a.r * b.r + c.r }; }
        forcedinline Pair operator* (Pair other) const noexcept             { return { l * other.l, r * other.r }; }
        forcedinline double left() const noexcept                           { return l; }
        forcedinline double right() const noexcept                          { return r; }
        Pair() noexcept = default;
        Pair (double a, double b) noexcept : l (a), r (b) {}
       #endif

        forcedinline void store (float& a, float& b) const noexcept         { a = (float) left(); b = (float) right(); }
    };
}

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
    // Silence through a standing filter at rest stays silence in every mode.
    if (isAtRest() && isSilent (left, right, numSamples))
        return;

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

/** A standing filter's step, written as the linear map it is: each output and both
    next states are weighted sums of the input and the two states, with the weights
    taken once from the coefficients, in double precision. The topology's own order
    of operations makes every step a chain of seven dependent multiplies and adds;
    the map's chain is one multiply-add per state, so the loops run at the
    arithmetic's rate instead of its latency. Double precision keeps the weights
    of a low cutoff (1 - 2g^2 h for a 22 Hz high-pass) exact enough that the
    response is the one of the float steps. Both channels share one register. */
struct StateVariableFilter::Standing
{
    explicit Standing (const StateVariableFilter& f) noexcept
    {
        const double c = (double) f.g, h = (double) f.normaliser, d = (double) f.damping;
        const double twoR = 2.0 * (double) f.R, bellGain = (double) f.k;

        // hp, bp and lp as weights of (x, s1, s2), from hp = h (x - d s1 - s2),
        // bp = s1 + g hp, lp = s2 + g bp.
        const Weights hp { h, -h * d, -h };
        const Weights bp { c * hp.x, 1.0 + c * hp.s, c * hp.t };
        const Weights lp { c * bp.x, c * bp.s, 1.0 + c * bp.t };
        const Weights x { 1.0, 0.0, 0.0 };

        // s1' = bp + g hp = 2 bp - s1, s2' = lp + g bp = 2 lp - s2.
        next1 = { 2.0 * bp.x, 2.0 * bp.s - 1.0, 2.0 * bp.t };
        next2 = { 2.0 * lp.x, 2.0 * lp.s, 2.0 * lp.t - 1.0 };

        switch (f.mode)
        {
            case lowPass:             out = lp; break;
            case bandPass:            out = bp; break;
            case highPass:            out = hp; break;
            case normalisedBandPass:  out = bp.scaled (twoR); break;
            case bell:                out = x.plus (bp.scaled (bellGain * twoR)); break;
            case notch:               out = x.plus (bp.scaled (-twoR)); break;
            case allPass:             out = x.plus (bp.scaled (-2.0 * twoR)); break;
            case peak:                out = lp.plus (hp.scaled (-1.0)); break;
            default:                  out = { 0.0, 0.0, 0.0 }; break;
        }

        z1 = Pair ((double) f.s1[0], (double) f.s1[1]);
        z2 = Pair ((double) f.s2[0], (double) f.s2[1]);
    }

    void storeInto (StateVariableFilter& f) const noexcept
    {
        f.s1[0] = (float) z1.left();
        f.s1[1] = (float) z1.right();
        f.s2[0] = (float) z2.left();
        f.s2[1] = (float) z2.right();
    }

    forcedinline Pair step (Pair in) noexcept
    {
        const Pair y = out.apply (in, z1, z2);
        const Pair s = next1.apply (in, z1, z2);
        z2 = next2.apply (in, z1, z2);
        z1 = s;
        return y;
    }

    struct Weights
    {
        double x, s, t;

        Weights scaled (double factor) const noexcept         { return { x * factor, s * factor, t * factor }; }
        Weights plus (const Weights& other) const noexcept    { return { x + other.x, s + other.s, t + other.t }; }

        forcedinline Pair apply (Pair in, Pair first, Pair second) const noexcept
        {
            return Pair::multiplyAdd (Pair::broadcast (s), first,
                                      Pair::multiplyAdd (Pair::broadcast (t), second, in * Pair::broadcast (x)));
        }
    };

    Weights out {}, next1 {}, next2 {};
    Pair z1, z2;
};

OSTREL_FUSED_CLONES void StateVariableFilter::processStanding (float* left, float* right, int numSamples) noexcept
{
    Standing f (*this);

    for (int i = 0; i < numSamples; ++i)
        f.step (Pair::load (left[i], right[i])).store (left[i], right[i]);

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
        b.step (a.step (Pair::load (left[i], right[i]))).store (left[i], right[i]);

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
