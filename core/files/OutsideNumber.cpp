/*
 * Scans number text once for exponents that are too long, rebuilds the text only if it finds one,
 * and leaves the actual reading to JUCE.
 */
#include "OutsideNumber.h"

namespace ostrel::OutsideNumber
{

namespace
{
    bool isDigit (char c) noexcept  { return c >= '0' && c <= '9'; }
}

juce::String withExponentsHeld (const juce::String& text)
{
    const char* const raw = text.toRawUTF8();
    const auto length = std::strlen (raw);

    // Most texts hold no exponent at all; those come back untouched.
    std::string held;
    // Everything before this offset is already in held, in its final form.
    size_t copiedUpTo = 0;

    for (size_t i = 0; i < length; ++i)
    {
        if (raw[i] != 'e' && raw[i] != 'E')
            continue;

        size_t start = i + 1;

        if (start < length && (raw[start] == '+' || raw[start] == '-'))
            ++start;

        size_t end = start;
        int significant = 0;

        // Leading zeros don't count, so "1e0000000005" has one significant digit and stays as
        // written.
        for (; end < length && isDigit (raw[end]); ++end)
            if (significant > 0 || raw[end] != '0')
                ++significant;

        if (significant > maxExponentDigits)
        {
            // The sign survives: "1e-12345678901" becomes "1e-999999999", which still reads as
            // zero.
            held.append (raw + copiedUpTo, start - copiedUpTo);
            held.append ((size_t) maxExponentDigits, '9');
            copiedUpTo = end;
        }

        // The loop's ++i then lands on the first character after the digits.
        i = end > i ? end - 1 : i;
    }

    if (copiedUpTo == 0)
        return text;

    held.append (raw + copiedUpTo, length - copiedUpTo);
    return juce::String::fromUTF8 (held.data(), (int) held.size());
}

double read (const juce::String& text)
{
    return withExponentsHeld (text).getDoubleValue();
}

double readAttribute (const juce::XmlElement& element, juce::StringRef name, double defaultValue)
{
    return element.hasAttribute (name) ? read (element.getStringAttribute (name)) : defaultValue;
}

} // namespace ostrel::OutsideNumber
