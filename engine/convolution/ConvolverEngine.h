#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "../../core/parameters/OstrelParameterBool.h"

namespace ostrel
{

// Placeholder until the convolution engine lands: it holds no impulse response and passes its input.
class ConvolverEngine
{
public:
    void loadImpulseResponse (const void*, juce::uint64, double, double, float) {}
    void processBlock (juce::AudioBuffer<float>&, int, OstrelParameterBool&) noexcept {}
    void reset() noexcept {}
    void clearImpulseResponse() {}
    void setWetLevel (double) noexcept {}
    void clearLoadedFlag() noexcept     { loaded.store (0); }

    std::atomic<juce::uint8> loaded { 0 }, busy { 0 }, resetting { 0 };
};

} // namespace ostrel
