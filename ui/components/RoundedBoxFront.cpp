/*
 * Draws the two outlines and leaves the rest transparent, so that controls behind it stay visible.
 * The image is cached, so changed fields need a repaint.
 */
#include "RoundedBoxFront.h"
#include "RoundedBox.h"

namespace ostrel
{

RoundedBoxFront::RoundedBoxFront()
    : cornerSize (RoundedBox::defaultCornerSize),
      outlineColour (RoundedBox::defaultOutlineArgb),
      edgeColour (RoundedBox::defaultEdgeArgb)
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

RoundedBoxFront::~RoundedBoxFront() = default;

void RoundedBoxFront::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight(), c = (float) cornerSize;

    // The edge goes first; the black outline, one pixel shorter, then hides all but its bottom.
    g.setColour (edgeColour);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, c, 1.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, c, 1.0f);
}

void RoundedBoxFront::resized()
{
    repaint();
}

} // namespace ostrel
