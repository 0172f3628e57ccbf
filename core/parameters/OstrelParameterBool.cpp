/*
 * Turns host values and typed words into a two-state parameter. Each accepted value is stored
 * atomically, posted to the ramp that the audio thread reads, and then reported through the
 * callback. Typed text is matched against word lists built once in the constructor.
 */
#include "OstrelParameterBool.h"

namespace ostrel
{

OstrelParameterBool::OstrelParameterBool (const juce::ParameterID& id, bool defaultState,
                                          ParameterChangeCallback callback, const juce::StringArray& stateTexts)
    : RangedAudioParameter (idWithoutBlanks (id), id.getParamID()),
      defaultValue (defaultState ? 1.0f : 0.0f),
      offText (stateTexts[0]),
      onText (stateTexts[1]),
      onChange (std::move (callback))
{
    value.store (defaultValue);

    for (auto* word : { "on", "yes", "true", "enable", "enabled" })
        onWords.add (TRANS (word));
    // The parameter's own state texts join the lists, so what getText() shows can be typed back.
    onWords.add (onText);

    for (auto* word : { "off", "no", "false", "disable", "disabled" })
        offWords.add (TRANS (word));
    offWords.add (offText);
}

void OstrelParameterBool::setValue (float newValue)
{
    // Hosts and stored states may send anything; the ramp is a gain, so keep it
    // inside 0..1 while leaving in-between values as they came.
    const float v = std::isfinite (newValue) ? juce::jlimit (0.0f, 1.0f, newValue) : defaultValue;

    value.exchange (v);
    ramp.postTargetValue (v);

    // Runs on the calling thread after the store and reports the limited value: 1.7 arrives as 1.
    if (onChange)
        onChange (getName (maxCallbackNameLength), getValue());
}

juce::String OstrelParameterBool::getText (float v, int) const
{
    return v >= 0.5f ? onText : offText;
}

float OstrelParameterBool::getValueForText (const juce::String& text) const
{
    return parse (text) ? 1.0f : 0.0f;
}

bool OstrelParameterBool::parse (const juce::String& text) const
{
    // Case is ignored, and a word found in both lists reads as on.
    if (onWords.contains (text, true))
        return true;

    if (offWords.contains (text, true))
        return false;

    // Other text counts as a number: "2" is on, while "0" or an unknown word is off.
    return text.getIntValue() != 0;
}

} // namespace ostrel
