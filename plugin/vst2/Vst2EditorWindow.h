#pragma once

// Linux only: how the VST2 editor's X window enters the window a host opens it in.
//
// Hosts that find the plug-in's window by the ReparentNotify their window reports, and
// keep it from one opening to the next, act on the window they learned last when a
// child of theirs is configured (Ardour moves it to the origin). JUCE's wrapper creates
// its window directly inside the host's window, sizes it there and only then reparents
// it into that same window, so the host hears of the new window's size before it hears
// of the window: after a close and reopen, the host then moves the previous editor's
// window, which JUCE destroyed at effEditClose, and the host's X error handler ends it.

#include <cstdint>
#include <functional>

namespace ostrel::vst2
{

/** Opens the editor in a window of our own, off screen, and then reparents what JUCE
    created there into the host's window, so that the host's first news of it is its
    ReparentNotify. openIn is JUCE's effEditOpen with the parent window it is given;
    its result is returned. Message thread only (the host's editor thread). */
std::intptr_t openEditorInHostWindow (unsigned long hostWindow, const std::function<std::intptr_t (void* parent)>& openIn);

} // namespace ostrel::vst2
