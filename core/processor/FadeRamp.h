#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ostrel
{

/** A linear gain fade: a plain record, copied by value.

    A fade-in ramp moves while its gain is below 1; a fade-out ramp moves while
    its gain is above its floor. A ramp that does not move is finished.
*/
struct FadeRamp
{
    float step = 0.01f;
    float gain = 1.0f;
    float floor = 0.0f;
    int fadingOut = 0;

    bool isFadeOut() const noexcept  { return fadingOut != 0; }

    bool isMoving() const noexcept
    {
        return isFadeOut() ? gain > floor : gain < 1.0f;
    }

    /** Applies the ramp to the first n samples of every channel of the buffer. */
    void apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        const int numChannels = buffer.getNumChannels();
        auto* const* channels = buffer.getArrayOfWritePointers();

        if (isFadeOut())
        {
            for (int i = 0; i < numSamples; ++i)
            {
                if (floor > gain)
                    gain = floor;

                for (int ch = 0; ch < numChannels; ++ch)
                    channels[ch][i] *= gain;

                gain -= step;
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                if (gain < 1.0f)
                    for (int ch = 0; ch < numChannels; ++ch)
                        channels[ch][i] *= gain;

                gain += step;
            }
        }

        buffer.setNotClear();
    }
};

} // namespace ostrel
