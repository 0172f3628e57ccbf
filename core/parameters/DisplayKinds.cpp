// Range, remap and text functions of the continuous parameter's display kinds.

#include "OstrelParameterFloat.h"
#include "../files/OutsideNumber.h"

namespace ostrel
{

namespace
{
    // A typed number is stored as the nearest float, and a range's curve moves it a
    // few float steps more on its way to the normalised value and back: a typed
    // "53%" is held as 0.52999997, a typed "29Hz" as 28.999998. The texts that
    // truncate, and the borders between a text's forms, allow for that much, so that
    // a typed number shows as typed while the value stays as typed. The largest
    // such error over the product's ranges is 7e-7 of the value; the allowance
    // leaves room for another maths library's exp and log, and no more.
    constexpr double roundingAllowance = 4.0e-6;

    juce::String whole (double v)                 { return juce::String ((int) (v * (1.0 + roundingAllowance))); }
    juce::String decimals (float v, int places)   { return juce::String (v, places); }
    bool isBelow (float p, double border)         { return (double) p < border * (1.0 - roundingAllowance); }
    bool isAbove (float p, double border)         { return (double) p > border * (1.0 + roundingAllowance); }

    // What a parse function gives for a text that holds nothing it can read.
    constexpr float unreadable = std::numeric_limits<float>::quiet_NaN();

    float leadingNumber (const juce::String& t)
    {
        const auto n = OutsideNumber::readLeading (t);
        return n.has_value() ? (float) *n : unreadable;
    }

    bool isWord (const juce::String& t, const char* word)  { return t.trim().equalsIgnoreCase (word); }
}

//==============================================================================
juce::String OstrelParameterFloat::percentToText (float p, float, int)
{
    return whole ((double) p * 100.0) + "%";
}

juce::String OstrelParameterFloat::bipolarPercentToText (float p, float, int)
{
    if (p > 0.5f)  return "+" + whole (((double) p - 0.5) * 2.0 * 100.0) + "%";
    if (p < 0.5f)  return "-" + whole ((1.0 - 2.0 * (double) p) * 100.0) + "%";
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
    const auto text = decimals (db, 1);

    // A level a hair below unity shows as unity: typed back, "-0.0" is unity itself.
    return (text == "-0.0" ? juce::String ("0.0") : text) + " dB";
}

juce::String OstrelParameterFloat::frequencyToText (float p, float, int)
{
    if (isAbove (p, 999.0))  return decimals (p / 1000.0f, 1) + "kHz";
    if (isBelow (p, 0.1))    return decimals (p, 3) + "Hz";
    if (isBelow (p, 20.0))   return decimals (p, 2) + "Hz";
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
    return whole ((double) p * 100.0) + "%";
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
    return leadingNumber (t) / 100.0f;
}

float OstrelParameterFloat::bipolarPercentFromText (const juce::String& t)
{
    if (isWord (t, "off"))
        return 0.5f;

    const float n = leadingNumber (t);
    if (n > 0.0f)  return n / 100.0f * 0.5f + 0.5f;
    if (n < 0.0f)  return 0.5f - (-n) / 100.0f * 0.5f;
    return std::isnan (n) ? unreadable : 0.5f;
}

float OstrelParameterFloat::decibelsFromText (const juce::String& t)
{
    const float n = leadingNumber (t);

    if (std::isnan (n))
        return unreadable;

    return n > -100.0f ? std::pow (10.0f, n * 0.05f) : 0.0f;
}

float OstrelParameterFloat::frequencyFromText (const juce::String& t)
{
    const float n = leadingNumber (t);
    return t.containsChar ('k') ? n * 1000.0f : n;
}

float OstrelParameterFloat::signedNumberFromText (const juce::String& t)  { return leadingNumber (t); }
float OstrelParameterFloat::plainNumberFromText (const juce::String& t)   { return leadingNumber (t); }

float OstrelParameterFloat::panFromText (const juce::String& t)
{
    if (isWord (t, "Center"))
        return 0.0f;

    const float n = leadingNumber (t);
    return t.containsChar ('L') ? -n : n;
}

float OstrelParameterFloat::stereoWidthFromText (const juce::String& t)
{
    if (isWord (t, "mono"))  return 0.0f;
    if (isWord (t, "off"))   return 0.5f;
    if (isWord (t, "wide"))  return 1.0f;
    return percentFromText (t);
}

float OstrelParameterFloat::bipolarOffsetFromText (const juce::String& t)
{
    if (isWord (t, "off"))
        return 0.0f;

    // The nudge keeps a typed whole number from showing one less after the
    // round trip through the range and the truncating text.
    const float n = leadingNumber (t);
    if (n > 0.0f)  return n + 0.0001f;
    if (n < 0.0f)  return n - 0.0001f;
    return std::isnan (n) ? unreadable : 0.0f;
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
