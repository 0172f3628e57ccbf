#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** A dark rounded panel behind a group of controls: filled, outlined in black, with a
    one pixel taller edge outline that shows as a thin lighter line under the black
    one's bottom. Takes no clicks (nor do its children) and is buffered to an image.
    Message thread.
*/
class RoundedBox : public juce::Component
{
public:
    RoundedBox();
    ~RoundedBox() override;

    void paint (juce::Graphics&) override;

    /** The panel's drawing, shared with the top bar's boxes. */
    static void paintPanel (juce::Graphics&, int width, int height, int cornerSize,
                            juce::Colour fill, juce::Colour outline, juce::Colour edge);

    static constexpr int defaultCornerSize = 3;
    static constexpr juce::uint32 defaultFillArgb = 0xff1f2020;
    static constexpr juce::uint32 defaultOutlineArgb = 0xff000000;
    static constexpr juce::uint32 defaultEdgeArgb = 0xff1f2122;

    int cornerSize = defaultCornerSize;
    juce::Colour fillColour { defaultFillArgb };
    juce::Colour outlineColour { defaultOutlineArgb };
    juce::Colour edgeColour { defaultEdgeArgb };
    juce::ComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedBox)
};

} // namespace ostrel
