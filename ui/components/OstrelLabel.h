#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** A label that calls a function when pressed and then shows the pointing hand over
    itself. Without onClick it is a plain label; its editing on mouse-up or
    double-click is the label's own either way. Message thread.
*/
class OstrelLabel : public juce::Label
{
public:
    using juce::Label::Label;

    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLabel)
};
