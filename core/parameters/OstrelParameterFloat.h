#pragma once

#include "ParameterCallback.h"
#include "LinearRamp.h"
#include <optional>

namespace ostrel
{

/** A continuous host parameter whose value is held in physical units.

    Its range, remap functions and texts come from one of twelve display kinds,
    or from an explicit range and text functions. Values travel normalised.

    A parse function gives the physical value of a typed text, or NaN for a text
    that holds nothing it can read ("abc", an empty text): such a text changes
    nothing, wherever it is typed.
*/
class OstrelParameterFloat : public juce::RangedAudioParameter
{
public:
    using TextFunction = std::function<juce::String (float physical, float normalised, int maximumLength)>;
    using ParseFunction = std::function<float (const juce::String&)>;

    enum DisplayKind
    {
        percent = 0,
        bipolarPercent,
        gainDecibelsInf,
        gainDecibels,
        frequencyLog,
        frequencyQuartic,
        signedNumber,
        plainNumber,
        pan,
        stereoWidth,
        bipolarOffset,
        bipolarOffsetNegative,
        numDisplayKinds
    };

    /** Range and texts from a display kind (0..11); start and end are ignored by the fixed-range kinds. */
    OstrelParameterFloat (const juce::ParameterID& id, float defaultNormalised, ParameterChangeCallback onChange,
                          int displayKind, float rangeStart, float rangeEnd);

    /** Explicit range and text functions; an empty function falls back to a plain number. */
    OstrelParameterFloat (const juce::ParameterID& id, float defaultNormalised, juce::NormalisableRange<float> range,
                          TextFunction valueToText, ParseFunction textToValue, ParameterChangeCallback onChange);

    float getValue() const override;
    void setValue (float newNormalised) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalised, int maximumLength) const override;
    /** readText()'s value, or the value already held for a text it can't read, so
        that a host which sets whatever it gets back changes nothing. */
    float getValueForText (const juce::String& text) const override;

    /** The normalised value of a typed text; nothing when the text holds nothing
        the parameter can read. */
    std::optional<float> readText (const juce::String& text) const;
    bool isMetaParameter() const override  { return metaParameter; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override  { return range; }

    /** Makes the current value the default that resets return to. Only while the
        owner is being built, before any host can read the default. */
    void adoptCurrentValueAsDefault() noexcept  { defaultValue = value.load(); }

    /** Current value in physical units. */
    float getPhysicalValue() const noexcept  { return value.load(); }

    /** Multiplies a stereo pair in place by the value ramp. Audio thread. */
    void applyGainRamp (float* left, float* right, int numSamples) noexcept  { valueRamp.applyGain (left, right, numSamples); }

    /** Follows the value in physical units; read by the audio engine. */
    LinearRamp valueRamp;

    //==============================================================================
    // The display kinds' text functions.
    static juce::String percentToText (float p, float, int);
    static juce::String bipolarPercentToText (float p, float, int);
    static juce::String gainDecibelsInfToText (float p, float, int);
    static juce::String gainDecibelsToText (float p, float, int);
    static juce::String frequencyToText (float p, float, int);
    static juce::String signedNumberToText (float p, float, int);
    static juce::String plainNumberToText (float p, float, int);
    static juce::String panToText (float p, float, int);
    static juce::String stereoWidthToText (float p, float, int);
    static juce::String bipolarOffsetToText (float p, float, int);

    static float percentFromText (const juce::String&);
    static float bipolarPercentFromText (const juce::String&);
    static float decibelsFromText (const juce::String&);
    static float frequencyFromText (const juce::String&);
    static float signedNumberFromText (const juce::String&);
    static float plainNumberFromText (const juce::String&);
    static float panFromText (const juce::String&);
    static float stereoWidthFromText (const juce::String&);
    static float bipolarOffsetFromText (const juce::String&);

    // The display kinds' remap functions: (range start, range end, value).
    static float unitFrom0To1 (float a, float b, float v);
    static float unitTo0To1 (float a, float b, float x);
    static float gainFrom0To1 (float a, float b, float v);
    static float gainTo0To1 (float a, float b, float x);
    static float logFrom0To1 (float a, float b, float v);
    static float logTo0To1 (float a, float b, float x);
    static float quarticFrom0To1 (float a, float b, float v);
    static float quarticTo0To1 (float a, float b, float x);
    static float linearFrom0To1 (float a, float b, float v);
    static float linearTo0To1 (float a, float b, float x);
    static float squareFrom0To1 (float a, float b, float v);
    static float squareTo0To1 (float a, float b, float x);
    static float panFrom0To1 (float a, float b, float v);
    static float panTo0To1 (float a, float b, float x);
    static float offsetFrom0To1 (float a, float b, float v);
    static float offsetTo0To1 (float a, float b, float x);

    /** The range a display kind gives for a start and an end. */
    static juce::NormalisableRange<float> rangeForKind (int displayKind, float rangeStart, float rangeEnd);

private:
    void initialise (float defaultNormalised);
    float snap (float physical) const  { return range.snapToLegalValue (physical); }

    /** A normalised value held to 0..1, NaN the default. */
    float heldToRange (float normalised) const noexcept;

    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    TextFunction textFunction;
    ParseFunction parseFunction;
    ParameterChangeCallback onChange;
    bool metaParameter = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelParameterFloat)
};

/** The normalised value a text typed into any parameter gives, or nothing when the
    parameter can't read it. Every place that takes typed text asks here. */
std::optional<float> valueForTypedText (const juce::AudioProcessorParameter& parameter, const juce::String& text);

} // namespace ostrel
