#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark veil over a section of the lower panel whose echo line is off;
    transparent to the mouse. Message thread only. */
class DisabledOverlay : public juce::Component
{
public:
    DisabledOverlay();

    void paint (juce::Graphics&) override;

    /** Takes the section's state; repaints when visible. */
    void setSectionOn (bool);

    static constexpr juce::uint32 veilColour = 0xff191b1c;
    static constexpr juce::uint8 veilAlpha = 149;

    bool on = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisabledOverlay)
};
