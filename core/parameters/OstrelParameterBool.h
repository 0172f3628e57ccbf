#pragma once

#include "ParameterCallback.h"
#include "LinearRamp.h"

namespace ostrel
{

/** A two-state host parameter with fixed state texts and a forgiving parser.

    Its ramp walks between 0 and 1 and serves the audio engine as a gain or a
    crossfade weight.
*/
class OstrelParameterBool : public juce::RangedAudioParameter
{
public:
    /** stateTexts: { off text, on text }. */
    OstrelParameterBool (const juce::ParameterID& id, bool defaultState,
                         ParameterChangeCallback onChange, const juce::StringArray& stateTexts);

    float getValue() const override        { return value.load(); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override       { return 2; }
    bool isDiscrete() const override       { return true; }
    bool isBoolean() const override        { return true; }
    juce::String getText (float value, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override  { return range; }

    /** Makes the current value the default that resets return to. Only while the
        owner is being built, before any host can read the default. */
    void adoptCurrentValueAsDefault() noexcept  { defaultValue = value.load(); }

    bool isOn() const noexcept             { return value.load() >= 0.5f; }

    /** Multiplies a stereo pair in place by the switch's ramp. Audio thread. */
    void applyGainRamp (float* left, float* right, int numSamples) noexcept  { ramp.applyGain (left, right, numSamples); }

    /** Follows the value; read by the audio engine as a 0..1 gain. */
    LinearRamp ramp;

private:
    bool parse (const juce::String& text) const;

    juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    juce::String offText, onText;
    juce::StringArray onWords, offWords;
    ParameterChangeCallback onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelParameterBool)
};

} // namespace ostrel
