#include "SafeFile.h"

namespace ostrel::SafeFile
{

namespace
{
    bool holdsExactly (const juce::File& file, const void* data, size_t numBytes)
    {
        if (file.getSize() != (juce::int64) numBytes)
            return false;

        juce::MemoryBlock back;

        if (numBytes > 0 && ! file.loadFileAsData (back))
            return false;

        return back.getSize() == numBytes && (numBytes == 0 || std::memcmp (back.getData(), data, numBytes) == 0);
    }

    juce::File siblingFor (const juce::File& file)
    {
        // Hidden, and without the file's own extension, so that nothing that lists
        // the folder (the preset browser) ever takes the half-written copy for a file.
        return file.getParentDirectory().getNonexistentChildFile ("." + file.getFileName() + "-saving", ".tmp", false);
    }
}

bool replaceWithData (const juce::File& file, const void* data, size_t numBytes)
{
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().isDirectory())
        return false;

    const juce::TemporaryFile sibling (file, siblingFor (file));

    {
        // A buffer smaller than any real content makes each write reach the file at
        // once, so that a short write shows in its result instead of vanishing in a
        // buffer flush whose result nobody reads.
        juce::FileOutputStream out (sibling.getFile(), 16);

        if (! out.openedOk())
            return false;

        if (numBytes > 0 && ! out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return holdsExactly (sibling.getFile(), data, numBytes)
        && sibling.overwriteTargetFileWithTemporary();
}

bool replaceWithText (const juce::File& file, const juce::String& text, const char* lineBreak)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, lineBreak);
    return replaceWithData (file, bytes.getData(), bytes.getDataSize());
}

} // namespace ostrel::SafeFile
