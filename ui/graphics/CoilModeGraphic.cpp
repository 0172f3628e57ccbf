/*
 * Shows the signal routing as child boxes joined by lines that paint derives from the boxes'
 * bounds. A change taken by setRouting runs updateLayout, which places the boxes for the mode and
 * repaints; paint then picks the lines from mode, direct and send. An echo box's click writes only
 * to its parameter, and updateState later brings the box in line with it. A change that arrives
 * during a layout is stored and left to the timer.
 */
#include "CoilModeGraphic.h"

namespace
{
    constexpr int minimumBoxSide = 20;
    constexpr int minimumBoxWidth = 35;
    constexpr int margin = 5;
    constexpr int trackInset = 8;          // upper track below a box's top
    constexpr int lowerTrackInset = 9;     // lower track above a box's bottom
    constexpr int nodeSide = 14;
    constexpr int nodeCentringHeight = 15;     // the node is centred as if it were this tall
    constexpr float fontHeight = 12.0f;
    constexpr juce::uint32 lineBaseColour = 0xff727a81;
    constexpr float lineBrightening = 0.86f;

    // Side by side (serial, mono sum): A and B with a gap, the row centred.
    constexpr double seriesGap = 7.5;
    constexpr double monoSumGap = 9.5;
    constexpr int monoSumShift = 7;            // A moves right to make room for the node
    constexpr int nodeLeftOfRow = 11;

    // Stacked (parallel, ping pong, mid/side): A below the upper input, B above the lower one.
    constexpr int stackedUpperDrop = 12;
    constexpr int stackedLowerRise = 7;
    constexpr int stackedHeightLoss = 5;

    // Left edge of a centred row of two boxes of width a. For width 300 and a = 60 the row counts
    // as (int) 127.5 = 127, so A starts at 86 and B at (int) 153.5 = 153.
    int seriesStart (int width, int a)           { return (width - (int) (2 * a + seriesGap)) / 2; }

    // Lines meet a box one pixel inside its bounds, where its painted body begins, so no gap
    // shows.
    float rightEdge (const juce::Rectangle<int>& r)  { return (float) (r.getX() + r.getWidth() - 1); }
    float leftEdge (const juce::Rectangle<int>& r)   { return (float) (r.getX() + 1); }
    // In a box of the minimum side, 20, the two tracks lie 8 and 11 pixels below the top.
    float upperTrack (const juce::Rectangle<int>& r) { return (float) (r.getY() + trackInset); }
    float lowerTrack (const juce::Rectangle<int>& r) { return (float) (r.getY() + r.getHeight() - lowerTrackInset); }
    float middle (const juce::Rectangle<int>& r)     { return (float) (r.getY() + r.getHeight() / 2); }
}

//==============================================================================
CoilModeGraphic::Box::Box (const juce::String& labelText)
    : label (labelText)
{
    setBufferedToImage (true);
}

bool CoilModeGraphic::Box::updateState()
{
    if (parameter == nullptr)
        return false;

    const auto value = parameter->getValue();

    // The value is normalised, 0 or 1 for a switch. The comparison is exact, so a value in between
    // would count as a change at each call.
    if (value != (on ? 1.0f : 0.0f) || dirty)
    {
        on = value != 0.0f;
        dirty = false;
        repaint();
        return true;
    }

    return false;
}

void CoilModeGraphic::Box::mouseDown (const juce::MouseEvent&)
{
    if (parameter == nullptr || ! clickable)
        return;

    // The gesture calls bracket the write so that the host can take it as one edit. The on field
    // is left alone here; updateState sets it.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    parameter->endChangeGesture();
}

void CoilModeGraphic::Box::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 3.0f);

    g.setColour (juce::Colour (bodyColour));
    g.fillRoundedRectangle (r, cornerRadius);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (r, cornerRadius, 1.0f);

    g.setFont (fontHeight);
    g.setColour (lineColour());
    g.drawText (label, 0, 0, getWidth(), getHeight() - 1, juce::Justification::centred, true);

    // Drawn last, so the veil dims the body, outline and letter of a switched-off line together.
    if (! on)
    {
        g.setColour (juce::Colour (veilColour).withAlpha (veilAlpha));
        g.fillRoundedRectangle (r, cornerRadius);
    }
}

//==============================================================================
void CoilModeGraphic::Sum::paint (juce::Graphics& g)
{
    // Two pixels less than the shorter side leave room for the outline: a 14-pixel node gets a
    // 12-pixel circle and arms of 3.6.
    const auto c = (float) (juce::jmin (getWidth(), getHeight()) - 2);
    const juce::Rectangle<float> circle (((float) getWidth() - c) / 2.0f, ((float) getHeight() - c) / 2.0f, c, c);

    g.setColour (juce::Colour (bodyColour));
    g.fillEllipse (circle);
    g.setColour (juce::Colours::black);
    g.drawEllipse (circle, 1.0f);

    const auto centre = circle.getCentre();
    const auto arm = 0.3f * c;
    g.setColour (lineColour());
    g.drawLine (centre.x - arm, centre.y, centre.x + arm, centre.y, 1.5f);
    g.drawLine (centre.x, centre.y - arm, centre.x, centre.y + arm, 1.5f);
}

//==============================================================================
CoilModeGraphic::CoilModeGraphic()
{
    setBufferedToImage (true);

    // Clicks on inputs and outputs fall through to the diagram's mouseDown; A and B keep theirs
    // for switching.
    for (auto* b : { &in1, &in2, &out1, &out2 })
        b->setInterceptsMouseClicks (false, false);

    for (auto* b : { &in1, &in2, &boxA, &boxB, &out1, &out2 })
        addChildComponent (b);

    sum.setBufferedToImage (true);
}

CoilModeGraphic::~CoilModeGraphic()
{
    stopTimer();
    onClick = nullptr;
    // The children are members, so this only detaches them and deletes nothing.
    removeAllChildren();
}

juce::Colour CoilModeGraphic::lineColour()
{
    return juce::Colour (lineBaseColour).brighter (lineBrightening);
}

void CoilModeGraphic::resized()
{
    // A width of 240 gives sides of 40 and echo boxes 48 wide; at 100 both minimums apply, 20 and
    // 35.
    boxSide = juce::jmax (minimumBoxSide, getWidth() / 6);
    boxWidth = juce::jmax (minimumBoxWidth, getWidth() / 5);
    updateLayout();
}

void CoilModeGraphic::updateLayout()
{
    layoutInProgress = true;

    for (auto* b : { &in1, &in2, &boxA, &boxB, &out1, &out2 })
        b->setVisible (true);

    if (sum.getParentComponent() != this)
        addChildComponent (sum);

    // Letters are reset at each layout, so leaving mid/side brings L and R back.
    boxA.label = "A";
    boxB.label = "B";
    in1.label = out1.label = "L";
    in2.label = out2.label = "R";

    const int w = getWidth(), h = getHeight(), s = boxSide, a = boxWidth;

    if (mode >= 0 && mode < numModes)
    {
        in1.setBounds (margin, margin, s, s);
        in2.setBounds (margin, h - s - margin, s, s);
        out1.setBounds (w - s - margin, in1.getY(), s, s);
        out2.setBounds (w - s - margin, in2.getY(), s, s);

        if (isMode (CoilMode::serial))
        {
            sum.setVisible (false);
            boxA.setBounds (seriesStart (w, a), (h - s) / 2, a, s);
            boxB.setBounds ((int) (boxA.getX() + a + seriesGap), (h - s) / 2, a, s);
        }
        else if (isMode (CoilMode::monoSum))
        {
            // For width 300 and a = 60 the node spans 75 to 89, A starts at 93 and B at 162.
            sum.setBounds (seriesStart (w, a) - nodeLeftOfRow, (h - nodeCentringHeight) / 2, nodeSide, nodeSide);
            sum.setVisible (true);
            boxA.setBounds (seriesStart (w, a) + monoSumShift, (h - s) / 2, a, s);
            boxB.setBounds ((int) (boxA.getX() + a + monoSumGap), (h - s) / 2, a, s);
        }
        else
        {
            sum.setVisible (false);
            // With a height of 120 and a side of 40, A spans 17 to 52 and B 68 to 103, so they
            // stay apart.
            boxA.setBounds ((w - a) / 2, in1.getY() + stackedUpperDrop, a, s - stackedHeightLoss);
            boxB.setBounds ((w - a) / 2, in2.getY() - stackedLowerRise, a, s - stackedHeightLoss);
        }

        if (isMode (CoilMode::midSide))
        {
            in1.label = out1.label = "M";
            in2.label = out2.label = "S";
        }
    }

    for (auto* b : { &in1, &in2, &out1, &out2 })
        b->repaint();

    boxA.updateState();
    boxB.updateState();
    boxA.repaint();
    boxB.repaint();
    repaint();
    layoutInProgress = false;
}

void CoilModeGraphic::setRouting (int newMode, bool newDirect, bool newSend)
{
    // Only mode affects the placing; direct and send go through the layout for its repaint.
    // Several changed fields in one call mean several layouts.
    auto take = [this] (auto& field, auto value)
    {
        if (field == value)
            return;

        field = value;

        if (layoutInProgress)
            startTimer (relayoutDelayMs);
        else
            updateLayout();
    };

    take (mode, newMode);
    take (direct, newDirect);
    take (send, newSend);

    boxA.updateState();
    boxB.updateState();
}

void CoilModeGraphic::timerCallback()
{
    // The timer keeps running here and tries again at its next tick; after one completed layout it
    // stops.
    if (layoutInProgress)
        return;

    updateLayout();
    stopTimer();
}

void CoilModeGraphic::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void CoilModeGraphic::paint (juce::Graphics& g)
{
    if (mode < 0 || mode >= numModes)
        return;

    g.setColour (lineColour());

    const auto i1 = in1.getBounds(), i2 = in2.getBounds(), o1 = out1.getBounds(), o2 = out2.getBounds();
    const auto a = boxA.getBounds(), b = boxB.getBounds(), n = sum.getBounds();

    // With the dry paths on, the echo paths move to the inner tracks and leave the outer ones
    // free: for an upper input at y = 5 with side 40, y1 is 36 instead of 25. The outputs sit at
    // the same heights as the inputs, so y1 and y2 serve at both ends.
    const float y1 = direct ? lowerTrack (i1) : (float) (i1.getY() + i1.getHeight() / 2);
    const float y2 = direct ? upperTrack (i2) : (float) (i2.getY() + i1.getHeight() / 2);

    auto line = [&g] (float x0, float y0, float x1, float yEnd) { g.drawLine (x0, y0, x1, yEnd); };

    const bool series = isMode (CoilMode::serial) || isMode (CoilMode::monoSum);

    if (send)
    {
        if (isMode (CoilMode::serial))
        {
            line (rightEdge (i1), y1, leftEdge (a), upperTrack (a));
            line (rightEdge (i2), y2, leftEdge (a), lowerTrack (a));
        }
        else if (isMode (CoilMode::monoSum))
        {
            // Both lines run on to the node's centre column; the node is a child, painted over
            // them, and hides their ends.
            const auto centreX = (float) n.getCentreX();
            line (rightEdge (i1), y1, centreX, (float) (n.getY() + trackInset));
            line (rightEdge (i2), y2, centreX, (float) (n.getY() + n.getHeight() - lowerTrackInset));
            line (rightEdge (n), middle (n), leftEdge (a), middle (n));
        }
        else
        {
            line (rightEdge (i1), y1, leftEdge (a), middle (a));
            line (rightEdge (i2), y2, leftEdge (b), middle (b));
        }
    }

    // From here send no longer matters: the paths out of the echo lines are drawn even when
    // nothing leads in.
    if (series)
    {
        line (rightEdge (a), upperTrack (a), leftEdge (b), upperTrack (b));
        line (rightEdge (a), lowerTrack (a), leftEdge (b), lowerTrack (a));
        line (rightEdge (b), upperTrack (b), leftEdge (o1), y1);
        line (rightEdge (b), lowerTrack (b), leftEdge (o2), y2);
    }
    else if (isMode (CoilMode::pingPong))
    {
        // The paths cross: A, the upper box, feeds the lower output and B the upper one.
        line (rightEdge (a), middle (a), leftEdge (o2), y2);
        line (rightEdge (b), middle (b), leftEdge (o1), y1);
    }
    else
    {
        line (rightEdge (a), middle (a), leftEdge (o1), y1);
        line (rightEdge (b), middle (b), leftEdge (o2), y2);
    }

    if (direct)
    {
        // The outer tracks pass clear of the stacked boxes at any size: 4 pixels above A (12 - 8)
        // and 3 below B, whose bottom is 12 pixels above that of the lower input, against 9 for
        // the track.
        line (rightEdge (i1), upperTrack (i1), leftEdge (o1), upperTrack (o1));
        line (rightEdge (i2), lowerTrack (i2), leftEdge (o2), lowerTrack (o2));
    }
}
