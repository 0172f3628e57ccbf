#pragma once

#include "../../core/parameters/LinearRamp.h"

namespace ostrel
{

// Placeholder until the noise player lands: it has no source and adds nothing.
class Playback
{
public:
    Playback()                                              { gainRamp.setCurrentAndTargetValue (1.0f); panRamp.setCurrentAndTargetValue (0.5f); }

    void prepare (double sampleRate) noexcept               { gainRamp.reset (sampleRate, 0.01); panRamp.reset (sampleRate, 0.01); }
    void renderSample (float&, float&) noexcept {}
    void renderAdd (float*, float*, int) noexcept {}

    LinearRamp gainRamp, panRamp;
};

} // namespace ostrel

/** The envelope gate of one line's enveloped noise. */
struct NoiseEnvelope
{
    double sampleRate = 44100.0;
    float threshold = 0.05f;
    float gain = 1.0f;
    float level = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
};
