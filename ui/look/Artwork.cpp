/*
 * Turns an enum value into a file path from ArtworkFiles, the path into a resource name, and the
 * name into embedded bytes. Pictures are handed out as those bytes without a copy; icons go on to
 * text and then to a drawable. A failed lookup travels along as empty data, empty text and finally
 * nullptr.
 */
#include "Artwork.h"
#include "ArtworkFiles.h"

#include "QuendalBinaryData.h"

namespace ostrel::artwork
{
    namespace
    {
        /** The binary-data name JUCE gives a file: its name with every character that
            cannot stand in an identifier turned into an underscore. */
        juce::String resourceNameOf (const char* path)
        {
            // The folder is dropped, so "pictures/background.png" becomes "background_png" and
            // file names must be unique across folders.
            const auto fileName = juce::String (path).fromLastOccurrenceOf ("/", false, false);
            juce::String name;

            for (auto c : fileName)
                name << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : "_");

            return name;
        }

        Data embedded (const char* path)
        {
            int size = 0;

            if (const auto* bytes = QuendalBinary::getNamedResource (resourceNameOf (path).toRawUTF8(), size))
                return { bytes, (size_t) size };

            return {};
        }

        template <typename Table, typename Enum>
        const char* entry (const Table& table, Enum e)
        {
            // The check keeps an enum value beyond its table from reading past the end.
            const auto index = (size_t) e;
            return index < table.size() ? table[index] : "";
        }
    }

    Data picture (Picture p)
    {
        return embedded (entry (ArtworkFiles::pictures, p));
    }

    Data topBarPicture (TopBarButton b, bool pressed)
    {
        // Each button owns two neighbouring entries, pressed first: save is 2, so its normal
        // picture is at 2 * 2 + 1 = 5.
        const auto index = (size_t) b * 2 + (pressed ? 0 : 1);
        return index < ArtworkFiles::topBarPictures.size() ? embedded (ArtworkFiles::topBarPictures[index]) : Data {};
    }

    Data padlockBadge()
    {
        return embedded (ArtworkFiles::padlockBadge);
    }

    juce::String iconSvg (Icon i)
    {
        const auto bytes = embedded (entry (ArtworkFiles::icons, i));
        return bytes.data != nullptr ? juce::String::fromUTF8 (static_cast<const char*> (bytes.data), (int) bytes.size)
                                     : juce::String();
    }

    std::unique_ptr<juce::Drawable> makeIcon (Icon i)
    {
        if (auto xml = juce::parseXML (iconSvg (i)))
            return juce::Drawable::createFromSVG (*xml);

        return nullptr;
    }
}
