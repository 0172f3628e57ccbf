/*
 * Runs tables of cases through the display kinds of a float parameter in both directions: physical
 * or normalised value to text, text back to a value, and normalised to physical and back. The
 * first table calls the static text functions directly, while the others build a fresh parameter
 * per row through make and use its public methods. A kind is a plain integer that selects a text
 * format together with a mapping curve.
 */
#include <gtest/gtest.h>
#include "core/parameters/OstrelParameterFloat.h"

using ostrel::OstrelParameterFloat;

namespace
{
    // The parameter starts at normalised 0 without a change callback, so a row depends on nothing
    // but its kind and range.
    std::unique_ptr<OstrelParameterFloat> make (int kind, float start, float end)
    {
        return std::make_unique<OstrelParameterFloat> (juce::ParameterID { "P", 1 }, 0.0f, nullptr, kind, start, end);
    }

}

TEST (DisplayKinds, ValueToTextTable)
{
    using F = OstrelParameterFloat;
    struct Case { juce::String (*function) (float, float, int); float physical; const char* text; };

    // Percent, pan and offset texts cut decimals off instead of rounding: 0.999 gives 99% and 0.5
    // gives 0R or +0. Gain 0 has its own text in the Inf variant, while 0.000001 (-120 dB) and a
    // negative gain stop at -100 dB. Frequency changes to kHz at 999.5, which would otherwise
    // round to 1000Hz.
    const Case cases[] = {
        { F::percentToText, 0.5f, "50%" },             { F::percentToText, 0.999f, "99%" },
        { F::bipolarPercentToText, 0.75f, "+50%" },    { F::bipolarPercentToText, 0.0f, "-100%" },
        { F::bipolarPercentToText, 0.5f, "off" },
        { F::gainDecibelsInfToText, 1.0f, "0.0 dB" },  { F::gainDecibelsInfToText, 0.5f, "-6.0 dB" },
        { F::gainDecibelsInfToText, 4.0f, "12.0 dB" }, { F::gainDecibelsInfToText, 0.0f, "-inf" },
        { F::gainDecibelsInfToText, 0.000001f, "-100.0 dB" }, { F::gainDecibelsInfToText, -1.0f, "-100.0 dB" },
        { F::gainDecibelsToText, 0.0f, "-100.0 dB" },
        { F::frequencyToText, 0.05f, "0.050Hz" },      { F::frequencyToText, 12.0f, "12.00Hz" },
        { F::frequencyToText, 20.0f, "20Hz" },         { F::frequencyToText, 999.0f, "999Hz" },
        { F::frequencyToText, 999.5f, "1.0kHz" },      { F::frequencyToText, 12000.0f, "12.0kHz" },
        { F::signedNumberToText, 3.0f, "+3.0" },       { F::signedNumberToText, -2.5f, "-2.5" },
        { F::signedNumberToText, 0.0f, "0.0" },        { F::plainNumberToText, 7.26f, "7.3" },
        { F::panToText, 30.0f, "30R" },                { F::panToText, -30.0f, "30L" },
        { F::panToText, 0.5f, "0R" },                  { F::panToText, 0.0f, "Center" },
        { F::stereoWidthToText, 0.0f, "mono" },        { F::stereoWidthToText, 0.5f, "off" },
        { F::stereoWidthToText, 1.0f, "wide" },        { F::stereoWidthToText, 0.25f, "25%" },
        { F::bipolarOffsetToText, 5.0001f, "+5" },     { F::bipolarOffsetToText, -5.0f, "-5" },
        { F::bipolarOffsetToText, 0.5f, "+0" },        { F::bipolarOffsetToText, 0.0005f, "off" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.function (c.physical, 0.0f, 0), c.text) << "value " << c.physical;
}

TEST (DisplayKinds, EachKindShowsItsUnit)
{
    struct Case { int kind; float start, end; float normalised; const char* text; };

    // Inputs are normalised, so each row crosses the curve first: kind 7 squares 0.5 to 0.25 and
    // shows 2.5 of 10. Rows with 0, 0 use limits built into the kind, such as -100 to 100 for kind
    // 8.
    const Case cases[] = {
        { 0, 0, 1, 0.335f, "33%" },      { 1, 0, 1, 0.75f, "+50%" },      { 2, 0, 4, 0.0f, "-inf" },
        { 3, 0.001f, 1, 0.0f, "-60.0 dB" }, { 4, 12, 12000, 0.0f, "12.00Hz" }, { 5, 10, 1010, 1.0f, "1.0kHz" },
        { 6, -10, 10, 1.0f, "+10.0" },   { 7, 0, 10, 0.5f, "2.5" },       { 8, 0, 0, 0.0f, "100L" },
        { 9, 0, 0, 1.0f, "wide" },       { 10, 0, 0, 1.0f, "+100" },      { 11, 0, 0, 1.0f, "off" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (make (c.kind, c.start, c.end)->getText (c.normalised, 0), c.text) << "kind " << c.kind;
}

TEST (DisplayKinds, TextToValueTable)
{
    struct ParseCase { int kind; float start, end; const char* text; float physical; };

    // Results clamp to the range: 13 dB is a gain of about 4.47 and stops at 4. The text "1.5 KHZ"
    // is not taken as kilohertz, so 1.5 ends at the lower limit of 12.
    const ParseCase cases[] = {
        { 0, 0, 1, "33.5%", 0.335f },     { 0, 0, 1, "abc", 0.0f },
        { 1, 0, 1, "+50%", 0.75f },       { 1, 0, 1, "-100", 0.0f },       { 1, 0, 1, "off", 0.5f },
        { 2, 0, 4, "-inf", 0.0f },        { 2, 0, 4, "-6", 0.5012f },      { 2, 0, 4, "12", 3.981f },
        { 2, 0, 4, "13", 4.0f },          { 2, 0, 4, "-100", 0.0f },       { 2, 0, 4, "", 1.0f },
        { 4, 12, 12000, "1.5kHz", 1500.0f }, { 4, 12, 12000, "1.5 KHZ", 12.0f },
        { 8, 0, 0, "30L", -30.0f },       { 8, 0, 0, "30R", 30.0f },       { 8, 0, 0, "30", 30.0f },
        { 8, 0, 0, "Center", 0.0f },
        { 10, 0, 0, "+5", 5.0001f },      { 10, 0, 0, "-5", -5.0001f },    { 10, 0, 0, "off", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto p = make (c.kind, c.start, c.end);
        const float physical = p->getNormalisableRange().convertFrom0to1 (p->getValueForText (c.text));
        // The tolerance is absolute up to 1 and relative above it: 0.0002 for a gain of 0.5, but
        // 0.3 for 1500 Hz.
        EXPECT_NEAR (physical, c.physical, 2.0e-4f * juce::jmax (1.0f, std::abs (c.physical)))
            << "kind " << c.kind << " text '" << c.text << "'";
    }

    // Offset text is truncated, so a 5 that came back as 4.99999 would show +4. The extra 0.0001
    // added in parsing prevents that, and this round trip proves it where the table's tolerance is
    // too wide.
    auto offset = make (10, 0, 0);
    EXPECT_EQ (offset->getText (offset->getValueForText ("+5"), 0), "+5");
}

TEST (DisplayKinds, RemapTable)
{
    struct RemapCase { int kind; float start, end; float normalised; float physical; };

    // Kind 2 is a square law up to unity at the midpoint, then linear: 0.25 gives (2 * 0.25)^2 =
    // 0.25 and 0.75 gives 1 + 0.5 * 3 = 2.5. Kind 4 is logarithmic, so its midpoint is the
    // geometric mean, sqrt (12 * 12000) = 379.47. For kind 5, 0.5^4 * 16 = 1.
    const RemapCase cases[] = {
        { 2, 0, 4, 0.25f, 0.25f }, { 2, 0, 4, 0.5f, 1.0f }, { 2, 0, 4, 0.75f, 2.5f }, { 2, 0, 4, 1.0f, 4.0f },
        { 2, 0.5f, 1, 0.5f, 0.5625f },           // below unity only: a square law
        { 4, 12, 12000, 0.5f, 379.473f },        { 4, 0.1f, 10, 0.5f, 1.0f },
        { 5, 0, 16, 0.5f, 1.0f },                { 6, -10, 10, 0.25f, -5.0f },
        { 7, 0, 100, 0.5f, 25.0f },              { 8, 0, 0, 0.75f, 50.0f },
        { 10, 0, 0, 0.25f, -50.0f },             { 11, 0, 0, 0.5f, -100.0f },
    };

    for (const auto& c : cases)
    {
        auto p = make (c.kind, c.start, c.end);
        const auto& range = p->getNormalisableRange();
        EXPECT_NEAR (range.convertFrom0to1 (c.normalised), c.physical, 1.0e-3f) << "kind " << c.kind;
        EXPECT_NEAR (range.convertTo0to1 (c.physical), c.normalised, 1.0e-5f) << "kind " << c.kind;
    }

    auto freq = make (4, 0.1f, 10);
    EXPECT_EQ (freq->getText (0.5f, 0), "1.00Hz");
    auto hp = make (4, 12, 12000);
    EXPECT_EQ (hp->getText (0.5f, 0), "379Hz");
}
