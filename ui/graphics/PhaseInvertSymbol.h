#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A circle with a diagonal slash, above a Phase switch; the window recolours it
    with the switch's state. Message thread only. */
class PhaseInvertSymbol : public juce::Component
{
public:
    PhaseInvertSymbol() = default;

    void paint (juce::Graphics&) override;

    /** Takes the colour and repaints. */
    void setColour (juce::Colour);

    juce::Colour colour { 0xffffffff };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaseInvertSymbol)
};
