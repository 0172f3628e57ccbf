#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** The top bar's rounded panel: drawn as a RoundedBox, but not buffered, for the
    few controls that sit on it. Takes no clicks (nor do its children). Message thread. */
class OstrelTopBox : public juce::Component
{
public:
    OstrelTopBox();
    ~OstrelTopBox() override;

    void paint (juce::Graphics&) override;

    int cornerSize;
    juce::Colour fillColour, outlineColour, edgeColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelTopBox)
};

} // namespace ostrel
