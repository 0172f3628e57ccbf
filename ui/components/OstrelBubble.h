#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
/** Stand-in until the foundation branch lands: a text bubble that fades in and out. */
class OstrelBubble : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    OstrelBubble();
    ~OstrelBubble() override;

    void setText (const juce::String&);
    const juce::String& getText() const noexcept  { return text; }
    void setFont (const juce::Font&);
    void show();
    void hide();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Font font;
    juce::String text;
    juce::ComponentAnimator animator;
};
}
