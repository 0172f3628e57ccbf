/*
 * Pins down how a float parameter with a numbered display kind turns values into text, reads typed
 * text back, and bends a normalised value into a physical one. The static formatters get physical
 * values directly, while the other tests build a parameter through make and go through its range,
 * so a new row must use the right one of the two scales. Later tests chain the steps, typing a
 * text, storing the result and showing it again, and check that unreadable text leaves the value
 * alone.
 */
#include <gtest/gtest.h>
#include "core/parameters/OstrelParameterFloat.h"

using ostrel::OstrelParameterFloat;

namespace
{
    // Tests may pass 0 and 0 as the ends for kinds 8 to 11: results such as "100L" and "+100"
    // still come out, so those kinds bring a range of their own.
    std::unique_ptr<OstrelParameterFloat> make (int kind, float start, float end)
    {
        return std::make_unique<OstrelParameterFloat> (juce::ParameterID { "P", 1 }, 0.0f, nullptr, kind, start, end);
    }

}

TEST (DisplayKinds, ValueToTextTable)
{
    using F = OstrelParameterFloat;
    struct Case { juce::String (*function) (float, float, int); float physical; const char* text; };

    // Percent and whole hertz are cut, not rounded: 0.5299 shows 52%. Float noise is forgiven
    // first, so 28.999998 shows 29Hz while 28.999 shows 28Hz. Gains are 20 * log10 of the value:
    // 0.000001 would be -120 dB and stops at -100, and 0.999 is about -0.009 dB, which must show
    // as 0.0 without a minus sign. Small offsets differ by size: 0.5 keeps its sign as "+0", but
    // 0.0005 counts as "off".
    const Case cases[] = {
        { F::percentToText, 0.5f, "50%" },             { F::percentToText, 0.999f, "99%" },
        { F::percentToText, 0.53f, "53%" },            { F::percentToText, 0.5299f, "52%" },
        { F::bipolarPercentToText, 0.75f, "+50%" },    { F::bipolarPercentToText, 0.0f, "-100%" },
        { F::bipolarPercentToText, 0.5f, "off" },
        { F::gainDecibelsInfToText, 1.0f, "0.0 dB" },  { F::gainDecibelsInfToText, 0.5f, "-6.0 dB" },
        { F::gainDecibelsInfToText, 4.0f, "12.0 dB" }, { F::gainDecibelsInfToText, 0.0f, "-inf" },
        { F::gainDecibelsInfToText, 0.000001f, "-100.0 dB" }, { F::gainDecibelsInfToText, -1.0f, "-100.0 dB" },
        { F::gainDecibelsToText, 0.0f, "-100.0 dB" },  { F::gainDecibelsInfToText, 0.999f, "0.0 dB" },
        { F::frequencyToText, 0.05f, "0.050Hz" },      { F::frequencyToText, 12.0f, "12.00Hz" },
        { F::frequencyToText, 20.0f, "20Hz" },         { F::frequencyToText, 999.0f, "999Hz" },
        { F::frequencyToText, 999.5f, "1.0kHz" },      { F::frequencyToText, 12000.0f, "12.0kHz" },
        { F::frequencyToText, 28.999998f, "29Hz" },    { F::frequencyToText, 28.999f, "28Hz" },
        { F::frequencyToText, 19.99998f, "20Hz" },     { F::frequencyToText, 19.99f, "19.99Hz" },
        { F::frequencyToText, 999.0001f, "999Hz" },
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

    // The normalised value passes the range's curve before it is formatted. Kind 7 at 0.5 over 0
    // to 10 gives 10 * 0.25 = 2.5, and kind 3 at its start of 0.001 gives 20 * log10 (0.001) = -60
    // dB.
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

    // Decibels come back as 10^(dB / 20), so "-6" is 0.5012; "13" would be 4.467 and is held at
    // the range's end of 4, and "-100" reads as full silence. "1.5 KHZ" gets no factor of 1000:
    // its 1.5 lies below the range and ends at the start, 12.
    const ParseCase cases[] = {
        { 0, 0, 1, "33.5%", 0.335f },     { 0, 0, 1, " 7", 0.07f },
        { 1, 0, 1, "+50%", 0.75f },       { 1, 0, 1, "-100", 0.0f },       { 1, 0, 1, "off", 0.5f },
        { 2, 0, 4, "-inf", 0.0f },        { 2, 0, 4, "-6", 0.5012f },      { 2, 0, 4, "12", 3.981f },
        { 2, 0, 4, "13", 4.0f },          { 2, 0, 4, "-100", 0.0f },       { 2, 0, 4, "-0.0 dB", 1.0f },
        { 4, 12, 12000, "1.5kHz", 1500.0f }, { 4, 12, 12000, "1.5 KHZ", 12.0f },
        { 8, 0, 0, "30L", -30.0f },       { 8, 0, 0, "30R", 30.0f },       { 8, 0, 0, "30", 30.0f },
        { 8, 0, 0, "Center", 0.0f },
        { 9, 0, 0, "mono", 0.0f },        { 9, 0, 0, "off", 0.5f },        { 9, 0, 0, "wide", 1.0f },
        { 9, 0, 0, "25%", 0.25f },
        { 10, 0, 0, "+5", 5.0001f },      { 10, 0, 0, "-5", -5.0001f },    { 10, 0, 0, "off", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto p = make (c.kind, c.start, c.end);
        // getValueForText answers in normalised form, so the range turns it back into the physical
        // unit the table uses.
        const float physical = p->getNormalisableRange().convertFrom0to1 (p->getValueForText (c.text));
        // The tolerance grows with the expected value, 0.3 at 1500, but stays at 0.0002 for
        // magnitudes up to 1.
        EXPECT_NEAR (physical, c.physical, 2.0e-4f * juce::jmax (1.0f, std::abs (c.physical)))
            << "kind " << c.kind << " text '" << c.text << "'";
    }

    // The offset's text drops the fraction, so a value landing a little under 5 on the way through
    // the range could show as "+4". This round trip guards against that.
    auto offset = make (10, 0, 0);
    EXPECT_EQ (offset->getText (offset->getValueForText ("+5"), 0), "+5");
}

TEST (DisplayKinds, ATypedNumberIsStoredAsTypedAndShowsAsTyped)
{
    struct Case { int kind; float start, end; const char* typed; float stored; const char* shown; };

    // Stored and shown may differ on purpose: "33.5%" keeps 0.335 but displays the cut 33%. The
    // decibel rows hold the exact gain, such as 10^(3.3 / 20) = 1.4621772.
    const Case cases[] = {
        { 0, 0, 1, "50%", 0.5f, "50%" },            { 0, 0, 1, "33.5%", 0.335f, "33%" },
        { 0, 0, 1, "53%", 0.53f, "53%" },           { 0, 0, 1, "100", 1.0f, "100%" },
        { 4, 12, 12000, "29Hz", 29.0f, "29Hz" },    { 4, 12, 12000, "20", 20.0f, "20Hz" },
        { 4, 12, 12000, "999Hz", 999.0f, "999Hz" }, { 4, 12, 12000, "1.5kHz", 1500.0f, "1.5kHz" },
        { 4, 0.1f, 10, "0.1", 0.1f, "0.10Hz" },     { 4, 0.1f, 10, "7.77Hz", 7.77f, "7.77Hz" },
        { 2, 0, 4, "-6", 0.50118723f, "-6.0 dB" },  { 2, 0, 4, "0", 1.0f, "0.0 dB" },
        { 2, 0, 4, "-0.0 dB", 1.0f, "0.0 dB" },     { 2, 0, 4, "3.3 dB", 1.4621772f, "3.3 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("kind ") + juce::String (c.kind) + ", \"" + c.typed + "\"");
        auto p = make (c.kind, c.start, c.end);
        p->setValue (p->getValueForText (c.typed));

        // Percent values pass through unchanged; a curve's way back costs a few float steps at most.
        if (c.kind == OstrelParameterFloat::percent)
            EXPECT_EQ (p->getPhysicalValue(), c.stored);
        else
            EXPECT_FLOAT_EQ (p->getPhysicalValue(), c.stored);

        // This text is made from the stored value, not from what was typed, so it closes the
        // circle from typing to display.
        EXPECT_EQ (p->getCurrentValueAsText(), c.shown);
    }
}

TEST (DisplayKinds, ATextWithoutANumberTheKindReadsChangesNothing)
{
    struct Case { int kind; const char* text; };

    // Several rows would tempt a general number parser: "nan", "e5", and a dot parted from its
    // digit. "Left", "on" and "narrow" resemble words a kind knows but are none of them.
    const Case cases[] = {
        { 0, "abc" },   { 0, "" },      { 0, "%" },    { 0, "nan" },   { 0, ". 5" },
        { 1, "on" },    { 2, "" },      { 2, "dB" },   { 3, "x" },     { 4, "kHz" },
        { 5, "Hz" },    { 6, "+" },     { 7, "-" },    { 8, "Left" },  { 9, "narrow" },
        { 10, "abc" },  { 11, "e5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("kind ") + juce::String (c.kind) + ", \"" + c.text + "\"");
        auto p = make (c.kind, 0.1f, 100.0f);
        p->setValue (0.3f);
        // Reading the value back, rather than comparing with 0.3, keeps the check exact even if
        // storing moved it by a float step.
        const float held = p->getValue();

        // readText and valueForTypedText can answer "nothing", but getValueForText has to return a
        // float, so it hands back the current value.
        EXPECT_FALSE (p->readText (c.text).has_value());
        EXPECT_FALSE (ostrel::valueForTypedText (*p, c.text).has_value());
        EXPECT_EQ (p->getValueForText (c.text), held);   // a host that sets what it gets back changes nothing
    }

    // An explicit range's plain parser too.
    OstrelParameterFloat plain ({ "Plain", 1 }, 0.5f, juce::NormalisableRange<float> (0.0f, 10.0f), {}, {}, {});
    EXPECT_FALSE (plain.readText ("abc").has_value());
    // The answer is normalised: 2.5 in a range of 0 to 10 is 0.25.
    EXPECT_FLOAT_EQ (*plain.readText ("2.5"), 0.25f);
}

TEST (DisplayKinds, RemapTable)
{
    struct RemapCase { int kind; float start, end; float normalised; float physical; };

    // Kind 2 over 0 to 4 puts unity at the middle: below it (2 * 0.25)^2 = 0.25, above it a
    // straight line, 1 + 3 * 0.5 = 2.5. Kind 4 is logarithmic, so its middle is the geometric
    // mean, sqrt (12 * 12000) = 379.473. Kind 5 fits a fourth power, 16 * 0.5^4 = 1.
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
        // The way back is checked on its own, since a host's normalised value must survive the
        // trip through the physical unit.
        EXPECT_NEAR (range.convertTo0to1 (c.physical), c.normalised, 1.0e-5f) << "kind " << c.kind;
    }

    // The curve and the formatter together: the middle of 0.1 to 10 is 1, shown with two decimals,
    // while 379.473 lies above 20 and is cut to a whole number.
    auto freq = make (4, 0.1f, 10);
    EXPECT_EQ (freq->getText (0.5f, 0), "1.00Hz");
    auto hp = make (4, 12, 12000);
    EXPECT_EQ (hp->getText (0.5f, 0), "379Hz");
}
