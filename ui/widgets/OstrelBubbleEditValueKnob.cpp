/*
 * Shows a small text editor under a knob and turns what is typed there into the parameter's value.
 * The caller places the bubble with the current text and fades it in; Return applies the text and
 * keeps the editor ready, while Escape or loss of focus starts the timer whose callback fades it
 * out.
 */
#include "OstrelBubbleEditValueKnob.h"
#include "OstrelBubbleKnob.h"
#include "../../core/parameters/OstrelParameterFloat.h"

namespace ostrel
{

namespace
{
    constexpr int gapBelowKnob = 5;
    constexpr int editorOffsetY = -2;
    constexpr float editorFontHeight = 14.0f;
    const juce::Colour editorTextColour (0xff202020);
}

OstrelKnob::OstrelBubbleEditValueKnob::OstrelBubbleEditValueKnob (OstrelKnob& knob, float alphaToShowAt)
    : owner (knob),
      targetAlpha (alphaToShowAt)
{
    setLookAndFeel (&owner.getLookAndFeel());
    // The shared fade in starts only from an alpha of exactly 0.
    setAlpha (0.0f);
    setVisible (false);
    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);

    addAndMakeVisible (editor);
    editor.setJustification (juce::Justification::centred);
    editor.setText ("0", false);
    editor.addListener (this);
    editor.setWantsKeyboardFocus (true);
    // Font and colour apply to text inserted from now on, so the text place() sets gets them.
    editor.setFont (juce::Font (editorFontHeight, juce::Font::plain));
    editor.setColour (juce::TextEditor::textColourId, editorTextColour);
}

OstrelKnob::OstrelBubbleEditValueKnob::~OstrelBubbleEditValueKnob()
{
    animator.cancelAllAnimations (false);
    editor.removeListener (this);
    setLookAndFeel (nullptr);
}

void OstrelKnob::OstrelBubbleEditValueKnob::place (const juce::String& text)
{
    int width = owner.editBubbleWidth;

    if (width <= 0)
        width = juce::jmax (owner.getWidth(), minimumWidth);

    // These are coordinates in the knob's parent, so the bubble must share that parent. A knob 40
    // wide at x 100 with a bubble of 50 puts it at 95, centred, before the offset.
    setBounds ((int) owner.bubbleOffsetX + owner.getX() - (width - owner.getWidth()) / 2,
               owner.getY() + (int) owner.bubbleOffsetY + owner.getHeight() + gapBelowKnob,
               width, height);
    editor.setBounds (0, editorOffsetY, width, height);
    editor.setText (text, false);
    repaint();
}

void OstrelKnob::OstrelBubbleEditValueKnob::fadeIn()
{
    // Drops a hide still waiting from Escape or lost focus, which would close the reopened bubble.
    stopTimer();
    OstrelBubbleKnob::fadeInFromZero (*this, animator, targetAlpha, fadeMs);
}

void OstrelKnob::OstrelBubbleEditValueKnob::fadeOut()
{
    stopTimer();
    OstrelBubbleKnob::fadeOutAndHide (*this, animator, fadeMs);
}

void OstrelKnob::OstrelBubbleEditValueKnob::paint (juce::Graphics& g)
{
    // The editor draws the text.
    OstrelBubbleKnob::paintFrame (g, *this, owner);
}

void OstrelKnob::OstrelBubbleEditValueKnob::timerCallback()
{
    // Also stops the repeating timer, so the hide runs once.
    fadeOut();
    stopTimer();
}

void OstrelKnob::OstrelBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    auto* parameter = owner.getParameter();
    const auto typed = editor.getText();

    // A knob without a parameter has nothing to set.
    if (parameter == nullptr)
        return;

    // A text the parameter can't read ("abc", an empty one) changes nothing; the
    // bubble shows the value that stays.
    if (const auto value = valueForTypedText (*parameter, typed))
    {
        // Set directly, with the host told as by setValueNotifyingHost but no gesture:
        // a typed value is one change, not a drag.
        parameter->setValue (*value);
        parameter->sendValueChangedMessageToListeners (*value);
    }

    // Read back from the parameter, so the editor shows the value as stored, not as typed.
    editor.setText (parameter->getText (parameter->getValue(), maximumTextLength), false);
    // Keeping the focus keeps the bubble open, and with all the text selected the next typing
    // replaces it.
    editor.grabKeyboardFocus();
    editor.selectAll();
}

void OstrelKnob::OstrelBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    startTimer (escapeHideMs);
}

void OstrelKnob::OstrelBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    // Shares one timer with Escape and the later call sets the delay: focus lost 100 ms after
    // Escape hides the bubble 600 ms after the key.
    startTimer (focusLostHideMs);
}

} // namespace ostrel
