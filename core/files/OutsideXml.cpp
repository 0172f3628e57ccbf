#include "OutsideXml.h"
#include <cctype>

namespace ostrel::OutsideXml
{

namespace
{
    constexpr juce::uint32 binaryMagic = 0x21324356;   // JUCE's binary XML wrapper
}

/** Every '&' starts a whole reference: a name, or a decimal or hexadecimal number, then ';'.
    JUCE's reader of a reference cut off at the end steps past the text's end. */
static bool referencesAreWhole (const char* p)
{
    while ((p = std::strchr (p, '&')) != nullptr)
    {
        ++p;
        int length = 0;

        if (*p == '#')
        {
            ++p;
            const bool hex = *p == 'x' || *p == 'X';
            p += hex ? 1 : 0;

            while (hex ? std::isxdigit ((unsigned char) *p) != 0
                       : std::isdigit ((unsigned char) *p) != 0)
            {
                ++p;
                ++length;
            }
        }
        else
        {
            while (std::isalnum ((unsigned char) *p) != 0)
            {
                ++p;
                ++length;
            }
        }

        if (length == 0 || length > 16 || *p != ';')
            return false;
    }

    return true;
}

/** A document type declaration or an entity declaration anywhere, in any letter case.
    JUCE's parser expands the entities of a document's DTD recursively and without a
    limit: an entity that names itself runs it out of stack, nested ones multiply
    out of memory, and an external one reads a file of this machine. */
static bool declaresADtd (const char* text)
{
    auto startsWith = [] (const char* p, const char* upperCaseWord)
    {
        for (; *upperCaseWord != 0; ++p, ++upperCaseWord)
            if (std::toupper ((unsigned char) *p) != *upperCaseWord)
                return false;

        return true;
    };

    for (const char* p = text; (p = std::strstr (p, "<!")) != nullptr; p += 2)
        if (startsWith (p + 2, "DOCTYPE") || startsWith (p + 2, "ENTITY"))
            return true;

    return false;
}

bool isSafeToParse (const juce::String& text)
{
    if (! Utf8::isValid (text))
        return false;

    const char* const raw = text.toRawUTF8();
    const char* p = raw;

    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;

    // The declaration may open the document; no other instruction may appear.
    if (std::strncmp (p, "<?xml", 5) == 0)
    {
        const char* close = std::strstr (p + 5, "?>");

        if (close == nullptr)
            return false;

        p = close + 2;
    }

    return std::strstr (p, "<?") == nullptr && ! declaresADtd (raw) && referencesAreWhole (raw);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return isSafeToParse (text) ? juce::parseXML (text) : nullptr;
}

/** The text, trailing blanks aside, ends with "/>" or with the root's own closing tag. */
static bool endsWithRootClosed (const juce::String& text, const juce::XmlElement& root)
{
    const auto trimmed = text.trimEnd();

    if (trimmed.endsWith ("/>"))
        return true;

    if (! trimmed.endsWithChar ('>'))
        return false;

    // "</TAG>" or "</TAG >"; a child's closing tag here means the root's is missing.
    const auto lastClose = trimmed.lastIndexOf ("</");
    return lastClose >= 0
        && trimmed.substring (lastClose + 2, trimmed.length() - 1).trimEnd() == root.getTagName();
}

std::unique_ptr<juce::XmlElement> parseWhole (const juce::String& text)
{
    auto element = parse (text);
    return element != nullptr && endsWithRootClosed (text, *element) ? std::move (element) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::String text;
    return Utf8::readFile (file, text) ? parse (text) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryMagic)
        return nullptr;

    // The length counts the text without its closing zero. A state saved by a
    // host that crashed while writing it holds less than its header announces.
    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length == 0 || length > (juce::uint32) (sizeInBytes - 8))
        return nullptr;

    bool valid = false;
    const auto text = Utf8::decode (juce::addBytesToPointer (data, 8), (size_t) length, valid);
    return valid ? parseWhole (text) : nullptr;
}

} // namespace ostrel::OutsideXml
