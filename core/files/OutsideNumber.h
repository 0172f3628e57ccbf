#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace ostrel
{

/** Numbers written as text that arrives from outside: host state, preset and
    settings files, the clipboard and texts typed into a parameter.

    JUCE's number reader gathers an exponent's digits into an int without a
    limit, and an exponent of ten digits or more ("1e9999999999") overflows it.
    Such an exponent says nothing a float can hold anyway, so it is held to nine
    nines before JUCE reads it: the reader then gives infinity or zero, as it
    does for any exponent beyond a double's range.
*/
namespace OutsideNumber
{
    /** Significant digits (after leading zeros) an exponent keeps as it is. */
    constexpr int maxExponentDigits = 9;

    /** The text with every exponent longer than maxExponentDigits held to that many nines. */
    juce::String withExponentsHeld (const juce::String& text);

    /** The leading number of the text, as juce::String::getDoubleValue reads it, exponents held. */
    double read (const juce::String& text);

    /** The leading number of the text as read() reads it, with what follows it in
        rest; nothing when the text, leading blanks aside, starts with no number.
        "nan" is no number here: a text that names none reads as none. */
    std::optional<double> readLeading (const juce::String& text, juce::String* rest = nullptr);

    /** An attribute's number as read(), or the default when the element hasn't the attribute. */
    double readAttribute (const juce::XmlElement& element, juce::StringRef name, double defaultValue);
}

} // namespace ostrel
