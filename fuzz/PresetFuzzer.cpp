// Preset files and clipboard text: the first byte chooses (even: the rest is a
// preset file that is loaded by path; odd: the rest is pasted). Then the processor
// must still render finite audio.

#include "FuzzSupport.h"
#include "core/state/Clipboard.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::setUp();
    fuzzing::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzzing::processor();

    if (size == 0)
        return 0;

    if ((data[0] & 1) == 0)
    {
        const auto file = fuzzing::setUp().getChildFile ("Kelvaro/Presets/Quendal/Fuzzed.kvp");
        file.getParentDirectory().createDirectory();

        if (! file.replaceWithData (data + 1, size - 1))
            fuzzing::fail ("could not write the preset file");

        p.loadPresetFile (file.getFullPathName());
        fuzzing::check (p.shared.getCurrentPreset() == file.getFullPathName(), "the loaded path is not the current preset");
    }
    else
    {
        ostrel::MemoryClipboard clipboard;
        clipboard.copyText (fuzzing::textOf (data + 1, size - 1));
        p.pasteStateFromClipboard (clipboard);
    }

    fuzzing::checkRendersFinite (p);
    return 0;
}
