#pragma once

// Stand-in until the foundation branch lands.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

class UiTest : public ::testing::Test
{
public:
    void runMessageLoop (int milliseconds);
    juce::Image render (juce::Component&, float scale = 1.0f);
    static juce::Colour pixel (const juce::Image&, int x, int y);

    void mouseDown (juce::Component&, juce::Point<float>, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void mouseUp (juce::Component&, juce::Point<float>, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void click (juce::Component&, juce::Point<float>, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void drag (juce::Component&, juce::Point<float> from, juce::Point<float> to, int steps = 8,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void wheel (juce::Component&, juce::Point<float>, float deltaY, juce::ModifierKeys mods = {});
};
