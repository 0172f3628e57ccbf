#include "InputState.h"

namespace ostrel::input
{

namespace
{
    // Read and set on the message thread only, so a plain pointer is enough.
    const ScopedModifiers* pressedByTest = nullptr;
    const juce::ModifierKeys* pressedModifiers = nullptr;
}

juce::ModifierKeys modifiersOf (const juce::MouseEvent& e)
{
    return pressedModifiers != nullptr ? *pressedModifiers : e.mods;
}

juce::ModifierKeys currentModifiers()
{
    return pressedModifiers != nullptr ? *pressedModifiers
                                       : juce::ModifierKeys::getCurrentModifiersRealtime();
}

ScopedModifiers::ScopedModifiers (juce::ModifierKeys mods)
    : modifiers (mods), previous (pressedByTest)
{
    pressedByTest = this;
    pressedModifiers = &modifiers;
}

ScopedModifiers::~ScopedModifiers()
{
    jassert (pressedByTest == this); // they must end in the reverse order of their making
    pressedByTest = previous;
    pressedModifiers = previous != nullptr ? &previous->modifiers : nullptr;
}

} // namespace ostrel::input
