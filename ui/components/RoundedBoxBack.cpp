/*
 * Fills the same rectangle that RoundedBoxFront's black outline follows, so the two line up only
 * while both have equal bounds and corner size. The fill is cached, so a new colour needs a
 * repaint.
 */
#include "RoundedBoxBack.h"
#include "RoundedBox.h"

namespace ostrel
{

RoundedBoxBack::RoundedBoxBack()
    : cornerSize (RoundedBox::defaultCornerSize),
      fillColour (RoundedBox::defaultFillArgb)
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

RoundedBoxBack::~RoundedBoxBack() = default;

void RoundedBoxBack::paint (juce::Graphics& g)
{
    g.setColour (fillColour);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 3.0f, (float) cornerSize);
}

void RoundedBoxBack::resized()
{
    repaint();
}

} // namespace ostrel
