#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rounded dark-green plate behind a label. Message thread only. */
class LabelBackground : public juce::Component
{
public:
    LabelBackground();

    void paint (juce::Graphics&) override;

    static constexpr juce::uint32 plateColour = 0xff222b22;
    static constexpr float cornerSize = 5.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelBackground)
};
