/*
 * Starts with RoundedBox's default look but keeps its own copies, so recolouring one box leaves
 * others alone, while a change to the shared paintPanel shows here too.
 */
#include "OstrelTopBox.h"
#include "RoundedBox.h"

namespace ostrel
{

OstrelTopBox::OstrelTopBox()
    : cornerSize (RoundedBox::defaultCornerSize),
      fillColour (RoundedBox::defaultFillArgb),
      outlineColour (RoundedBox::defaultOutlineArgb),
      edgeColour (RoundedBox::defaultEdgeArgb)
{
    setInterceptsMouseClicks (false, false);
}

OstrelTopBox::~OstrelTopBox() = default;

void OstrelTopBox::paint (juce::Graphics& g)
{
    RoundedBox::paintPanel (g, getWidth(), getHeight(), cornerSize, fillColour, outlineColour, edgeColour);
}

} // namespace ostrel
