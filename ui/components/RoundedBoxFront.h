#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** The front half of a RoundedBox: only the two outlines, placed over the controls
    that a RoundedBoxBack of the same bounds sits behind. Takes no clicks (nor do its
    children), buffered to an image. Message thread. */
class RoundedBoxFront : public juce::Component
{
public:
    RoundedBoxFront();
    ~RoundedBoxFront() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int cornerSize;
    juce::Colour outlineColour, edgeColour;
    juce::ComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedBoxFront)
};

} // namespace ostrel
