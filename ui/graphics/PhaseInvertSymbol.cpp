/*
 * Draws a ring and a diagonal slash whose line width scales with the component.
 */
#include "PhaseInvertSymbol.h"

namespace
{
    constexpr float strokeShare = 0.1f;   // of the smaller side
}

void PhaseInvertSymbol::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto d = strokeShare * juce::jmin (w, h);
    // Inset by half the line so that the ring stays inside: at 20 x 20, d is 2 and r is 18 x 18
    // from (1, 1).
    const juce::Rectangle<float> r (d / 2.0f, d / 2.0f, juce::jmax (0.0f, w - d), juce::jmax (0.0f, h - d));

    g.setColour (colour);
    g.drawEllipse (r, d);
    g.drawLine ({ r.getTopLeft(), r.getBottomRight() }, d);
}

void PhaseInvertSymbol::setColour (juce::Colour c)
{
    colour = c;
    repaint();
}
