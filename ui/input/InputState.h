#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one place where widgets read the modifier keys and mouse buttons.

    Every widget asks these functions, never the event or JUCE's globals directly, so
    that a test can press keys and buttons (ScopedModifiers) without a real mouse or
    keyboard. Message thread only.
*/
namespace ostrel::input
{

/** The modifier keys and mouse buttons as every widget reads them at a press: the
    event's own unless a test has pressed some. */
juce::ModifierKeys modifiersOf (const juce::MouseEvent&);

/** The real-time state (for code that reads it outside an event). */
juce::ModifierKeys currentModifiers();

/** Tests only: while alive, both functions return these. Nested instances stack:
    the newest wins, and the previous one returns when it goes. */
class ScopedModifiers
{
public:
    explicit ScopedModifiers (juce::ModifierKeys);
    ~ScopedModifiers();

private:
    juce::ModifierKeys modifiers;
    const ScopedModifiers* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedModifiers)
};

} // namespace ostrel::input
