#pragma once

#include <juce_core/juce_core.h>

namespace ostrel
{

/** Replacing a file that someone cares about (a preset, a settings file) so that
    a failed write never costs the old content.

    The new bytes go to a hidden sibling first, are flushed to the disk and read
    back; only when they came back whole does a rename put them in the file's
    place, which either happens entirely or not at all. A full disk, a file-size
    limit, a folder that can't be written or a short write therefore leave the
    old file exactly as it was, and the sibling is removed again.

    Files only: message thread or a worker, never the audio thread.
*/
namespace SafeFile
{
    /** True when the file now holds exactly these bytes. The folder must exist. */
    bool replaceWithData (const juce::File& file, const void* data, size_t numBytes);

    /** The text as UTF-8, with every line break written as lineBreak when one is given
        ("\n" or "\r\n"), else as it is. */
    bool replaceWithText (const juce::File& file, const juce::String& text, const char* lineBreak = nullptr);
}

} // namespace ostrel
