#pragma once

// Signals for the convolver engine's tests, which work on JUCE buffers.

#include <juce_audio_basics/juce_audio_basics.h>
#include "ConvolutionTestSupport.h"

namespace convolution_test
{

/** Two channels of independent reproducible noise. */
inline juce::AudioBuffer<float> stereoNoise (int length, unsigned seed)
{
    juce::AudioBuffer<float> b (2, length);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto x = noise ((std::size_t) length, seed + (unsigned) ch);
        b.copyFrom (ch, 0, x.data(), length);
    }

    return b;
}

} // namespace convolution_test
