// Range, remap and text functions of the continuous parameter's display kinds.

#include "OstrelParameterFloat.h"
#include "../files/OutsideNumber.h"

namespace ostrel
{

namespace
{
    juce::String whole (float v)                  { return juce::String ((int) v); }
    juce::String decimals (float v, int places)   { return juce::String (v, places); }
    float leadingNumber (const juce::String& t)   { return (float) OutsideNumber::read (t); }

    // Far below what the texts show (a whole percent; a hundredth of the shown
    // frequency's last place), far above the float error of a round trip.
    constexpr float percentNudge = 0.001f;
    constexpr float frequencyNudge = 1.0e-5f;
    constexpr float decibelNudge = 0.001f;
}

//==============================================================================
juce::String OstrelParameterFloat::percentToText (float p, float, int)
{
    return whole (p * 100.0f) + "%";
}

juce::String OstrelParameterFloat::bipolarPercentToText (float p, float, int)
{
    if (p > 0.5f)  return "+" + whole ((p - 0.5f) * 2.0f * 100.0f) + "%";
    if (p < 0.5f)  return "-" + whole ((1.0f - 2.0f * p) * 100.0f) + "%";
    return "off";
}

juce::String OstrelParameterFloat::gainDecibelsInfToText (float p, float unused, int maximumLength)
{
    if (p == 0.0f)
        return "-inf";

    return gainDecibelsToText (p, unused, maximumLength);
}

juce::String OstrelParameterFloat::gainDecibelsToText (float p, float, int)
{
    const float db = p > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (p)) : -100.0f;
    return decimals (db, 1) + " dB";
}

juce::String OstrelParameterFloat::frequencyToText (float p, float, int)
{
    if (p > 999.0f)  return decimals (p / 1000.0f, 1) + "kHz";
    if (p < 0.1f)    return decimals (p, 3) + "Hz";
    if (p < 20.0f)   return decimals (p, 2) + "Hz";
    return whole (p) + "Hz";
}

juce::String OstrelParameterFloat::signedNumberToText (float p, float, int)
{
    return (p > 0.0f ? "+" : "") + decimals (p, 1);
}

juce::String OstrelParameterFloat::plainNumberToText (float p, float, int)
{
    return decimals (p, 1);
}

juce::String OstrelParameterFloat::panToText (float p, float, int)
{
    if (p > 0.0f)  return whole (p) + "R";
    if (p < 0.0f)  return whole (-p) + "L";
    return "Center";
}

juce::String OstrelParameterFloat::stereoWidthToText (float p, float, int)
{
    if (p == 0.0f)  return "mono";
    if (p == 0.5f)  return "off";
    if (p == 1.0f)  return "wide";
    return whole (p * 100.0f) + "%";
}

juce::String OstrelParameterFloat::bipolarOffsetToText (float p, float, int)
{
    if ((double) p > 0.001)   return "+" + whole (p);
    if ((double) p < -0.001)  return whole (p);
    return "off";
}

//==============================================================================
float OstrelParameterFloat::percentFromText (const juce::String& t)
{
    // "53%" is 0.53f, a hair below 0.53, which the truncating text shows as 52 %:
    // the nudge that the offset parser has keeps the typed number.
    const float n = leadingNumber (t);
    return (n > 0.0f ? n + percentNudge : n) / 100.0f;
}

float OstrelParameterFloat::bipolarPercentFromText (const juce::String& t)
{
    const float n = leadingNumber (t);
    if (n > 0.0f)  return (n + percentNudge) / 100.0f * 0.5f + 0.5f;
    if (n < 0.0f)  return 0.5f - (-n + percentNudge) / 100.0f * 0.5f;
    return 0.5f;
}

float OstrelParameterFloat::decibelsFromText (const juce::String& t)
{
    // "-0.0 dB", a level a hair below unity, stays below it rather than reading
    // back as "0.0 dB".
    const float n = leadingNumber (t);
    const float nudged = std::signbit (n) ? n - decibelNudge : n;
    return n > -100.0f ? std::pow (10.0f, nudged * 0.05f) : 0.0f;
}

float OstrelParameterFloat::frequencyFromText (const juce::String& t)
{
    // Whole hertz are shown truncated, and the range's curve gives a typed "29Hz"
    // back a hair below 29: nudged by far less than any text shows, it stays 29.
    const float n = leadingNumber (t) * (1.0f + frequencyNudge);
    return t.containsChar ('k') ? n * 1000.0f : n;
}

float OstrelParameterFloat::signedNumberFromText (const juce::String& t)  { return leadingNumber (t); }
float OstrelParameterFloat::plainNumberFromText (const juce::String& t)   { return leadingNumber (t); }

float OstrelParameterFloat::panFromText (const juce::String& t)
{
    const float n = leadingNumber (t);
    return t.containsChar ('L') ? -n : n;
}

float OstrelParameterFloat::bipolarOffsetFromText (const juce::String& t)
{
    // The nudge keeps a typed whole number from showing one less after the
    // round trip through the range and the truncating text.
    const float n = leadingNumber (t);
    if (n > 0.0f)  return n + 0.0001f;
    if (n < 0.0f)  return n - 0.0001f;
    return 0.0f;
}

//==============================================================================
float OstrelParameterFloat::unitFrom0To1 (float, float, float v)  { return v; }
float OstrelParameterFloat::unitTo0To1 (float, float, float x)    { return x; }

float OstrelParameterFloat::gainFrom0To1 (float a, float b, float v)
{
    if (a >= 1.0f)
        return logFrom0To1 (a, b, v);

    if (b > 1.0f)
    {
        // Square law up to unity at the centre, linear from unity to the end.
        if (v <= 0.5f)
        {
            const float root = 2.0f * (1.0f - a) * v + a;
            return root * root;
        }

        return (b - 1.0f) * 2.0f * (v - 0.5f) + 1.0f;
    }

    const float root = (b - a) * v + a;
    return root * root;
}

float OstrelParameterFloat::gainTo0To1 (float a, float b, float x)
{
    if (a >= 1.0f)
        return logTo0To1 (a, b, x);

    if (b > 1.0f)
    {
        if (x <= 1.0f)
            return (std::sqrt (x) - a) * 0.5f / (1.0f - a);

        return 0.5f / (b - 1.0f) * (x - 1.0f) + 0.5f;
    }

    return (std::sqrt (x) - a) / (b - a);
}

float OstrelParameterFloat::logFrom0To1 (float a, float b, float v)
{
    const float lnA = std::log (a);
    return std::exp (lnA + (std::log (b) - lnA) * v);
}

float OstrelParameterFloat::logTo0To1 (float a, float b, float x)
{
    if (x <= 0.0f)
        return 0.0f;

    const float lnA = std::log (a);
    return (std::log (x) - lnA) / (std::log (b) - lnA);
}

float OstrelParameterFloat::quarticFrom0To1 (float a, float b, float v)
{
    return a + v * v * v * v * (b - a);
}

float OstrelParameterFloat::quarticTo0To1 (float a, float b, float x)
{
    return (float) std::pow ((double) ((x - a) / (b - a)), 0.25);
}

float OstrelParameterFloat::linearFrom0To1 (float a, float b, float v)  { return a + v * (b - a); }
float OstrelParameterFloat::linearTo0To1 (float a, float b, float x)    { return (x - a) / (b - a); }

float OstrelParameterFloat::squareFrom0To1 (float a, float b, float v)
{
    return a + v * v * (b - a);
}

float OstrelParameterFloat::squareTo0To1 (float a, float b, float x)
{
    return (float) std::pow ((double) ((x - a) / (b - a)), 0.5);
}

float OstrelParameterFloat::panFrom0To1 (float, float, float v)     { return v * 200.0f - 100.0f; }
float OstrelParameterFloat::panTo0To1 (float, float, float x)       { return (x + 100.0f) * 0.005f; }
float OstrelParameterFloat::offsetFrom0To1 (float, float, float v)  { return v * 200.0f - 100.0f; }
float OstrelParameterFloat::offsetTo0To1 (float, float, float x)    { return (x + 100.0f) * 0.005f; }

//==============================================================================
juce::NormalisableRange<float> OstrelParameterFloat::rangeForKind (int displayKind, float a, float b)
{
    using Remap = juce::NormalisableRange<float>::ValueRemapFunction;
    auto make = [] (float start, float end, Remap from, Remap to)
    {
        return juce::NormalisableRange<float> (start, end, std::move (from), std::move (to));
    };

    switch (displayKind)
    {
        case percent:
        case bipolarPercent:
        case stereoWidth:       return make (0.0f, 1.0f, unitFrom0To1, unitTo0To1);
        case gainDecibelsInf:   return make (a, b, gainFrom0To1, gainTo0To1);
        case gainDecibels:
        case frequencyLog:      return make (a, b, logFrom0To1, logTo0To1);
        case frequencyQuartic:  return make (a, b, quarticFrom0To1, quarticTo0To1);
        case signedNumber:      return make (a, b, linearFrom0To1, linearTo0To1);
        case plainNumber:       return make (a, b, squareFrom0To1, squareTo0To1);
        case pan:               return make (-100.0f, 100.0f, panFrom0To1, panTo0To1);
        case bipolarOffset:     return make (-100.0f, 100.0f, offsetFrom0To1, offsetTo0To1);

        // The negative offset kind spans -200..0 with the same mapping shifted
        // onto its own range, so every value of the range can be reached.
        case bipolarOffsetNegative:
        default:
            return make (-200.0f, 0.0f,
                         [] (float, float, float v) { return v * 200.0f - 200.0f; },
                         [] (float, float, float x) { return (x + 200.0f) * 0.005f; });
    }
}

} // namespace ostrel
