#pragma once

#include "ParameterCallback.h"

namespace ostrel
{

/** A host parameter over the indices of a list of choice texts; no ramp. */
class OstrelParameterChoice : public juce::RangedAudioParameter
{
public:
    OstrelParameterChoice (const juce::ParameterID& id, float defaultNormalised,
                           ParameterChangeCallback onChange, const juce::StringArray& choices);

    float getValue() const override;
    void setValue (float newNormalised) override;
    float getDefaultValue() const override;
    int getNumSteps() const override       { return choices.size(); }
    bool isDiscrete() const override       { return true; }
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override    { return automatable; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override  { return range; }

    /** Makes the current value the default that resets return to. Only while the
        owner is being built, before any host can read the default. */
    void adoptCurrentValueAsDefault() noexcept  { defaultValue = value.load(); }

    /** The current choice index. */
    int getIndex() const noexcept          { return (int) value.load(); }

    /** The text of the current choice. */
    juce::String getCurrentChoiceText() const  { return choices[getIndex()]; }

    const juce::StringArray& getChoices() const noexcept  { return choices; }

private:
    /** A normalised value held to 0..1, NaN the default. */
    float heldToRange (float normalised) const noexcept;

    juce::StringArray choices;
    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    ParameterChangeCallback onChange;
    bool automatable = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelParameterChoice)
};

} // namespace ostrel
