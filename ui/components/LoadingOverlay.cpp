/*
 * Paints a translucent veil, a caption with dots and a dashed frame over its whole area. A timer
 * tick changes only the dots string and asks for a repaint, so paint just draws the current state.
 */
#include "LoadingOverlay.h"

namespace ostrel
{

namespace
{
    constexpr float captionFontHeight = 50.0f;
    constexpr int captionHalfHeight = 25;
    constexpr int captionOffset = 50;
    constexpr int maxDots = 3;
    constexpr float frameInset = 7.0f;
    constexpr float frameThickness = 5.0f;
    constexpr float frameDashes[] = { 12.0f, 12.0f };
}

LoadingOverlay::LoadingOverlay()
{
    setAlwaysOnTop (true);
}

LoadingOverlay::~LoadingOverlay()
{
    stopTimer();
}

void LoadingOverlay::timerCallback()
{
    dots << ".";

    // The dots run 1, 2, 3, and the fourth clears them, so a cycle has four steps: 1.4 s at 350 ms
    // a tick.
    if (dots.length() > maxDots)
        dots.clear();

    repaint();
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.fillAll (juce::Colour (veilArgb));

    // On the default typeface, which the look-and-feel turns into the embedded one.
    g.setFont (juce::Font (captionFontHeight));
    g.setColour (juce::Colour (inkArgb));
    // The caption ends where the dots begin, at w / 2 + 50, so it stays still while they grow. At
    // w = 400 both meet at x = 250.
    g.drawText (caption, 0, h / 2 - captionHalfHeight, w / 2 + captionOffset, 2 * captionHalfHeight,
                juce::Justification::centredRight, true);
    g.drawText (dots, w / 2 + captionOffset, h / 2 - captionHalfHeight, w / 2, 2 * captionHalfHeight,
                juce::Justification::centredLeft, true);

    const auto l = frameInset, t = frameInset, r = (float) w - frameInset, b = (float) h - frameInset;
    const juce::Line<float> edges[] = { { l, t, r, t }, { r, t, r, b }, { r, b, l, b }, { l, b, l, t } };

    for (const auto& edge : edges)
        g.drawDashedLine (edge, frameDashes, (int) std::size (frameDashes), frameThickness);
}

} // namespace ostrel
