/*
 * Shows an LFO's waveform as a filled curve and lets the mouse change its phase and shape. A left
 * drag moves the phase, a left click opens the shape menu, the wheel steps through the shapes, and
 * another button opens the lock menu. These edits only store the new value and trigger an async
 * update, which refills the preview buffer and repaints. previewLock guards that buffer between
 * updatePreview(), getPreview() and paint(). The menuPress and gestureActive flags carry the kind
 * of press from mouseDown() to the drag and release handlers.
 */
#include "LFOBoxComponent.h"

#include "../input/InputState.h"
#include "../widgets/WidgetActionMessages.h"

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float strokeBrightening = 0.4f;

    // The insets step inwards by two pixels: box at 4, clip at 6, curve at 8, which keeps the
    // curve clear of the outline.
    constexpr float boxInset = 4.0f, boxCorner = 10.0f;
    constexpr float clipInset = 6.0f, clipCorner = 8.0f;
    constexpr int curveInset = 8;

    // The S&H preview: three fixed steps, a third of the cycle each.
    constexpr float sampleAndHoldSteps[] = { 0.75f, -0.5f, 0.29f };

    const juce::Rectangle<int> badgeBounds { 8, 5, 13, 13 };

    // Menu order differs from shape numbers (Square is 4 but listed third), so each row carries
    // its number and the position means nothing.
    struct ShapeItem { int shape; const char* name; bool separatorBefore; };
    constexpr ShapeItem shapeMenuItems[] = {
        { 0, "Sine", false }, { 1, "Triangle", false }, { 4, "Square", false },
        { 2, "Saw Up", true }, { 3, "Saw Down", false },
        { 5, "Sine Up", true }, { 6, "Sine Down", false },
        { 7, "Exp Up", true }, { 8, "Exp Down", false },
        { 9, "S&H", true },
    };

    // Asks first whether the colour is set, since findColour() expects a registered one; black
    // stands in otherwise.
    juce::Colour lookAndFeelBackground()
    {
        auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
        return look.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                 ? look.findColour (juce::ResizableWindow::backgroundColourId)
                 : juce::Colours::black;
    }
}

// fillColour is computed from strokeColour, and members are initialised in declaration order, so
// strokeColour has to be declared before it with its own initial value.
LFOBoxComponent::LFOBoxComponent()
    : backgroundColour (lookAndFeelBackground()),
      fillColour (strokeColour.brighter (strokeBrightening))
{
    lockable = true;
    lockBadge.setBounds (badgeBounds);
    addChildComponent (lockBadge);
    adoptMenuLookAndFeel (*this);

    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    // Called directly, not through the async update, so the buffer holds a curve before the first
    // paint.
    updatePreview();
}

LFOBoxComponent::~LFOBoxComponent()
{
    // Drops an update still in the queue, so that none arrives for a component being destroyed.
    cancelPendingUpdate();
    stopTimer();
}

//==============================================================================
void LFOBoxComponent::updatePreview()
{
    // Held for the whole refill, so a reader never gets a half-written curve.
    const juce::ScopedLock sl (previewLock);

    lfo.setRate (previewRate);
    lfo.setDepth (depth);
    lfo.setShape (shape);
    lfo.setPulseWidth (width);
    lfo.setSampleRate (previewSampleRate);
    lfo.reset (0.0);
    lfo.reset (phase);

    // The old content is neither kept nor cleared, because both branches below write each sample;
    // the last argument reuses the memory already allocated.
    preview.setSize (1, previewLength, false, false, true);
    auto* p = preview.getWritePointer (0);

    if (shape == sampleAndHoldShape)
    {
        // Integer division can leave a remainder: a length of 100, for instance, gives steps of
        // 33, and sample 99 would ask for a fourth step. The jmin() below holds it on the third.
        constexpr int stepLength = previewLength / (int) std::size (sampleAndHoldSteps);

        for (int i = 0; i < previewLength; ++i)
            p[i] = sampleAndHoldSteps[juce::jmin (i / stepLength, (int) std::size (sampleAndHoldSteps) - 1)];
    }
    else
    {
        for (int i = 0; i < previewLength; ++i)
            p[i] = lfo.getNextSampleWithDepth();
    }
}

// Returns a copy made under the lock, so the caller can use it while the preview is being
// refilled.
std::vector<float> LFOBoxComponent::getPreview() const
{
    const juce::ScopedLock sl (previewLock);
    const auto* p = preview.getReadPointer (0);
    return { p, p + preview.getNumSamples() };
}

// Samples of +1 and -1 reach the top and bottom of the inset area. For 116 x 56 that gives n = 100
// columns, an amplitude of 20 and a centre line at y = 28, so the curve runs between 8 and 48.
juce::Path LFOBoxComponent::makeWaveformPath (const float* p, int numSamples, int w, int h)
{
    juce::Path path;

    if (p == nullptr || numSamples <= 0)
        return path;

    // A box smaller than its insets gives 0 here, not a negative count.
    const int n = juce::jmax (0, w - 2 * curveInset);
    const float amplitude = (float) juce::jmax (0, h - 2 * curveInset) / 2.0f;
    const float y0 = amplitude + (float) curveInset;
    const int last = numSamples - 1;

    path.startNewSubPath ((float) curveInset, y0 - amplitude * p[0]);

    for (int i = 1; i < n; ++i)
    {
        // Wider than the preview, the last steps land between the final samples: the
        // neighbour to the right stops at the last one.
        const double position = (double) i * numSamples / n;
        // Splits the position into a sample and a fraction. With 50 samples over 100 columns,
        // column 99 sits at 49.5: k is 49, f is 0.5, and the right neighbour is held at 49, so the
        // value is simply the last sample.
        const int k = juce::jmin ((int) position, last);
        const float f = (float) (position - k);
        const float value = (1.0f - f) * p[k] + f * p[juce::jmin (k + 1, last)];
        path.lineTo ((float) (i + curveInset), y0 - amplitude * value);
    }

    // Ends on the last sample at the right edge, then returns along the centre line. The closed
    // shape makes the fill lie between curve and centre line.
    const float xEnd = (float) (n + curveInset);
    path.lineTo (xEnd, y0 - amplitude * p[last]);
    path.lineTo (xEnd, y0);
    path.lineTo ((float) curveInset, y0);
    path.closeSubPath();
    return path;
}

void LFOBoxComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    const juce::Rectangle<float> box (boxInset, boxInset, juce::jmax (0.0f, (float) w - 2.0f * boxInset),
                                      juce::jmax (0.0f, (float) h - 2.0f * boxInset));
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (box, boxCorner);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (box, boxCorner, 1.0f);

    // Set only after the box is drawn, since the clip lies inside the outline and would cut it
    // away.
    juce::Path clip;
    clip.addRoundedRectangle (clipInset, clipInset, juce::jmax (0.0f, (float) w - 2.0f * clipInset),
                              juce::jmax (0.0f, (float) h - 2.0f * clipInset), clipCorner);
    g.reduceClipRegion (clip);

    // The lock covers only the building of the path; the slower drawing works on this local copy.
    juce::Path curve;
    {
        const juce::ScopedLock sl (previewLock);
        curve = makeWaveformPath (preview.getReadPointer (0), preview.getNumSamples(), w, h);
    }

    if (! curve.isEmpty())
    {
        g.setColour (fillColour);
        g.fillPath (curve);
    }

    // Strokes the closed path, so the centre line is drawn along with the curve.
    g.setColour (strokeColour);
    g.strokePath (curve, juce::PathStrokeType (1.0f));
}

//==============================================================================
void LFOBoxComponent::setShape (int newShape)
{
    // Out-of-range numbers are held at the nearest valid shape. Unlike the menu and the wheel,
    // this sends no change message.
    shape = juce::jlimit (0, shapeCount - 1, newShape);
    triggerAsyncUpdate();
}

void LFOBoxComponent::buildShapeMenu()
{
    shapeMenu.clear();

    for (const auto& item : shapeMenuItems)
    {
        if (item.separatorBefore)
            shapeMenu.addSeparator();

        // Ids are one above the shape, because a menu returns 0 when dismissed and Sine is shape
        // 0. Square, shape 4, gets id 5.
        shapeMenu.addItem (item.shape + 1, item.name, true, item.shape == shape);
    }
}

void LFOBoxComponent::buildParameterMenu()
{
    parameterMenu.clear();

    // Leaves the menu empty when the box can't be locked.
    if (! lockable)
        return;

    juce::PopupMenu lockMenu;
    addLockItems (lockMenu, *this, boxIds);
    parameterMenu.addSubMenu ("Parameter Lock", lockMenu);
}

void LFOBoxComponent::onShapeChosen (int result)
{
    // Undoes the offset from buildShapeMenu(): 1 to shapeCount are shapes, 0 is a dismissed menu.
    if (result <= 0 || result > shapeCount)
        return;

    if (result - 1 != shape)
    {
        shape = result - 1;
        triggerAsyncUpdate();
    }

    // Sent even when the ticked shape was picked again; only the redraw is saved in that case.
    changed();
}

void LFOBoxComponent::handleParameterMenuResult (int result)
{
    using ostrel::WidgetActionMessages;

    if (result == lockItem || result == unlockItem)
    {
        if (lockable)
        {
            // The box sets its own state before sending the message. The two "all" choices below
            // change nothing here and only send theirs.
            locked = result == lockItem;
            lockBadge.setVisible (locked);
        }

        sendActionMessage (WidgetActionMessages::lockParameterUpdate);
    }
    else if (result == lockAllItem)
    {
        sendActionMessage (WidgetActionMessages::lockParameterAll);
    }
    else if (result == unlockAllItem)
    {
        sendActionMessage (WidgetActionMessages::unlockParameterAll);
    }
}

//==============================================================================
void LFOBoxComponent::mouseDown (const juce::MouseEvent& e)
{
    menuPress = false;

    if (ostrel::input::modifiersOf (e).isLeftButtonDown())
    {
        // Drag distances are measured from the press, so the phase at that moment is the base for
        // the whole drag.
        dragStartPhase = phase;

        if (phaseParameter != nullptr)
        {
            // Remembers that a gesture was opened, so mouseUp() can close it; hosts expect begin
            // and end in pairs around the value changes.
            gestureActive = true;
            phaseParameter->beginChangeGesture();
        }

        return;
    }

    // Tells mouseDrag() and mouseUp() to leave this press alone.
    menuPress = true;

    if (lockable)
    {
        buildParameterMenu();
        adoptMenuLookAndFeel (*this);
        parameterMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                     juce::ModalCallbackFunction::forComponent (
                                         +[] (int result, LFOBoxComponent* box)
                                         {
                                             // box is null if the component was deleted while the
                                             // menu was open; 0 means nothing was chosen.
                                             if (box != nullptr && result != 0)
                                                 box->handleParameterMenuResult (result);
                                         }, this));
    }
}

void LFOBoxComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Only a left press drags: another button's press opened a menu, and its start
    // phase would be an older press's.
    if (! draggable || menuPress)
        return;

    // Computed afresh from the start phase on each event, so rounding doesn't add up during a long
    // drag.
    float p = (float) juce::roundToInt ((float) e.getDistanceFromDragStartX()) * pi * dragSensitivity + dragStartPhase;

    if (clampPhase)
        p = juce::jlimit (0.0f, twoPi, p);

    // fmod() keeps the sign, so negative values are lifted by a full turn: -0.5 pi becomes 1.5 pi,
    // which the parameter receives as 0.75.
    p = std::fmod (p, twoPi);
    if (p < 0.0f)
        p += twoPi;

    phase = p;

    if (phaseParameter != nullptr)
        phaseParameter->setValueNotifyingHost (p / twoPi);

    // Each drag event restarts the wait, so the timer runs until recentChangeMs after the last
    // one.
    startTimer (recentChangeMs);
    triggerAsyncUpdate();
}

void LFOBoxComponent::mouseUp (const juce::MouseEvent& e)
{
    // Opens the menu on release and not on press, since only then is it known that the press was
    // no drag.
    if (! menuPress && ! e.mouseWasDraggedSinceMouseDown())
    {
        buildShapeMenu();
        shapeMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                 juce::ModalCallbackFunction::forComponent (
                                     +[] (int result, LFOBoxComponent* box)
                                     {
                                         if (box != nullptr)
                                             box->onShapeChosen (result);
                                     }, this));
    }

    // Closes the gesture after a plain click too, because mouseDown() opens it before it can tell
    // a click from a drag.
    if (! menuPress && gestureActive)
    {
        gestureActive = false;

        if (phaseParameter != nullptr)
            phaseParameter->endChangeGesture();
    }
}

void LFOBoxComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int current = shape;
    // Stops at the first and last shape without wrapping; listeners are told through changed()
    // even when the shape stays the same.
    const int next = juce::jlimit (0, shapeCount - 1, current + (wheel.deltaY < 0.0f ? 1 : -1));

    if (next != current)
    {
        shape = next;
        triggerAsyncUpdate();
    }

    changed();
}

void LFOBoxComponent::changed()
{
    sendChangeMessage();
    startTimer (recentChangeMs);
}

void LFOBoxComponent::handleAsyncUpdate()
{
    // Runs once for any number of triggers since the last update, so fast dragging doesn't
    // recompute the curve for each event. The buffer has to be refilled before the repaint that
    // reads it.
    updatePreview();
    repaint();
}

void LFOBoxComponent::timerCallback()
{
    // Makes the repeating timer a single shot: it counts as running only for a while after a
    // change.
    stopTimer();
}
