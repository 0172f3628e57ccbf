#pragma once

#include <juce_core/juce_core.h>

namespace ostrel
{

/** Where the maker's folder lives: the root of every file the plug-in keeps.

    On Windows it is the shell's common documents folder, shared by all users;
    on Linux and other POSIX systems the user's data folder ($XDG_DATA_HOME,
    else ~/.local/share). The environment variable named by overrideVariable,
    when it holds an absolute path, replaces either, so that tests and portable
    set-ups can put everything in a folder of their choosing.

    An empty result means there is no root: nothing may then be written, and
    callers must not fall back to a folder at the filesystem root.
*/
namespace DataRoot
{
    constexpr const char* overrideVariable = "KELVARO_DATA_ROOT";

    /** The root to use now: the override when set, else the platform's folder. Never "/". */
    juce::File get();

    /** The platform's own folder, ignoring the override; empty when the system names none. */
    juce::File platformFolder();

   #if ! JUCE_WINDOWS
    /** The POSIX rule, from the two environment values (either may be empty). */
    juce::File posixDataHome (const juce::String& xdgDataHome, const juce::String& home);
   #endif

    /** An absolute path that is not the filesystem root, as a folder; else an empty file. */
    juce::File usableRoot (const juce::String& path);
}

} // namespace ostrel
