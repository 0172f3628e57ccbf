/*
 * Keeps the current choice as a whole index in an atomic float and talks to the host in 0..1.
 * Every normalised value goes through the range's scaling and then its snap, so setting, reading
 * and printing agree on one index. setValue() stores first and then calls the callback on the
 * thread that called it.
 */
#include "OstrelParameterChoice.h"

namespace ostrel
{

namespace
{
    // With five choices the range ends at 4: a normalised 0.3 becomes 1.2, snaps to index 1 and
    // reads back as 0.25.
    juce::NormalisableRange<float> indexRange (int numChoices)
    {
        juce::NormalisableRange<float> range (
            0.0f, (float) juce::jmax (0, numChoices - 1),
            [] (float, float end, float v)     { return juce::jlimit (0.0f, end, end * v); },
            [] (float, float end, float i)     { return juce::jlimit (0.0f, 1.0f, i / end); },
            [] (float start, float end, float v) { return (float) juce::roundToInt (juce::jlimit (start, end, v)); });
        // The snap function above does the rounding; the interval only tells readers of the range
        // that its steps are whole.
        range.interval = 1.0f;
        return range;
    }
}

OstrelParameterChoice::OstrelParameterChoice (const juce::ParameterID& id, float defaultNormalised,
                                              ParameterChangeCallback callback, const juce::StringArray& choiceTexts)
    : RangedAudioParameter (idWithoutBlanks (id), id.getParamID()),
      choices (choiceTexts),
      range (indexRange (choiceTexts.size())),
      onChange (std::move (callback))
{
    // Only the value is set here; the callback stays silent until the first setValue().
    defaultValue = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, defaultNormalised)));
    value.store (defaultValue);
}

float OstrelParameterChoice::getValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (value.load()));
}

float OstrelParameterChoice::heldToRange (float normalised) const noexcept
{
    // NaN passes jlimit unchanged and would be rounded to an index no one chose.
    return std::isnan (normalised) ? getDefaultValue() : juce::jlimit (0.0f, 1.0f, normalised);
}

void OstrelParameterChoice::setValue (float newNormalised)
{
    value.exchange (range.snapToLegalValue (range.convertFrom0to1 (heldToRange (newNormalised))));

    // Reports the snapped value, not the host's, and does so even when the index has not changed.
    if (onChange)
        onChange (getName (maxCallbackNameLength), getValue());
}

float OstrelParameterChoice::getDefaultValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (defaultValue));
}

juce::String OstrelParameterChoice::getText (float normalised, int) const
{
    const int index = (int) range.snapToLegalValue (range.convertFrom0to1 (heldToRange (normalised)));
    // With an empty list the index is 0, and StringArray answers an index past its end with an
    // empty string.
    return choices[index];
}

// A text that is not in the list gives -1, which the snap lifts to 0, the first choice.
float OstrelParameterChoice::getValueForText (const juce::String& text) const
{
    // Case-sensitive: a typed text must match the printed choice exactly.
    return range.convertTo0to1 (range.snapToLegalValue ((float) choices.indexOf (text, false)));
}

} // namespace ostrel
