/*
 * Rewrites over-long exponents in a text before JUCE's number reader parses it; the parsing
 * functions all reach that reader through read(), so none can skip the step. readLeading first
 * finds the end of the number with its own scan, then passes just that slice on, so the value and
 * the remainder split at the same character. No state is kept between calls.
 */
#include "OutsideNumber.h"
#include <cctype>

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

        // Leading zeros are not counted, so "1e0000000005" has one significant digit and stays as
        // written.
        for (; end < length && isDigit (raw[end]); ++end)
            if (significant > 0 || raw[end] != '0')
                ++significant;

        if (significant > maxExponentDigits)
        {
            // For "1e9999999999" this copies "1e", appends nine nines and resumes at index 12; a
            // sign would be copied along with the letter.
            held.append (raw + copiedUpTo, start - copiedUpTo);
            held.append ((size_t) maxExponentDigits, '9');
            copiedUpTo = end;
        }

        i = end > i ? end - 1 : i;
    }

    // A held exponent ends beyond index 0, so zero means that nothing was replaced.
    if (copiedUpTo == 0)
        return text;

    held.append (raw + copiedUpTo, length - copiedUpTo);
    return juce::String::fromUTF8 (held.data(), (int) held.size());
}

double read (const juce::String& text)
{
    return withExponentsHeld (text).getDoubleValue();
}

std::optional<double> readLeading (const juce::String& text, juce::String* rest)
{
    // The grammar of JUCE's reader: an optional sign, then "inf" or digits with at
    // most one point, then an exponent only where digits follow its letter.
    const char* const raw = text.toRawUTF8();
    const char* p = raw;

    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;

    const char* const start = p;
    p += (*p == '+' || *p == '-') ? 1 : 0;

    auto lower = [] (char c) { return (char) std::tolower ((unsigned char) c); };

    if (lower (p[0]) == 'i' && lower (p[1]) == 'n' && lower (p[2]) == 'f')
    {
        p += 3;
    }
    else
    {
        int digits = 0;
        bool point = false;

        for (;; ++p)
        {
            if (isDigit (*p))
                ++digits;
            else if (*p == '.' && ! point)
                point = true;
            else
                break;
        }

        // Turns away "", "-", "." and "nan", leaving rest unchanged.
        if (digits == 0)
            return std::nullopt;

        if (*p == 'e' || *p == 'E')
        {
            // Looks ahead with q so that p stays on the letter unless digits follow: "3em" gives 3
            // and leaves "em".
            const char* q = p + 1;
            q += (*q == '+' || *q == '-') ? 1 : 0;

            if (isDigit (*q))
            {
                while (isDigit (*q))
                    ++q;

                p = q;
            }
        }
    }

    if (rest != nullptr)
        *rest = juce::String::fromUTF8 (p);

    return read (juce::String::fromUTF8 (start, (int) (p - start)));
}

double readAttribute (const juce::XmlElement& element, juce::StringRef name, double defaultValue)
{
    return element.hasAttribute (name) ? read (element.getStringAttribute (name)) : defaultValue;
}

} // namespace ostrel::OutsideNumber
