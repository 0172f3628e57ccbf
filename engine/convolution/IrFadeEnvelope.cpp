/*
 * Scales both ends of an audio buffer by curved gain ramps and draws such ramps as paths. Either
 * way fadeLength() turns a fraction into whole steps, shapeFor() turns curve and range into a
 * middle gain, and a GainSeries is stepped once per sample or point. set() stores its values one
 * by one, so an apply() running meanwhile may combine old and new ones.
 */
#include "IrFadeEnvelope.h"

#include <cmath>

namespace ostrel
{

namespace
{
    float limitedOr (float value, float low, float high, float fallback) noexcept
    {
        // The comparisons in jlimit are false for NaN and would let it through.
        return std::isnan (value) ? fallback : juce::jlimit (low, high, value);
    }

    /** s_k = s_(k-1) q + t: one multiply-add per sample instead of a power. */
    class GainSeries
    {
    public:
        GainSeries (int length, float shape) noexcept
        {
            q = std::pow (1.0 / (double) shape - 1.0, 2.0 / (double) length);
            const double qL = std::pow (q, (double) length);
            // A shape of 0.5 makes q 1 and the quotient 0 / 0, so the steps become an even 1 /
            // length. Length 4 and shape 0.2 give q = 2, t = 1/15 and gains 1/15, 3/15, 7/15 and
            // 1; the second, at the middle, is the shape.
            t = (qL == q) ? 1.0 / (double) length : (q - 1.0) / (qL - 1.0);
        }

        double next() noexcept
        {
            s = s * q + t;
            return s;
        }

    private:
        double q = 1.0, t = 1.0, s = 0.0;
    };
}

void IrFadeEnvelope::set (float newFadeIn, float newFadeInCurve, float newFadeOut, float newFadeOutCurve, float newRangeDb) noexcept
{
    fadeIn.exchange (newFadeIn);
    fadeInCurve.exchange (newFadeInCurve);
    fadeOut.exchange (newFadeOut);
    fadeOutCurve.exchange (newFadeOutCurve);
    rangeDb.exchange (newRangeDb);
}

float IrFadeEnvelope::shapeFor (float curve, float range) noexcept
{
    const float k = limitedOr (curve, 0.0f, 1.0f, 0.5f);
    const float r = limitedOr (range, minRangeDb, maxRangeDb, 80.0f);

    if (k <= 0.5f)
    {
        // The middle gain in dB, from -range at curve 0 to -6 at 0.5. Range 80 and curve 0.25 give
        // 74 * 0.5 - 80 = -43 dB, a gain near 0.007; curve 0.75 mirrors that to about 0.993.
        const float x = (r - 6.0f) * 2.0f * k - r;
        return x <= -100.0f ? 0.0f : std::pow (10.0f, x / 20.0f);
    }

    const float x = (r - 6.0f) * 2.0f * (1.0f - k) - r;
    return x <= -100.0f ? 1.0f : 1.0f - std::pow (10.0f, x / 20.0f);
}

int IrFadeEnvelope::fadeLength (float fraction, int limit) noexcept
{
    const float length = std::nearbyint ((float) limit * fraction);
    // Clamping before the cast matters: converting an infinite or huge float to int is undefined.
    return std::isnan (length) ? 0 : (int) juce::jlimit (0.0f, (float) juce::jmax (0, limit), length);
}

double IrFadeEnvelope::gainAt (int k, int length, float shape) noexcept
{
    const double q = std::pow (1.0 / (double) shape - 1.0, 2.0 / (double) length);
    const double qL = std::pow (q, (double) length);

    if (qL == q)
        return (double) k / (double) length;

    return (std::pow (q, (double) k) - 1.0) / (qL - 1.0);
}

void IrFadeEnvelope::apply (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept
{
    const float in = fadeIn.load();
    const float inCurve = fadeInCurve.load();
    const float out = fadeOut.load();
    const float outCurve = fadeOutCurve.load();
    const float range = rangeDb.load();

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (numSamples <= 0)
        return;

    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    if (in > 0.0f)
    {
        const int length = fadeLength (in, numSamples);
        GainSeries gains (length, shapeFor (inCurve, range));

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][0] = 0.0f;

        for (int k = 1; k < length; ++k)
        {
            const double s = gains.next();

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][k] = (float) ((double) channels[ch][k] * s);
        }
    }

    if (out < 1.0f)
    {
        // A negative start counts as 0. With 1000 samples and a start of 0.75 the length is 250:
        // sample 999 becomes 0, and 998 down to 750 get s_1 to s_249.
        const int length = fadeLength (1.0f - juce::jmax (0.0f, out), numSamples);
        GainSeries gains (length, shapeFor (outCurve, range));
        const int last = numSamples - 1;

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][last] = 0.0f;

        for (int k = 1; k < length; ++k)
        {
            const double s = gains.next();

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][last - k] = (float) ((double) channels[ch][last - k] * s);
        }
    }
}

juce::Path IrFadeEnvelope::createFadeInPath (float in, float curve, int width, int height, float range)
{
    juce::Path path;

    // Negated so that NaN also returns an empty path.
    if (! (in > 0.0f))
        return path;

    const int length = fadeLength (in, width);
    GainSeries gains (length, shapeFor (curve, range));
    path.startNewSubPath (0.0f, (float) height + 1.0f);

    // Point i takes s_(i+1), one step ahead of apply(), so the last point reaches gain 1 at y = 0.
    for (int i = 0; i < length; ++i)
        path.lineTo ((float) i, (float) ((double) (height + 2) * (1.0 - gains.next())));

    return path;
}

juce::Path IrFadeEnvelope::createFadeOutPath (float out, float curve, int width, int height, float range)
{
    juce::Path path;

    if (! (out < 1.0f))
        return path;

    const int length = fadeLength (1.0f - juce::jmax (0.0f, out), width);
    GainSeries gains (length, shapeFor (curve, range));
    path.startNewSubPath ((float) width, (float) height + 1.0f);

    for (int i = 0; i < length; ++i)
        path.lineTo ((float) (width - i), (float) ((double) (height + 2) * (1.0 - gains.next())));

    return path;
}

} // namespace ostrel
