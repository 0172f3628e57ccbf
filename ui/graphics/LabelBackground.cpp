/*
 * Fills a rounded plate one pixel inside its bounds, cached as an image and ignoring the mouse.
 */
#include "LabelBackground.h"

LabelBackground::LabelBackground()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void LabelBackground::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (plateColour));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, cornerSize);
}
