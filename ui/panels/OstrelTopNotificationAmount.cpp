/*
 * Paints a count as a small filled box that disappears at zero: setCount() stores the number and
 * requests a repaint, and paint() draws from it.
 */
#include "OstrelTopNotificationAmount.h"

namespace ostrel
{

namespace
{
    constexpr float textHeight = 12.0f;
}

OstrelTopNotificationAmount::OstrelTopNotificationAmount()
{
    setInterceptsMouseClicks (false, false);
}

OstrelTopNotificationAmount::~OstrelTopNotificationAmount() = default;

void OstrelTopNotificationAmount::setCount (int newCount)
{
    count = newCount;
    repaint();
}

void OstrelTopNotificationAmount::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;

    g.setColour (fillColour);
    // One pixel stays free on each side; jmax() keeps a box narrower than 2 pixels from getting a
    // negative size.
    g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2),
                            (float) juce::jmax (0, getHeight() - 2), (float) cornerSize);

    g.setColour (textColour);
    g.setFont (juce::Font (textHeight));
    g.drawText (juce::String (count), juce::Rectangle<int> (2, 2, getWidth() - 4, getHeight() - 4),
                juce::Justification::centred, true);
}

} // namespace ostrel
