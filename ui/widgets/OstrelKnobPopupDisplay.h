#pragma once

#include "OstrelKnob.h"

namespace ostrel
{

/** The knob's speech-bubble popup with its value text (text-box mode 1).

    Shown at the knob's bubbleAlpha at once, pointing at the knob; it lives until
    the first tick of its timer after the knob starts it, when the knob deletes it.

    Message thread only.
*/
class OstrelKnob::PopupDisplayComponent : public juce::BubbleComponent,
                                          public juce::Timer
{
public:
    PopupDisplayComponent (OstrelKnob& owner, float alpha);
    ~PopupDisplayComponent() override;

    /** Stores the text, points the bubble at the knob and repaints. */
    void setText (const juce::String&);
    const juce::String& getText() const noexcept  { return text; }

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;
    void timerCallback() override;

private:
    OstrelKnob& owner;
    juce::Font font;
    juce::String text;
    float alpha;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};

} // namespace ostrel
