/*
 * Tests onClick at each event, so a callback assigned later works without further setup.
 */
#include "OstrelLabel.h"

void OstrelLabel::mouseEnter (const juce::MouseEvent& e)
{
    if (onClick != nullptr)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);

    juce::Label::mouseEnter (e);
}

void OstrelLabel::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}
