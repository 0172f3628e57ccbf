#pragma once

#include "dsp/Playback.h"

/** The envelope gate of one echo line's noise.

    The gate follows the plug-in's input: it rises toward 1 with a 150 ms time
    constant while the sum of the input's two channels is louder than -30 dB, and
    falls with a 500 ms time constant otherwise. Until the first preparation both
    coefficients are 0, so the gate stays shut.
*/
struct NoiseEnvelope
{
    double sampleRate = 44100.0;
    float threshold = 0.05f;
    float gain = 1.0f;
    float level = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;

    /** Sets the -30 dB threshold and the coefficients for the host rate (44100 Hz
        when the host gives none) and shuts the gate. */
    void prepare (double hostSampleRate) noexcept;

    /** Shuts the gate at once. */
    void clear() noexcept  { level = 0.0f; }

    /** Adds the player's output, scaled by the gate, to the destination. The
        detector is the block's dry input. The player renders (and moves on) on
        every sample, open gate or not. Audio thread. */
    void addEnvelopedNoise (ostrel::Playback& noise,
                            const float* detectorLeft, const float* detectorRight,
                            float* left, float* right, int numSamples) noexcept;
};
