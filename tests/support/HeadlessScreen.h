#pragma once

// Without a display JUCE knows no screen at all, and a popup menu measures itself
// against one. This puts a stand-in screen in when there is none (a real one, under
// Xvfb or a desktop, is kept).

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{

/** True once ensureScreen had to put the stand-in in: no real screen in this process. */
inline bool& usingStandInScreen()
{
    static bool standIn = false;
    return standIn;
}

inline void ensureScreen()
{
    constexpr int standInWidth = 3840, standInHeight = 2160;
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());

    if (displays.displays.isEmpty())
    {
        juce::Displays::Display screen;
        screen.isMain = true;
        screen.totalArea = screen.userArea = { 0, 0, standInWidth, standInHeight };
        screen.scale = 1.0;
        screen.dpi = 96.0;
        displays.displays.add (screen);
        usingStandInScreen() = true;
    }
}

} // namespace testing_support
