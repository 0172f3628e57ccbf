/*
 * Opens and closes a noise player's level with the loudness of a separate detector signal, one
 * sample at a time.
 */
#include "NoiseEnvelope.h"

#include <cmath>

void NoiseEnvelope::prepare (double hostSampleRate) noexcept
{
    const double rate = hostSampleRate > 0.0 ? hostSampleRate : 44100.0;

    sampleRate = rate;
    threshold = 0.031623f;
    gain = 1.0f;
    level = 0.0f;
    // The share of the remaining distance to 1 covered per sample; at 44100 Hz the gate reaches
    // about 63% after 6615 samples.
    attackCoefficient = (float) (1.0 - std::exp (-1.0 / (rate * 0.15)));
    releaseCoefficient = (float) std::exp (-1.0 / (rate * 0.5));
}

void NoiseEnvelope::addEnvelopedNoise (ostrel::Playback& noise,
                                       const float* detectorLeft, const float* detectorRight,
                                       float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // The channels are summed before the magnitude: an input with L = -R
        // reads as silence.
        const float detected = std::abs (detectorLeft[i] + detectorRight[i]);

        // Both branches keep level within 0 to 1: one closes part of the gap to 1, the other
        // shrinks it toward 0.
        if (detected > threshold)
            level += (1.0f - level) * attackCoefficient;
        else
            level *= releaseCoefficient;

        const float amount = level * gain;

        float noiseLeft = 0.0f;
        float noiseRight = 0.0f;
        noise.renderSample (noiseLeft, noiseRight);

        left[i] += amount * noiseLeft;
        right[i] += amount * noiseRight;
    }
}
