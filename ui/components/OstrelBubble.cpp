#include "OstrelBubble.h"

namespace ostrel
{
OstrelBubble::OstrelBubble()
{
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);
}

OstrelBubble::~OstrelBubble() = default;

void OstrelBubble::setText (const juce::String& t)  { text = t; repaint(); }
void OstrelBubble::setFont (const juce::Font& f)  { if (f != font) { font = f; repaint(); } }

void OstrelBubble::show()
{
    animator.fadeIn (this, 300);
    sendChangeMessage();
}

void OstrelBubble::hide()
{
    if (getAlpha() <= 0.0f)
        return;

    animator.animateComponent (this, getBounds(), 0.0f, 300, isShowing(), 1.0, 1.0);
    setVisible (false);

    sendChangeMessage();
}

void OstrelBubble::mouseDown (const juce::MouseEvent&)  { hide(); }

void OstrelBubble::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}
}
