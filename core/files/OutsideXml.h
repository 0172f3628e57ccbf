#pragma once

#include "Utf8.h"

namespace ostrel
{

/** Parsing XML that comes from outside: host state, preset files, the clipboard,
    settings files and the notification feed.

    Two kinds of text never reach JUCE's parser: text that isn't well-formed UTF-8
    (JUCE's walk over it leaves the text's end behind), and text with a processing
    instruction anywhere but the declaration at its start, on which JUCE's parser
    loops for ever once text follows it inside an element ("<a><?x?>t</a>"), and
    text with a character or entity reference that isn't whole ("&#x" at the end),
    whose reading steps past the end as well, and text that declares a document type
    or an entity, whose expansion in JUCE's parser has no limit (an entity that names
    itself overflows the stack). None of the product's own documents holds any of
    these, so they simply don't parse.
*/
namespace OutsideXml
{
    /** The document's element, or null when it doesn't parse or is refused as above. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The same for a whole file. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** The same, and null unless the text ends with its root element closed: a
        state, preset or paste cut short is refused whole, where JUCE's parser
        would give back the attributes before the cut. */
    std::unique_ptr<juce::XmlElement> parseWhole (const juce::String& text);

    /** parseWhole() for JUCE's binary wrapper of a state (a magic number, the
        text's length, the text); null when the header announces more bytes than
        the data holds. */
    std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes);

    /** False for text that parse() refuses before parsing. */
    bool isSafeToParse (const juce::String& text);
}

} // namespace ostrel
