#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel::input
{
/** Stand-in until the foundation branch lands. */
juce::ModifierKeys modifiersOf (const juce::MouseEvent&);
juce::ModifierKeys currentModifiers();
class ScopedModifiers
{
public:
    explicit ScopedModifiers (juce::ModifierKeys);
    ~ScopedModifiers();
};
}
