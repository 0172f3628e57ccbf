#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rounded panel with a separated, slightly lighter bottom strip; transparent
    to the mouse (itself and its children). Message thread only. */
class RoundedBoxWithSeparator : public juce::Component
{
public:
    RoundedBoxWithSeparator();

    void paint (juce::Graphics&) override;

    // Each setter repaints.
    void setColours (juce::Colour fill, juce::Colour outline, juce::Colour edge);
    void setStripHeight (int);
    void setCornerSize (int);

    int cornerSize = 3;
    int stripHeight = 30;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour outlineColour { 0xff000000 };
    juce::Colour edgeColour { 0xff1f2122 };

    static constexpr float stripBrightening = 0.02f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedBoxWithSeparator)
};
