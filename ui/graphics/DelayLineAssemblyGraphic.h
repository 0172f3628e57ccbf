#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The line drawing of the delay-line assembly under the lower panel's first
    picture: two tubes and the dashed frame between them, in fixed pixel
    coordinates of a 255 x 66 component. Message thread only. */
class DelayLineAssemblyGraphic : public juce::Component
{
public:
    DelayLineAssemblyGraphic() = default;

    void paint (juce::Graphics&) override;

    /** Adds dashes from p to q to a path: the first dash always, a last piece
        shorter than half a dash dropped. */
    static void addDashedLine (juce::Path&, juce::Point<float> p, juce::Point<float> q, float dash, float gap);

    static constexpr juce::uint32 colour = 0xffacb4b8;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayLineAssemblyGraphic)
};
