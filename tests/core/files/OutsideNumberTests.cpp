/*
 * Covers the step that shortens overlong exponents in text before a number is read from it, then
 * the reading itself, from plain text and from an XML attribute.
 */
#include <gtest/gtest.h>
#include "core/files/OutsideNumber.h"

using namespace ostrel;

TEST (OutsideNumber, HoldsExponentsOfTenDigitsOrMoreBeforeJuceReadsThem)
{
    // Exponents of ten significant digits or more become 999999999, while their sign and the text
    // around them stay. The zeros before 12345678901 go with it, but those before 5 are kept.
    const std::pair<const char*, const char*> cases[] {
        { "1e9999999999", "1e999999999" },
        { "-2.5E+12345678901234567890 dB", "-2.5E+999999999 dB" },
        { "3e-00000000000000000000012345678901", "3e-999999999" },
        { "1e999999999", "1e999999999" },                            // nine digits: read as written
        { "1e0000000000000000000005", "1e0000000000000000000005" },  // leading zeros count for nothing
        { "1e1234567890 and 2e98765432109", "1e999999999 and 2e999999999" },
        { "12ms", "12ms" }, { "", "" }, { "e", "e" }, { "e-", "e-" },
    };

    for (const auto& [text, held] : cases)
        EXPECT_EQ (OutsideNumber::withExponentsHeld (text), held) << text;

    // A held exponent still gives the expected limit: infinity with the number's sign, or zero.
    const std::pair<const char*, double> numbers[] {
        { "1e9999999999", std::numeric_limits<double>::infinity() },
        { "-1e9999999999", -std::numeric_limits<double>::infinity() },
        { "1e-9999999999", 0.0 },
        { "2.5e0000000000000000000001", 25.0 },
        { "0.25", 0.25 },
    };

    for (const auto& [text, number] : numbers)
        EXPECT_EQ (OutsideNumber::read (text), number) << text;

    // Mix is never set, so its read returns the 0.5 passed in.
    juce::XmlElement e ("S");
    e.setAttribute ("Drive", "7e12345678901");
    EXPECT_EQ (OutsideNumber::readAttribute (e, "Drive", 0.5), std::numeric_limits<double>::infinity());
    EXPECT_EQ (OutsideNumber::readAttribute (e, "Mix", 0.5), 0.5);
}
