#pragma once

#include <juce_core/juce_core.h>

namespace ostrel
{

/** Starts the first of these programs that exists (searched on PATH when the name
    holds no slash) with the one argument, detached from the caller; false when none
    could be started. Linux only; elsewhere always false.

    JUCE's own launch on Linux forks a shell that nobody waits for: a zombie for as
    long as the host lives, and no word when nothing could open the address. Here the
    program runs as a grandchild: the child in between leaves at once and is reaped
    before this returns, and the program itself belongs to init. A pipe closed on exec
    tells whether the exec took place; a program that starts and fails later (xdg-open
    without a file browser) is not seen.

    Any thread; it waits only for the fork in between. */
bool startDetached (const juce::StringArray& programs, const juce::String& argument);

} // namespace ostrel
