#pragma once

// Stand-in until the artwork lands: the same declarations, no pictures yet.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel::artwork
{
enum class Picture { background, largeKnobStrip, mediumKnobStrip, smallKnobStrip, switchImageA,
                     switchImageB, smallSwitchImageA, smallSwitchImageB, small2SwitchImageA, small2SwitchImageB, meterStrip,
                     panelImageA, panelImageB, model0, model1, model2 };
constexpr int pictureCount = 16;

struct Data { const void* data = nullptr; size_t size = 0; };

Data picture (Picture);
}
