/*
 * Draws the panel from its public fields into a cached image, so a changed field shows only after
 * a repaint.
 */
#include "RoundedBox.h"

namespace ostrel
{

RoundedBox::RoundedBox()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

RoundedBox::~RoundedBox() = default;

void RoundedBox::paintPanel (juce::Graphics& g, int width, int height, int corner,
                             juce::Colour fill, juce::Colour outline, juce::Colour edge)
{
    const auto w = (float) width, h = (float) height, c = (float) corner;

    g.setColour (fill);
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, c);
    // The edge must come before the outline, which then covers it except at the bottom: at height
    // 40 their bottom lines lie at y = 39 and y = 38.
    g.setColour (edge);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, c, 1.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, c, 1.0f);
}

void RoundedBox::paint (juce::Graphics& g)
{
    paintPanel (g, getWidth(), getHeight(), cornerSize, fillColour, outlineColour, edgeColour);
}

} // namespace ostrel
