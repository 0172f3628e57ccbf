#include "DataRoot.h"

#if JUCE_WINDOWS

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>

#if JUCE_MSVC
 #pragma comment (lib, "shell32.lib")
#endif

namespace ostrel::DataRoot
{

juce::File platformFolder()
{
    // The folder shared by every user, so that all of them see the same presets;
    // it is not created here when the system lacks it.
    WCHAR path[MAX_PATH + 1] = {};

    if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_COMMON_DOCUMENTS, FALSE))
        return {};

    return usableRoot (juce::String (path));
}

} // namespace ostrel::DataRoot

#endif
