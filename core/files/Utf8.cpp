/*
 * Checks bytes from outside against the UTF-8 rules before JUCE turns them into strings. One byte
 * walker does the checking: the host-text, string and decoding functions hand it their bytes, and
 * the file reader goes through the decoder.
 */
#include "Utf8.h"

namespace ostrel::Utf8
{

bool isValid (const void* data, size_t numBytes) noexcept
{
    const auto* p = static_cast<const juce::uint8*> (data);
    const auto* end = p + numBytes;

    while (p < end && *p != 0)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int extra;
        juce::uint32 minimum;

        if ((lead & 0xe0) == 0xc0)       { extra = 1; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0)  { extra = 2; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0)  { extra = 3; minimum = 0x10000; }
        else                             return false;   // a stray continuation byte, or no lead byte at all

        // The whole sequence must fit in what is left, or the loop below would read past the end.
        if (end - p < extra)
            return false;

        // Keeps the lead byte's payload bits: the mask is 0x1f, 0x0f or 0x07 for one, two or three
        // continuation bytes.
        juce::uint32 code = lead & (0x3fu >> extra);

        for (int i = 0; i < extra; ++i)
        {
            const auto next = *p++;

            if ((next & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (next & 0x3fu);
        }

        // Refuses overlong forms, surrogates and values beyond Unicode: E0 80 AF decodes to 0x2f,
        // below the three-byte minimum of 0x800.
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }

    return true;
}

bool isValidHostText (const char* text, size_t maxBytes, size_t& length) noexcept
{
    length = 0;

    if (text == nullptr)
        return false;

    // Reads at most maxBytes + 1 bytes; ending at length maxBytes + 1 means no zero came in time.
    while (length <= maxBytes && text[length] != 0)
        ++length;

    return length <= maxBytes && isValid (text, length);
}

bool isValid (const juce::String& text) noexcept
{
    const char* raw = text.toRawUTF8();
    return isValid (raw, std::strlen (raw));
}

juce::String decode (const void* data, size_t numBytes, bool& valid)
{
    const auto* bytes = static_cast<const char*> (data);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    valid = isValid (bytes, numBytes);

    // Empty input leaves valid true, so callers can tell it from malformed text.
    if (! valid || numBytes == 0)
        return {};

    return juce::String::fromUTF8 (bytes, (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max()));
}

bool readFile (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return false;

    bool valid = false;
    text = decode (bytes.getData(), bytes.getSize(), valid);
    return valid;
}

} // namespace ostrel::Utf8
