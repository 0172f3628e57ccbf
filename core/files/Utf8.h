#pragma once

#include <juce_core/juce_core.h>

namespace ostrel
{

/** Text that arrives from outside (host state, preset and settings files, the
    clipboard, the notification feed) is checked before it becomes a juce::String:
    JUCE's UTF-8 walking trusts each lead byte's count of continuation bytes and
    steps past the end of text that breaks it. Text that isn't well-formed UTF-8
    is treated as text that doesn't parse. */
namespace Utf8
{
    /** True when the bytes up to numBytes, or to the first zero byte, are well-formed UTF-8. */
    bool isValid (const void* data, size_t numBytes) noexcept;

    /** A zero-terminated text a host hands in (a value typed into a parameter):
        true when it ends within maxBytes and is well-formed UTF-8; length is set
        to its bytes before the zero. JUCE's conversion writes past its buffer for
        a lead byte without its continuation bytes, so only such a text may reach it. */
    bool isValidHostText (const char* text, size_t maxBytes, size_t& length) noexcept;

    /** Longer than any text a parameter reads. */
    constexpr size_t maxHostTextBytes = 4096;

    /** The same check on a string's own bytes, without walking it as text first. */
    bool isValid (const juce::String& text) noexcept;

    /** The bytes as a string when they are well-formed UTF-8 (a leading byte-order
        mark is dropped), else an empty string and valid set to false. */
    juce::String decode (const void* data, size_t numBytes, bool& valid);

    /** A whole file as a string, by the rule of decode(); false for a file that
        can't be read or isn't UTF-8. */
    bool readFile (const juce::File& file, juce::String& text);
}

} // namespace ostrel
