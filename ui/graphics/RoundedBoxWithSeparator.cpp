/*
 * Paints a panel in two filled parts, body and bottom strip, and lays two outlines and a separator
 * line over them. The result is cached as an image, so a change to a public field shows only after
 * a repaint, which the setters request.
 */
#include "RoundedBoxWithSeparator.h"

RoundedBoxWithSeparator::RoundedBoxWithSeparator()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

namespace
{
    constexpr float inset = 1.0f;          // the outlines sit one pixel in
    constexpr float bottomGap = 3.0f;      // the strip ends this far above the bottom
}

void RoundedBoxWithSeparator::paint (juce::Graphics& g)
{
    const auto r = (float) cornerSize;
    const auto s = (float) stripHeight;
    const auto w = (float) getWidth(), h = (float) getHeight();
    // At height 100 with a 30 pixel strip this is 67: the strip covers 67 to 97, and the body
    // reaches 68, so no gap opens between them.
    const auto separatorY = h - s - bottomGap;

    juce::Path body;
    body.addRoundedRectangle (inset, inset, w - 2 * inset, separatorY, r, r, true, true, false, false);
    g.setColour (fillColour);
    g.fillPath (body);

    juce::Path strip;
    strip.addRoundedRectangle (1.0f, separatorY, w - 2.0f, s, r, r, false, false, true, true);
    g.setColour (fillColour.brighter (stripBrightening));
    g.fillPath (strip);

    g.setColour (edgeColour);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, r, 1.0f);

    g.setColour (outlineColour);
    g.drawLine (1.0f, separatorY, w - 1.0f, separatorY);
    // One pixel shorter than the edge outline, whose bottom line therefore stays visible below
    // this one.
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, r, 1.0f);
}

void RoundedBoxWithSeparator::setColours (juce::Colour fill, juce::Colour outline, juce::Colour edge)
{
    fillColour = fill;
    outlineColour = outline;
    edgeColour = edge;
    repaint();
}

void RoundedBoxWithSeparator::setStripHeight (int height)
{
    stripHeight = height;
    repaint();
}

void RoundedBoxWithSeparator::setCornerSize (int size)
{
    cornerSize = size;
    repaint();
}
