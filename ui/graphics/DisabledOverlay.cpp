/*
 * Paints a translucent veil from a cached image while the section is off, and nothing while it is
 * on.
 */
#include "DisabledOverlay.h"

DisabledOverlay::DisabledOverlay()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void DisabledOverlay::paint (juce::Graphics& g)
{
    if (! on)
        g.fillAll (juce::Colour (veilColour).withAlpha (veilAlpha));
}

void DisabledOverlay::setSectionOn (bool sectionOn)
{
    on = sectionOn;

    if (isVisible())
        repaint();
}
