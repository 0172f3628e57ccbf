/*
 * Shows a knob's value in a bubble whose font and placement are read from the knob's look-and-feel
 * once, at construction, while each new text makes the base class measure the content again and
 * move the bubble.
 */
#include "OstrelKnobPopupDisplay.h"

namespace ostrel
{

namespace
{
    constexpr int horizontalPadding = 18;
    constexpr float heightFactor = 1.6f;
}

OstrelKnob::PopupDisplayComponent::PopupDisplayComponent (OstrelKnob& knob, float alphaToShowAt)
    : owner (knob),
      font (knob.getLookAndFeel().getSliderPopupFont (knob)),
      alpha (alphaToShowAt)
{
    setLookAndFeel (&owner.getLookAndFeel());
    setAllowedPlacement (owner.getLookAndFeel().getSliderPopupPlacement (owner));
    setAlpha (alpha);
    setAlwaysOnTop (true);
}

OstrelKnob::PopupDisplayComponent::~PopupDisplayComponent()
{
    setLookAndFeel (nullptr);
}

void OstrelKnob::PopupDisplayComponent::setText (const juce::String& newText)
{
    text = newText;
    // The base class calls getContentSize from here, so the new text must already be stored or the
    // bubble would be sized for the old one.
    setPosition (&owner, owner.popupDistance, owner.popupArrowLength);
    // A text of equal size leaves the bounds as they were, so moving alone need not redraw it.
    repaint();
}

void OstrelKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    // Rounding up keeps the last glyph from being squeezed: a 40.2-pixel text gives 41 + 18 = 59.
    width = (int) std::ceil (font.getStringWidthFloat (text)) + horizontalPadding;
    height = (int) (font.getHeight() * heightFactor);
}

void OstrelKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, 1);
}

void OstrelKnob::PopupDisplayComponent::timerCallback()
{
    stopTimer();
    // The knob owns the popup: this deletes it, so nothing may follow.
    owner.popupDisplay.reset();
}

} // namespace ostrel
