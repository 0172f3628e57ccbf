/*
 * Draws two tubes on either side of a dashed rectangular frame, all from fixed pixel coordinates.
 * paint takes one table row per tube, then collects the four sides of the frame in a single path
 * through addDashedLine and strokes it once. The first tube's walls end at x 80 and the second's
 * begin at x 143, exactly where the frame's sides stand, so the table and the corners must change
 * together.
 */
#include "DelayLineAssemblyGraphic.h"

namespace
{
    constexpr float tubeDashes[] = { 8.0f, 6.0f };
    constexpr float frameDash = 6.0f, frameGap = 6.0f;

    /** One tube: its two end rings, its dashed top and bottom and its straight walls. */
    struct Tube
    {
        float leftRingX, rightRingX;
        float wallStart, wallEnd;
        float stubStart, stubEnd;
    };

    constexpr Tube tubes[] = { { 10.0f, 60.0f, 3.0f, 80.0f, 0.0f, 1.0f },
                               { 153.0f, 203.0f, 143.0f, 220.0f, 222.0f, 223.0f } };

    constexpr float ringY = 22.0f, ringWidth = 9.0f, ringHeight = 15.0f;
    constexpr float dashInset = 5.0f;   // the dashed top and bottom start and end inside the rings
    constexpr float upperWall = 25.0f, lowerWall = 34.0f;
}

void DelayLineAssemblyGraphic::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (colour));

    for (const auto& t : tubes)
    {
        g.drawEllipse (t.leftRingX, ringY, ringWidth, ringHeight, 1.0f);
        g.drawEllipse (t.rightRingX, ringY, ringWidth, ringHeight, 1.0f);

        const auto dashStart = t.leftRingX + dashInset;
        const auto dashEnd = t.rightRingX + dashInset;
        g.drawDashedLine ({ dashStart, ringY, dashEnd, ringY }, tubeDashes, 2, 1.0f);
        g.drawDashedLine ({ dashStart, ringY + ringHeight, dashEnd, ringY + ringHeight }, tubeDashes, 2, 1.0f);

        g.drawLine (t.wallStart, upperWall, t.wallEnd, upperWall);
        g.drawLine (t.wallStart, lowerWall, t.wallEnd, lowerWall);
        g.drawLine (t.stubStart, upperWall, t.stubEnd, upperWall);
        g.drawLine (t.stubStart, lowerWall, t.stubEnd, lowerWall);
    }

    const juce::Point<float> corners[] = { { 80.0f, 2.0f }, { 143.0f, 2.0f }, { 143.0f, 57.0f }, { 80.0f, 57.0f } };
    juce::Path frame;

    for (size_t i = 0; i < 4; ++i)
        addDashedLine (frame, corners[i], corners[(i + 1) % 4], frameDash, frameGap);

    g.strokePath (frame, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void DelayLineAssemblyGraphic::addDashedLine (juce::Path& path, juce::Point<float> p, juce::Point<float> q,
                                              float dash, float gap)
{
    const auto length = p.getDistanceFrom (q);

    // Two equal points have no direction, and the division below would be by zero.
    if (length <= 0.0f)
        return;

    const auto unit = (q - p) / length;

    // Steps from dash start to dash start. The 63 pixel top side starts dashes at 0, 12, 24, 36,
    // 48 and 60, the last cut to 3 pixels; on a 62 pixel side the final 2 would be dropped. dash +
    // gap must be positive, or t never advances.
    for (float t = 0.0f;;)
    {
        path.startNewSubPath (p + unit * t);
        path.lineTo (p + unit * (t + juce::jmin (dash, length - t)));
        t += dash + gap;

        if (t >= length || length - t < dash / 2.0f)
            break;
    }
}
