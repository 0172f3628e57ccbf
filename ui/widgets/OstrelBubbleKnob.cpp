/*
 * Shows a knob's text in a bubble that fades in and out below it. The usual order is setText,
 * which fixes text and bounds, then fadeIn; fadeOut follows by call or from the timer. Alpha is
 * the state that links the steps: a fade-in starts from exactly 0, and a fade-out brings the
 * bubble back there. The static functions take the bubble and animator as arguments, so another
 * component can use them.
 */
#include "OstrelBubbleKnob.h"

namespace ostrel
{

namespace
{
    constexpr int textPadding = 20;
    constexpr int gapBelowKnob = 5;
    constexpr int extraHeight = 3;
    constexpr float heightFactor = 1.6f;
    constexpr float cornerSize = 9.0f;
}

OstrelKnob::OstrelBubbleKnob::OstrelBubbleKnob (OstrelKnob& knob, float alphaToShowAt)
    : owner (knob),
      font (knob.getLookAndFeel().getSliderPopupFont (knob)),
      targetAlpha (alphaToShowAt)
{
    setLookAndFeel (&owner.getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

OstrelKnob::OstrelBubbleKnob::~OstrelBubbleKnob()
{
    animator.cancelAllAnimations (false);
    setLookAndFeel (nullptr);
}

void OstrelKnob::OstrelBubbleKnob::setText (const juce::String& newText)
{
    // A running fade holds the bounds it started with and would pull the bubble back to them, so
    // it is finished before the new bounds are set.
    animator.cancelAllAnimations (true);
    text = newText;

    const int textWidth = (int) std::ceil (font.getStringWidthFloat (text));
    // Text 30 wide under a knob 60 wide gives a bubble 51 wide, 5 pixels in from the knob's left
    // edge.
    setBounds (owner.getX() + (int) owner.bubbleOffsetX + (owner.getWidth() - (textWidth + textPadding)) / 2,
               owner.getY() + (int) owner.bubbleOffsetY + owner.getHeight() + gapBelowKnob,
               textWidth + textPadding + 1,
               extraHeight + (int) (font.getHeight() * heightFactor));
    repaint();
}

void OstrelKnob::OstrelBubbleKnob::fadeIn (bool fast)
{
    // Stopped before the alpha test, so a call on a bubble already shown still cancels its pending
    // fade-out.
    stopTimer();
    fadeInFromZero (*this, animator, targetAlpha, fast ? fastFadeInMs : fadeMs);
}

void OstrelKnob::OstrelBubbleKnob::fadeOut (bool fast)
{
    stopTimer();
    fadeOutAndHide (*this, animator, fast ? fastFadeOutMs : fadeMs);
}

void OstrelKnob::OstrelBubbleKnob::fadeInFromZero (juce::Component& bubble, juce::ComponentAnimator& animator,
                                                   float targetAlpha, int milliseconds)
{
    if (bubble.getAlpha() != 0.0f)
        return;

    bubble.setVisible (true);
    animator.animateComponent (&bubble, bubble.getBounds(), targetAlpha, milliseconds, false, 1.0, 1.0);
}

void OstrelKnob::OstrelBubbleKnob::fadeOutAndHide (juce::Component& bubble, juce::ComponentAnimator& animator,
                                                   int milliseconds)
{
    // The proxy is a snapshot that fades in the bubble's place. This must come before the bubble
    // is hidden, since isShowing would then be false and the fade skipped. A second call during
    // the fade takes the else branch for that reason.
    if (bubble.getAlpha() > 0.0f && bubble.isShowing())
        animator.animateComponent (&bubble, bubble.getBounds(), 0.0f, milliseconds, true, 1.0, 1.0);
    else
        bubble.setAlpha (0.0f);  // a bubble hidden without its fade must still be able to fade in again

    bubble.setVisible (false);
}

void OstrelKnob::OstrelBubbleKnob::paintFrame (juce::Graphics& g, const juce::Component& bubble, const OstrelKnob& owner)
{
    const auto area = bubble.getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (owner.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (owner.findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

bool OstrelKnob::OstrelBubbleKnob::isFullyShown() const noexcept
{
    // A component keeps its alpha in eight bits: 0.95 reads back as 0.949.
    constexpr float alphaResolution = 1.0f / 255.0f;
    // With target 0.95 the limit is about 0.946, so the stored 0.949 passes and the next lower
    // step, 0.945, does not.
    return isVisible() && getAlpha() > targetAlpha - alphaResolution;
}

void OstrelKnob::OstrelBubbleKnob::paint (juce::Graphics& g)
{
    // The flag suppresses the text as well as the frame.
    if (owner.bubbleFrameHidden)
        return;

    paintFrame (g, *this, owner);

    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

void OstrelKnob::OstrelBubbleKnob::timerCallback()
{
    fadeOut (false);
    stopTimer();
}

} // namespace ostrel
