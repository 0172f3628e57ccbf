/*
 * Fades a text box in and out with its own animator and paints it in one of two shapes, chosen by
 * hasArrow at each paint. The setters store a value and ask for a repaint; they do not show the
 * bubble. Change messages are delivered asynchronously, so listeners hear of a show or hide after
 * the call has returned, possibly in the middle of the fade.
 */
#include "OstrelBubble.h"

namespace ostrel
{

namespace
{
    constexpr float cornerSize = 4.0f;
    constexpr float arrowBaseWidth = 5.0f;
    constexpr float arrowOutlineThickness = 1.2f;
    constexpr int arrowAtTop = 1;
}

OstrelBubble::OstrelBubble()
{
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);

    if (arrowSide == arrowAtTop)
    {
        bodyArea = { 0.5f, arrowHeight + 0.5f, bodyWidth, bodyHeight };
        arrowTip = { arrowX, 0.0f };
    }
    else
    {
        bodyArea = { 0.5f, 0.5f, bodyWidth, bodyHeight };
        arrowTip = { arrowX, (float) getHeight() - arrowHeight };
    }
}

OstrelBubble::~OstrelBubble() = default;

void OstrelBubble::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void OstrelBubble::setFont (const juce::Font& newFont)
{
    // An equal font is ignored, which saves a repaint.
    if (newFont != font)
    {
        font = newFont;
        repaint();
    }
}

void OstrelBubble::show()
{
    animator.fadeIn (this, fadeMilliseconds);
    sendChangeMessage();
}

void OstrelBubble::hide()
{
    // A hide before the first show ends here, since the constructor sets alpha to 0: no fade and
    // no message.
    if (getAlpha() <= 0.0f)
        return;

    // JUCE fades through a proxy image while the bubble is on screen and hides it at once.
    animator.fadeOut (this, fadeMilliseconds);
    sendChangeMessage();
}

void OstrelBubble::mouseDown (const juce::MouseEvent&)
{
    hide();
}

void OstrelBubble::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (hasArrow)
    {
        juce::Path bubble;
        bubble.addBubble (bodyArea, { 0.0f, 0.0f, w, h }, arrowTip, cornerSize, arrowBaseWidth);

        g.setColour (findColour (juce::BubbleComponent::backgroundColourId));
        g.fillPath (bubble);
        g.setColour (findColour (juce::BubbleComponent::outlineColourId));
        g.strokePath (bubble, juce::PathStrokeType (arrowOutlineThickness));

        g.setFont (font);
        g.setColour (findColour (juce::TooltipWindow::textColourId, true));
        // The text is fitted into the body alone, which keeps it off the arrow.
        g.drawFittedText (text, bodyArea.toNearestInt(), juce::Justification::centred, 1);
        return;
    }

    // The half-pixel inset centres the 1-pixel outline at 0.5, so it covers the outermost pixel
    // row instead of being half clipped.
    const juce::Rectangle<float> box (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    g.setColour (findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (box, cornerSize, 1.0f);

    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

} // namespace ostrel
