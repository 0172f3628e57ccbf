#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** The back half of a RoundedBox: only the fill, placed behind the controls; a
    RoundedBoxFront of the same bounds draws the outlines over them. Takes no clicks
    (nor do its children), buffered to an image. Message thread. */
class RoundedBoxBack : public juce::Component
{
public:
    RoundedBoxBack();
    ~RoundedBoxBack() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int cornerSize;
    juce::Colour fillColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedBoxBack)
};

} // namespace ostrel
