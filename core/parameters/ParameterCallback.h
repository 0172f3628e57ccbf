#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostrel
{

/** Called after every value change with the parameter's name (cut to 50 characters)
    and its new normalised value. May run on any thread. */
using ParameterChangeCallback = std::function<void (const juce::String& name, float normalisedValue)>;

/** The ID of every framework parameter is its name with every blank removed. */
inline juce::ParameterID idWithoutBlanks (const juce::ParameterID& id)
{
    return { id.getParamID().removeCharacters (" "), id.getVersionHint() };
}

constexpr int maxCallbackNameLength = 50;

} // namespace ostrel
