/*
 * Pins down where modifier keys are read from: a mouse event's own state normally, and a
 * ScopedModifiers value while one is alive. The nested scopes check that overrides stack, the
 * inner value hiding the outer one until its block ends.
 */
#include <gtest/gtest.h>
#include "ui/input/InputState.h"
#include "support/UiTestFixture.h"

namespace
{
    // Component and modifiers are what the tests vary; one timestamp serves as both event time and
    // mouse-down time.
    juce::MouseEvent eventWith (juce::Component& c, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, {}, now, 1, false);
    }
}

TEST (InputState, ReadsTheEventsOwnModifiersWhenNoTestPressedAny)
{
    juce::Component c;
    const juce::ModifierKeys rightShift (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (ostrel::input::modifiersOf (eventWith (c, rightShift)), rightShift);
}

TEST (InputState, PressedModifiersWinOverTheEventAndTheNewestScopeWins)
{
    juce::Component c;
    // The left button appears in neither override, so a result still taken from the event would
    // show up as a mismatch.
    const auto event = eventWith (c, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys altMiddle (juce::ModifierKeys::altModifier | juce::ModifierKeys::middleButtonModifier);

    {
        const ostrel::input::ScopedModifiers outer (ctrl);
        EXPECT_EQ (ostrel::input::modifiersOf (event), ctrl);
        EXPECT_EQ (ostrel::input::currentModifiers(), ctrl);
        {
            const ostrel::input::ScopedModifiers inner (altMiddle);
            EXPECT_EQ (ostrel::input::modifiersOf (event), altMiddle);
            EXPECT_EQ (ostrel::input::currentModifiers(), altMiddle);
        }
        EXPECT_EQ (ostrel::input::currentModifiers(), ctrl);
    }
    EXPECT_EQ (ostrel::input::modifiersOf (event), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}
