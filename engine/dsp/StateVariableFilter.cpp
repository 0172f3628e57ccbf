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

        /** Four pairs from four samples of each channel, with whole-register conversions. */
        static forcedinline void loadFour (const float* l, const float* r, Pair* pairs) noexcept
        {
            const __m128 a = _mm_loadu_ps (l), b = _mm_loadu_ps (r);
            const __m128 low = _mm_unpacklo_ps (a, b), high = _mm_unpackhi_ps (a, b);
            pairs[0].v = _mm_cvtps_pd (low);
            pairs[1].v = _mm_cvtps_pd (_mm_movehl_ps (low, low));
            pairs[2].v = _mm_cvtps_pd (high);
            pairs[3].v = _mm_cvtps_pd (_mm_movehl_ps (high, high));
        }

        static forcedinline void storeFour (const Pair* pairs, float* l, float* r) noexcept
        {
            const __m128 low = _mm_movelh_ps (_mm_cvtpd_ps (pairs[0].v), _mm_cvtpd_ps (pairs[1].v));
            const __m128 high = _mm_movelh_ps (_mm_cvtpd_ps (pairs[2].v), _mm_cvtpd_ps (pairs[3].v));
            _mm_storeu_ps (l, _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (r, _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
        }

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

        static forcedinline void loadFour (const float* a, const float* b, Pair* pairs) noexcept
        {
            for (int n = 0; n < 4; ++n)
                pairs[n] = load (a[n], b[n]);
        }

        static forcedinline void storeFour (const Pair* pairs, float* a, float* b) noexcept
        {
            for (int n = 0; n < 4; ++n)
                pairs[n].store (a[n], b[n]);
        }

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
    the map's chain is one multiply-add per state. Double precision keeps the weights
    of a low cutoff (1 - 2g^2 h for a 22 Hz high-pass) exact enough that the response
    is the one of the float steps.

    Four steps are also one linear map: the states after them are the states times the
    step's matrix to the fourth plus a weighted sum of the four inputs, and each output
    is the states times a row of weights plus the impulse response over the inputs
    so far. Taken so, the recursion's chain is two multiply-adds per four samples
    instead of per sample, the outputs hang off it where the processor overlaps them,
    and the span costs fewer operations than its four steps. Both channels share one
    register. */
const StateVariableFilter::StandingMap& StateVariableFilter::standingMap() noexcept
{
    if (! mapIsStale)
        return map;

    mapIsStale = false;

    struct Weights
    {
        double x, s, t;

        Weights scaled (double factor) const noexcept         { return { x * factor, s * factor, t * factor }; }
        Weights plus (const Weights& other) const noexcept    { return { x + other.x, s + other.s, t + other.t }; }
        void copyTo (double* w) const noexcept                 { w[0] = x; w[1] = s; w[2] = t; }
    };

    const double c = (double) g, h = (double) normaliser, d = (double) damping;
    const double twoR = 2.0 * (double) R, bellGain = (double) k;

    // hp, bp and lp as weights of (x, s1, s2), from hp = h (x - d s1 - s2),
    // bp = s1 + g hp, lp = s2 + g bp.
    const Weights hp { h, -h * d, -h };
    const Weights bp { c * hp.x, 1.0 + c * hp.s, c * hp.t };
    const Weights lp { c * bp.x, c * bp.s, 1.0 + c * bp.t };
    const Weights x { 1.0, 0.0, 0.0 };

    // s1' = bp + g hp = 2 bp - s1, s2' = lp + g bp = 2 lp - s2.
    const Weights next1 { 2.0 * bp.x, 2.0 * bp.s - 1.0, 2.0 * bp.t };
    const Weights next2 { 2.0 * lp.x, 2.0 * lp.s, 2.0 * lp.t - 1.0 };
    Weights out {};

    switch (mode)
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

    out.copyTo (map.out);
    next1.copyTo (map.next1);
    next2.copyTo (map.next2);

    // The step's matrix on (s1, s2) and its input column.
    const double a11 = next1.s, a12 = next1.t, a21 = next2.s, a22 = next2.t;
    const double b1 = next1.x, b2 = next2.x;
    constexpr int span = StandingMap::span;

    // Output k's state row is out's row times the matrix to the kth; its weight of the
    // input j steps back is out's row times the matrix to the (j - 1)th times the column.
    double row1 = out.s, row2 = out.t;
    map.response[0] = out.x;

    for (int n = 0; n < span; ++n)
    {
        map.spanOut[n][0] = row1;
        map.spanOut[n][1] = row2;

        if (n + 1 < span)
            map.response[n + 1] = row1 * b1 + row2 * b2;

        const double r1 = row1 * a11 + row2 * a21;
        row2 = row1 * a12 + row2 * a22;
        row1 = r1;
    }

    // The states after the span: the input j of the span reaches them through the
    // matrix to the (span - 1 - j)th, the states through the matrix to the span.
    double col1 = b1, col2 = b2;
    double p11 = 1.0, p12 = 0.0, p21 = 0.0, p22 = 1.0;

    for (int j = span - 1; j >= 0; --j)
    {
        map.spanInput1[j] = col1;
        map.spanInput2[j] = col2;

        const double c1 = a11 * col1 + a12 * col2;
        col2 = a21 * col1 + a22 * col2;
        col1 = c1;

        const double q11 = a11 * p11 + a12 * p21, q12 = a11 * p12 + a12 * p22;
        const double q21 = a21 * p11 + a22 * p21, q22 = a21 * p12 + a22 * p22;
        p11 = q11;
        p12 = q12;
        p21 = q21;
        p22 = q22;
    }

    map.spanNext1[0] = p11;
    map.spanNext1[1] = p12;
    map.spanNext2[0] = p21;
    map.spanNext2[1] = p22;
    return map;
}

/** The map at work on a filter's two states, both channels at once. */
struct StateVariableFilter::Standing
{
    explicit Standing (StateVariableFilter& f) noexcept
        : map (f.standingMap()),
          z1 ((double) f.s1[0], (double) f.s1[1]),
          z2 ((double) f.s2[0], (double) f.s2[1])
    {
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
        const Pair y = apply (map.out, in);
        const Pair s = apply (map.next1, in);
        z2 = apply (map.next2, in);
        z1 = s;
        return y;
    }

    /** StandingMap::span steps in place, written out: compilers leave loops this small rolled. */
    forcedinline void steps (Pair* x) noexcept
    {
        static_assert (StandingMap::span == 4, "four steps are written out");
        const auto w = [] (double weight) { return Pair::broadcast (weight); };
        const auto fma = [] (Pair a, double weight, Pair c) { return Pair::multiplyAdd (a, Pair::broadcast (weight), c); };
        const double* h = map.response;
        const double* in1 = map.spanInput1;
        const double* in2 = map.spanInput2;
        const Pair x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];

        // The inputs' sums come first, so that the chain from one span's states to the
        // next is two multiply-adds.
        const Pair into1 = fma (x0, in1[0], fma (x1, in1[1], fma (x2, in1[2], x3 * w (in1[3]))));
        const Pair into2 = fma (x0, in2[0], fma (x1, in2[1], fma (x2, in2[2], x3 * w (in2[3]))));

        const auto output = [this, &fma] (int n, Pair sum) { return fma (z1, map.spanOut[n][0], fma (z2, map.spanOut[n][1], sum)); };
        x[0] = output (0, x0 * w (h[0]));
        x[1] = output (1, fma (x0, h[1], x1 * w (h[0])));
        x[2] = output (2, fma (x0, h[2], fma (x1, h[1], x2 * w (h[0]))));
        x[3] = output (3, fma (x0, h[3], fma (x1, h[2], fma (x2, h[1], x3 * w (h[0])))));

        const Pair s = fma (z1, map.spanNext1[0], fma (z2, map.spanNext1[1], into1));
        z2 = fma (z1, map.spanNext2[0], fma (z2, map.spanNext2[1], into2));
        z1 = s;
    }

    forcedinline Pair apply (const double* w, Pair in) const noexcept
    {
        return Pair::multiplyAdd (Pair::broadcast (w[1]), z1, Pair::multiplyAdd (Pair::broadcast (w[2]), z2, in * Pair::broadcast (w[0])));
    }

    const StandingMap& map;
    Pair z1, z2;
};

OSTREL_FUSED_CLONES void StateVariableFilter::processStanding (float* left, float* right, int numSamples) noexcept
{
    constexpr int span = StandingMap::span;
    static_assert (span == 4, "the pairs are loaded four at a time");
    Standing f (*this);
    int i = 0;

    for (; i + span <= numSamples; i += span)
    {
        Pair x[span];
        Pair::loadFour (left + i, right + i, x);
        f.steps (x);
        Pair::storeFour (x, left + i, right + i);
    }

    for (; i < numSamples; ++i)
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
    constexpr int span = StandingMap::span;
    Standing a (first), b (second);

    for (; i + span <= numSamples; i += span)
    {
        Pair x[span];
        Pair::loadFour (left + i, right + i, x);
        a.steps (x);
        b.steps (x);
        Pair::storeFour (x, left + i, right + i);
    }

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
