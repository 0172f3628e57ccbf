#include "InputState.h"

namespace ostrel::input
{
namespace
{
    std::optional<juce::ModifierKeys> pressed;
}

juce::ModifierKeys modifiersOf (const juce::MouseEvent& e)  { return pressed ? *pressed : e.mods; }
juce::ModifierKeys currentModifiers()  { return pressed ? *pressed : juce::ModifierKeys::getCurrentModifiersRealtime(); }
ScopedModifiers::ScopedModifiers (juce::ModifierKeys m)  { pressed = m; }
ScopedModifiers::~ScopedModifiers()  { pressed.reset(); }
}
