#pragma once

#include "OstrelKnob.h"

namespace ostrel
{

/** The knob's edit-value bubble: a one-line editor under the knob. Return sets
    the knob's parameter from the typed text through the parameter's own parser.

    It is the one place in the editor that writes a parameter directly (no change
    gesture; the host is told as by setValueNotifyingHost); the knob follows at
    the next poll. Empty text, or a knob without a parameter, leaves everything
    unchanged. Escape hides the bubble after 250 ms, loss of focus after 500 ms.

    Message thread only.
*/
class OstrelKnob::OstrelBubbleEditValueKnob : public juce::Component,
                                              public juce::Timer,
                                              public juce::TextEditor::Listener
{
public:
    static constexpr int height = 28, minimumWidth = 50, fadeMs = 300;
    static constexpr int escapeHideMs = 250, focusLostHideMs = 500;
    static constexpr int maximumTextLength = 12;

    OstrelBubbleEditValueKnob (OstrelKnob& owner, float targetAlpha);
    ~OstrelBubbleEditValueKnob() override;

    /** Sizes and places the bubble under the knob and gives the editor the text. */
    void place (const juce::String& text);

    void fadeIn();
    void fadeOut();
    float getTargetAlpha() const noexcept  { return targetAlpha; }

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    juce::TextEditor editor;

private:
    OstrelKnob& owner;
    float targetAlpha;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelBubbleEditValueKnob)
};

} // namespace ostrel
