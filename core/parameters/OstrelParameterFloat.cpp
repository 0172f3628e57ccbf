/*
 * Keeps one value in physical units and converts it at the edges. A normalised value coming in is
 * held to 0..1, mapped through the range, snapped and stored; the ramp's target and the change
 * callback follow from that stored value. Reads take the way back, snapping again before they
 * normalise. Texts go through the two functions picked at construction, which work on physical
 * values, so both constructors must fill them before initialise() runs.
 */
#include "OstrelParameterFloat.h"
#include "../files/OutsideNumber.h"

namespace ostrel
{

namespace
{
    // Finds the decimals a step needs by scaling it by 10^7 and stripping trailing zeros: 0.25
    // gives 2500000, loses five zeros and leaves 2 places. An interval of 0 means no step and gets
    // all 7.
    int decimalPlacesForInterval (float interval)
    {
        if (interval == 0.0f)
            return 7;

        if (interval == std::floor (interval))
            return 0;

        // Rounding absorbs float error: 0.01f scales to just under 100000 and still ends at 2
        // places.
        auto v = std::abs (juce::roundToInt ((double) interval * 1.0e7));
        int places = 7;

        // The places > 0 test also ends the loop when v is 0, which divides by 10 forever.
        while (v % 10 == 0 && places > 0)
        {
            v /= 10;
            --places;
        }

        return places;
    }
}

// The ID loses its blanks, while the name keeps the text of the ID as passed in.
OstrelParameterFloat::OstrelParameterFloat (const juce::ParameterID& id, float defaultNormalised,
                                            ParameterChangeCallback callback, int displayKind,
                                            float rangeStart, float rangeEnd)
    : RangedAudioParameter (idWithoutBlanks (id), id.getParamID()),
      range (rangeForKind (displayKind, rangeStart, rangeEnd)),
      onChange (std::move (callback))
{
    switch (displayKind)
    {
        case percent:               textFunction = percentToText;         parseFunction = percentFromText;        break;
        case bipolarPercent:        textFunction = bipolarPercentToText;  parseFunction = bipolarPercentFromText; break;
        case gainDecibelsInf:       textFunction = gainDecibelsInfToText; parseFunction = decibelsFromText;       break;
        case gainDecibels:          textFunction = gainDecibelsToText;    parseFunction = decibelsFromText;       break;
        case frequencyLog:
        case frequencyQuartic:      textFunction = frequencyToText;       parseFunction = frequencyFromText;      break;
        case signedNumber:          textFunction = signedNumberToText;    parseFunction = signedNumberFromText;   break;
        case plainNumber:           textFunction = plainNumberToText;     parseFunction = plainNumberFromText;    break;
        case pan:                   textFunction = panToText;             parseFunction = panFromText;            break;
        case stereoWidth:           textFunction = stereoWidthToText;     parseFunction = stereoWidthFromText;    break;
        case bipolarOffset:
        case bipolarOffsetNegative:
        // A kind outside the enum gets the bipolar offset texts, so neither function is left
        // empty.
        default:                    textFunction = bipolarOffsetToText;   parseFunction = bipolarOffsetFromText;  break;
    }

    initialise (defaultNormalised);
}

OstrelParameterFloat::OstrelParameterFloat (const juce::ParameterID& id, float defaultNormalised,
                                            juce::NormalisableRange<float> explicitRange,
                                            TextFunction valueToText, ParseFunction textToValue,
                                            ParameterChangeCallback callback)
    : RangedAudioParameter (idWithoutBlanks (id), id.getParamID()),
      range (std::move (explicitRange)),
      textFunction (std::move (valueToText)),
      parseFunction (std::move (textToValue)),
      onChange (std::move (callback))
{
    if (! textFunction)
    {
        // Worked out once and captured by value: a step of 0.25 shows 1.5 as "1.50". A
        // maximumLength of 0 or less means no cut.
        const int places = decimalPlacesForInterval (range.interval);
        textFunction = [places] (float p, float, int maximumLength)
        {
            juce::String text (p, places);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    if (! parseFunction)
        parseFunction = [] (const juce::String& text)
        {
            const auto n = OutsideNumber::readLeading (text);
            // NaN is the signal readText() tests for; a 0 here would pass for a typed value.
            return n.has_value() ? (float) *n : std::numeric_limits<float>::quiet_NaN();
        };

    initialise (defaultNormalised);
}

// The callback runs before the constructor returns, so it must not rely on a pointer its owner
// stores afterwards.
void OstrelParameterFloat::initialise (float defaultNormalised)
{
    // Set before setValue(), because heldToRange() reads this default when it meets NaN.
    defaultValue = snap (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, defaultNormalised)));
    value.store (defaultValue);

    // Owners read a fresh parameter's callback twice: once for the stored value
    // and once from the setter that aims the ramp at the default.
    if (onChange)
        onChange (getName (maxCallbackNameLength), range.convertTo0to1 (snap (value.load())));

    setValue (defaultNormalised);
}

float OstrelParameterFloat::getValue() const
{
    return range.convertTo0to1 (snap (value.load()));
}

float OstrelParameterFloat::heldToRange (float normalised) const noexcept
{
    // NaN passes jlimit unchanged; as a delay it would become an array index.
    return std::isnan (normalised) ? getDefaultValue() : juce::jlimit (0.0f, 1.0f, normalised);
}

// The value is stored first because the callback's argument is read back through getValue(). The
// ramp gets the physical value, the callback the normalised one. Both are told on each call, even
// when the value is unchanged.
void OstrelParameterFloat::setValue (float newNormalised)
{
    const float physical = snap (range.convertFrom0to1 (heldToRange (newNormalised)));
    value.exchange (physical);
    valueRamp.postTargetValue (physical);

    if (onChange)
        onChange (getName (maxCallbackNameLength), getValue());
}

float OstrelParameterFloat::getDefaultValue() const
{
    return range.convertTo0to1 (snap (defaultValue));
}

int OstrelParameterFloat::getNumSteps() const
{
    // Reported as continuous even if the range has an interval; the stepping happens in snap().
    return std::numeric_limits<int>::max();
}

juce::String OstrelParameterFloat::getText (float normalised, int maximumLength) const
{
    // The text shows the snapped value, what setValue() would store: with steps of 0.1 over 0..1,
    // 0.33 reads as 0.3. Nothing is stored here.
    const float physical = snap (range.convertFrom0to1 (heldToRange (normalised)));
    return textFunction (physical, normalised, maximumLength);
}

float OstrelParameterFloat::getValueForText (const juce::String& text) const
{
    return readText (text).value_or (getValue());
}

std::optional<float> OstrelParameterFloat::readText (const juce::String& text) const
{
    // "inf" is read as a number and held to the range; "nan" is no number.
    const float physical = parseFunction (text);

    // Must come before heldToRange(), which would turn NaN into the default, so that typing "abc"
    // would reset the parameter.
    if (std::isnan (physical))
        return std::nullopt;

    return heldToRange (range.convertTo0to1 (snap (physical)));
}

// Only an OstrelParameterFloat can answer with nothing; for other parameter classes the result
// always holds a value.
std::optional<float> valueForTypedText (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    // Switches and choice lists read every text by their own rules.
    if (auto* continuous = dynamic_cast<const OstrelParameterFloat*> (&parameter))
        return continuous->readText (text);

    return parameter.getValueForText (text);
}

} // namespace ostrel
