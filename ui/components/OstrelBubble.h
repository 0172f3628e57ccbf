#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** A text bubble that fades in and out: a plain rounded box, or a speech bubble with
    an arrow at its top or bottom edge. Created invisible and transparent; show and
    hide fade it over 300 ms and send a change message, a click on it hides it.
    Colours come from the look-and-feel (bubble background and outline, tooltip text).
    Message thread.
*/
class OstrelBubble : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    OstrelBubble();
    ~OstrelBubble() override;

    void setText (const juce::String&);
    void setFont (const juce::Font&);
    const juce::String& getText() const noexcept  { return text; }
    const juce::Font& getFont() const noexcept    { return font; }

    /** Fades in, then tells the change listeners. */
    void show();
    /** Fades out and tells the change listeners; does nothing while fully transparent. */
    void hide();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr int fadeMilliseconds = 300;

    /** The arrow's shape; the geometry below is derived from these at construction only. */
    bool hasArrow = false;
    int arrowSide = 2;            // 1: arrow at the top edge, 2: at the bottom edge
    float bodyWidth = 100.0f;
    float bodyHeight = 20.0f;
    float arrowHeight = 10.0f;
    float arrowX = 12.5f;
    juce::Rectangle<float> bodyArea;
    juce::Point<float> arrowTip;

private:
    juce::Font font;
    juce::String text;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelBubble)
};

} // namespace ostrel
