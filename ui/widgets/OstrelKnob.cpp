/*
 * Draws a rotary slider from a film strip and keeps it in step with a parameter's normalised
 * value. attachParameter sets range and value, cuts the strip into frames, then sizes the knob; it
 * reads the text mode, so setTextBoxMode belongs before it. That mode decides whether the value
 * appears in a label, a popup or a bubble, and the mouse handlers branch on it. User changes leave
 * as slider notifications; no code here writes the parameter. mouseHeld, set by a press or drag
 * and cleared on release, keeps syncFromParameter from moving a knob in use.
 */
#include "OstrelKnob.h"
#include "OstrelKnobPopupDisplay.h"
#include "OstrelBubbleKnob.h"
#include "OstrelBubbleEditValueKnob.h"
#include "WidgetActionMessages.h"
#include "../input/InputState.h"
#include "../../core/parameters/OstrelParameterFloat.h"

namespace ostrel
{

namespace
{
    constexpr int labelTimer = 0;
    constexpr float valueFontHeight = 14.0f;
    constexpr int faceplateSizeDivisor = 2;   // the faceplate's strips are drawn at twice its resolution
    constexpr int fewestSteps = 2;            // a discrete parameter needs two values to step between
    constexpr int labelHeight = 16;
    constexpr int labelEditOffsetY = 6;
    constexpr float defaultLabelGap = 10.0f;
    constexpr int valueTextLength = 4;
    constexpr int nameLength = 50;
    constexpr double unattachedInterval = 0.001;
    constexpr double unattachedValue = 0.5;
    constexpr int popupDistanceInModes = 10;
    constexpr int popupArrowInPopupMode = 15, noPopupArrow = -1;   // the value bubble has no arrow

    // Timer periods of the bubbles and the label, in milliseconds.
    constexpr int editHideOnPressMs = 150, editHideOnBubbleMs = 250, editHideOnEnterMs = 250;
    constexpr int bubbleHideAfterReleaseMs = 500, bubbleHideAfterDoubleClickMs = 600, bubbleHideAfterWheelMs = 600;
    constexpr int popupHideMs = 500;
    constexpr int labelEnterMs = 200, labelExitMs = 450, labelAfterEditMs = 50;

    /** The slider interval that lands on exactly the values the parameter can take:
        a discrete parameter of n steps sits at i / (n - 1). */
    double intervalFor (const juce::RangedAudioParameter& p)
    {
        const int steps = p.getNumSteps();

        // Five steps give 1 / 4 = 0.25, so the stops are 0, 0.25, 0.5, 0.75 and 1. A single step
        // would divide by zero here and takes the last line instead.
        if (p.isDiscrete() && steps >= fewestSteps)
            return 1.0 / (steps - 1);

        // A step count of zero yields interval 0, which the slider treats as continuous.
        return steps > 0 ? 1.0 / steps : 0.0;
    }

    /** A parameter with a single choice has no span to be normalised in, and may
        say NaN; the knob then sits at 0 rather than nowhere. */
    double finiteValueOf (const juce::RangedAudioParameter& p)
    {
        const auto value = (double) p.getValue();
        return std::isfinite (value) ? value : 0.0;
    }

    // 25 pixels at divisor 2 become 13, where integer division would give 12.
    int roundHalfAway (double v)  { return (int) std::lround (v); }
}

OstrelKnob::OstrelKnob (const juce::String& name)
    : juce::Slider (name),
      valueFont ("OstrelKnob", "Regular", valueFontHeight)
{
    adoptMenuLookAndFeel (*this);
}

OstrelKnob::~OstrelKnob()
{
    parameterMenu.setLookAndFeel (nullptr);
    // The bubbles were built with a reference to this knob, so they go while it is still whole.
    valueBubble.reset();
    popupDisplay.reset();
    editBubble.reset();
}

//==============================================================================
void OstrelKnob::setTextBoxMode (TextBoxMode mode, juce::Component* parent)
{
    textBoxMode = mode;

    switch (mode)
    {
        case TextBoxMode::valueLabel:
            showValueLabel();
            valueLabel.setBounds ((int) labelX, (int) ((float) frameHeight + labelGap), getWidth(), labelHeight);
            break;

        case TextBoxMode::popupDisplay:
        case TextBoxMode::valueBubble:
            valueLabel.setVisible (false);
            // Only remembered here; the bubbles are created on first use and join this parent
            // then, so it has to outlive those uses.
            bubbleParent = parent;
            bubblesOnParent = true;
            popupDistance = popupDistanceInModes;
            popupArrowLength = mode == TextBoxMode::popupDisplay ? popupArrowInPopupMode : noPopupArrow;
            break;

        case TextBoxMode::displayOnly:
            valueLabel.setVisible (false);
            bubbleParent = nullptr;
            // Disabling blocks drags, wheel steps and resets in the handlers below, which leaves a
            // pure indicator.
            setEnabled (false);
            break;

        case TextBoxMode::nothing:
            bubbleParent = nullptr;
            bubblesOnParent = false;
            editable = false;
            break;
    }
}

void OstrelKnob::attachParameter (juce::RangedAudioParameter* newParameter, const juce::Image& strip,
                                  int frameCount, int x, int y)
{
    parameter = newParameter;

    if (parameter != nullptr)
    {
        parameterName = parameter->getName (nameLength);
        showNameIfIdle();
    }

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    if (parameter != nullptr)
    {
        setRange (0.0, 1.0, intervalFor (*parameter));
        rangeSpan = 1.0;
        setValue (finiteValueOf (*parameter), juce::dontSendNotification);

        if (! showNameWhenIdle)
            updateValueText();

        setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);

        // A display-only knob gains no lock or value editor here, so the mode must already be set.
        if (textBoxMode != TextBoxMode::displayOnly)
        {
            lockable = true;
            editable = true;
            randomLockable = true;
            setTitle (parameter->getName (nameLength));
        }
    }
    else
    {
        // With no parameter the knob still turns, in steps of 0.001 from the middle, and its text
        // reads "na".
        setRange (0.0, 1.0, unattachedInterval);
        rangeSpan = 1.0;
        setValue (unattachedValue, juce::dontSendNotification);

        if (! showNameWhenIdle)
            updateValueText();

        setDoubleClickReturnValue (true, unattachedValue, juce::ModifierKeys::altModifier);
    }

    // Strip before bounds: setKnobBounds sizes the knob from the frame width and height found
    // here.
    setFilmStrip (strip, frameCount);
    labelGap = textBoxMode == TextBoxMode::valueLabel ? defaultLabelGap : 0.0f;
    setKnobBounds (x, y, 0, 0, (int) labelGap);
}

void OstrelKnob::setFilmStrip (const juce::Image& strip, int frameCount)
{
    filmStrip = strip;

    if (filmStrip.isValid())
    {
        // A count below one would divide by zero; the whole picture is then one frame.
        numFrames = juce::jmax (1, frameCount);
        // Frames are stacked vertically: a strip 6400 pixels high with 100 frames gives frames of
        // 64 pixels and a last index of 99.
        lastFrame = numFrames - 1;
        frameHeight = filmStrip.getHeight() / numFrames;
        frameWidth = filmStrip.getWidth();
    }
    else
    {
        numFrames = 0;
        lastFrame = 0;
    }

    if (textBoxMode != TextBoxMode::valueLabel)
    {
        valueLabel.setVisible (false);
    }
    else
    {
        showValueLabel();
    }

    repaint();
}

void OstrelKnob::setKnobBounds (int x, int y, int extraWidth, int labelXPosition, int labelGapPixels)
{
    const int divisor = juce::jmax (1, sizeDivisor);

    if (textBoxMode != TextBoxMode::valueLabel)
    {
        setBounds (x, y, roundHalfAway ((double) frameWidth / divisor), roundHalfAway ((double) frameHeight / divisor));
        return;
    }

    labelX = (float) labelXPosition;
    filmStripX = (float) extraWidth * 0.5f;
    labelGap = (float) labelGapPixels;
    // Picture and gap shrink with the divisor, the label height does not: a frame 128 high with
    // gap 10 gives 138 + 16 = 154 at divisor 1 and 69 + 16 = 85 at divisor 2.
    setBounds (x, y, (extraWidth + frameWidth) / divisor, (labelGapPixels + frameHeight) / divisor + labelHeight);
    valueLabel.setBounds ((int) labelX, (frameHeight + labelEditOffsetY) / divisor, getWidth(), labelHeight);
}

void OstrelKnob::placeLockBadge()
{
    // The divisor has to change before the bounds are computed, and the badge comes after them
    // because it is positioned from the knob's final rectangle.
    sizeDivisor = faceplateSizeDivisor;
    setKnobBounds (getX(), getY(), (int) filmStripX, (int) labelX, (int) labelGap);
    placeBadgeBeside (*this);
    lockBadge.setAlwaysOnTop (true);
}

void OstrelKnob::setKnobRange (double minimum, double maximum, double interval)
{
    setRange (minimum, maximum, interval);
    // frameIndex divides by this span, so a range changed through setRange alone would show the
    // wrong frames. attachParameter puts both back to 0 to 1.
    rangeSpan = maximum - minimum;
}

void OstrelKnob::syncFromParameter()
{
    // A poll during a drag could pull the knob back to an older parameter value.
    if (parameter == nullptr || mouseHeld)
        return;

    const auto value = finiteValueOf (*parameter);

    // finiteValueOf matters here: a NaN would differ from the slider's value on each poll.
    if (getValue() != value)
    {
        setValue (value, juce::dontSendNotification);

        if (! showNameWhenIdle)
            updateValueText();
    }
}

void OstrelKnob::updateValueText()
{
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void OstrelKnob::showNameIfIdle()
{
    // The name must not replace a value the user is pointing at, or text being typed.
    if (showNameWhenIdle && ! isPointerOnKnobOrLabel() && ! valueLabel.isBeingEdited())
        valueLabel.setText (parameterName, juce::dontSendNotification);
}

juce::String OstrelKnob::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "na";

    // An attached knob's value is already normalised, which is what getText expects; the length
    // limit asks for at most 4 characters.
    const auto text = parameter->getText ((float) value, valueTextLength);

    if (prefixNameInText)
        return parameter->getName (nameLength) + ": " + text;

    return text;
}

void OstrelKnob::setLocked (bool shouldBeLocked)
{
    if (lockable)
    {
        locked = shouldBeLocked;
        randomLocked = shouldBeLocked;
        lockBadge.setVisible (shouldBeLocked);
        visibilityChanged();
    }
    else
    {
        lockBadge.setVisible (false);
    }

    // Random locking is separate: a knob that is randomLockable but not lockable still takes this
    // flag, with its badge hidden.
    if (randomLockable)
        randomLocked = shouldBeLocked;
}

int OstrelKnob::frameIndex() const
{
    int index = 0;

    // Here the other parameter's real value is the frame number itself: a choice with value 3
    // shows frame 3.
    if (frameFromOtherParameter && frameParameter != nullptr)
        index = juce::roundToInt (frameParameter->convertFrom0to1 (frameParameter->getValue()));
    else if (rangeSpan > 0.0)
        index = (int) ((getValue() - getMinimum()) / rangeSpan * lastFrame);

    // The cast above truncates, so the knob's own value reaches the last frame only at the
    // maximum: with lastFrame 99, 0.5 gives 49.5 and shows frame 49. The clamp catches another
    // parameter's value that exceeds the strip.
    return juce::jlimit (0, juce::jmax (0, lastFrame), index);
}

//==============================================================================
void OstrelKnob::buildParameterMenu()
{
    parameterMenu.clear();

    if (editable)
    {
        parameterMenu.addItem (editValueItemId, "Edit Value");

        if (midiLearnable || lockable)
            parameterMenu.addSeparator();
    }

    if (midiLearnable)
    {
        parameterMenu.addSubMenu ("MIDI Learn", makeLearnMenu (knobAndButtonIds));
        parameterMenu.addSeparator();
    }

    if (lockable)
    {
        juce::PopupMenu lockMenu;
        addLockItems (lockMenu, *this, knobAndButtonIds);
        parameterMenu.addSubMenu ("Parameter Lock", lockMenu);
    }
}

void OstrelKnob::handleParameterMenuResult (int itemId)
{
    // Editing is handled here; other ids go to the shared lock and learn code, and only those that
    // yield a message are broadcast.
    if (itemId == editValueItemId)
        openEditBubble();
    else if (const auto* message = applyLockOrLearnResult (itemId, knobAndButtonIds))
        sendActionMessage (message);
}

//==============================================================================
void OstrelKnob::openEditBubble()
{
    const auto text = getTextFromValue (getValue());

    if (editBubble != nullptr)
    {
        if (editBubble->getTargetAlpha() >= editBubble->getAlpha())
            editBubble->fadeIn();

        editBubble->place (text);
    }
    else
    {
        editBubble = std::make_unique<OstrelBubbleEditValueKnob> (*this, bubbleAlpha);

        // Added invisible, and needing only a parent: bubblesOnParent is not consulted here,
        // unlike in addBubbleToParent. Placing comes before the fade, so the bubble appears in
        // position.
        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*editBubble);

        editBubble->place (text);
        editBubble->fadeIn();
    }

    // Selecting the text lets the first key typed replace the old value. Focus comes last, since a
    // component must be showing to take it.
    editBubble->editor.selectAll();
    editBubble->editor.grabKeyboardFocus();
}

void OstrelKnob::addBubbleToParent (juce::Component& bubble)
{
    if (bubblesOnParent && bubbleParent != nullptr)
        bubbleParent->addChildComponent (bubble);
}

void OstrelKnob::ensurePopupDisplay()
{
    if (popupDisplay != nullptr)
        return;

    popupDisplay = std::make_unique<PopupDisplayComponent> (*this, bubbleAlpha);
    popupDisplay->setAllowedPlacement (popupPlacement);
    addBubbleToParent (*popupDisplay);
}

void OstrelKnob::ensureValueBubble()
{
    if (valueBubble != nullptr)
        return;

    valueBubble = std::make_unique<OstrelBubbleKnob> (*this, bubbleAlpha);
    addBubbleToParent (*valueBubble);
}

void OstrelKnob::showValueBubble (bool restartHideTimer)
{
    ensureValueBubble();
    valueBubble->setText (getTextFromValue (getValue()));

    // Repeated calls during a drag only refresh the text; the fade is started only while the
    // bubble is not fully shown.
    if (! valueBubble->isFullyShown())
        valueBubble->fadeIn (false);

    if (restartHideTimer)
        valueBubble->startTimer (bubbleHideAfterWheelMs);
}

void OstrelKnob::startEditBubbleHideTimer (int milliseconds)
{
    if (editable && editBubble != nullptr)
        editBubble->startTimer (milliseconds);
}

bool OstrelKnob::isPointerOnKnobOrLabel() const
{
    return isMouseOverOrDragging (true) || valueLabel.isMouseOverOrDragging (true);
}

void OstrelKnob::showValueLabel()
{
    addAndMakeVisible (valueLabel);
    valueLabel.setFont (valueFont);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setText (parameterName, juce::dontSendNotification);
    valueLabel.setEditable (false, true);

    // Once only: the label's double click and text reach the knob through these.
    if (listeningToLabel)
        return;

    listeningToLabel = true;
    valueLabel.addListener (this);
    valueLabel.addMouseListener (this, true);
}

void OstrelKnob::showPopupDisplay()
{
    ensurePopupDisplay();
    popupDisplay->setVisible (true);
    popupDisplay->setText (getTextFromValue (getValue()));
}

//==============================================================================
void OstrelKnob::mouseDown (const juce::MouseEvent& e)
{
    // Set before any early return, so every press pauses syncFromParameter until mouseUp.
    mouseHeld = true;
    const auto mods = applySwapRule (input::modifiersOf (e), swapMouseButtons);

    if (mods.isAltDown())
    {
        // Alt takes the slider's double-click path to the default value, and the return keeps a
        // normal press from starting.
        if (isEnabled())
            juce::Slider::mouseDoubleClick (e);

        return;
    }

    if (mods.isShiftDown() && editable)
    {
        openEditBubble();
        return;
    }

    if (! mods.isRightButtonDown())
    {
        startEditBubbleHideTimer (editHideOnPressMs);

        if (textBoxMode == TextBoxMode::popupDisplay)
        {
            if (popupDisplay == nullptr)
                showPopupDisplay();
        }
        else if (textBoxMode == TextBoxMode::valueBubble)
        {
            startEditBubbleHideTimer (editHideOnBubbleMs);
            showValueBubble (false);
        }

        juce::Slider::mouseDown (e);
        return;
    }

    if (editable || lockable || randomLockable || midiLearnable)
        showParameterMenu (*this, widgetMenuItemHeight);
}

void OstrelKnob::mouseDrag (const juce::MouseEvent& e)
{
    mouseHeld = true;

    // The slider moves first, so the texts below are read from the new value.
    if (isEnabled())
        juce::Slider::mouseDrag (e);

    switch (textBoxMode)
    {
        case TextBoxMode::valueLabel:
            updateValueText();
            break;

        case TextBoxMode::popupDisplay:
            showPopupDisplay();
            popupDisplay->repaint();
            break;

        case TextBoxMode::valueBubble:
            if (! input::modifiersOf (e).isShiftDown())
            {
                startEditBubbleHideTimer (editHideOnPressMs);
                showValueBubble (false);
            }
            break;

        case TextBoxMode::displayOnly:
        case TextBoxMode::nothing:
            break;
    }

    // The text in the edit bubble is out of date once the knob has moved.
    if (editable && editBubble != nullptr)
        editBubble->fadeOut();
}

void OstrelKnob::mouseUp (const juce::MouseEvent& e)
{
    mouseHeld = false;

    if (textBoxMode == TextBoxMode::popupDisplay && popupDisplay != nullptr)
        popupDisplay->startTimer (popupHideMs);
    else if (textBoxMode == TextBoxMode::valueBubble && valueBubble != nullptr)
        valueBubble->startTimer (bubbleHideAfterReleaseMs);

    juce::Slider::mouseUp (e);
}

void OstrelKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double click on the value label opens its editor instead of resetting.
    if (e.eventComponent == this && isEnabled())
        juce::Slider::mouseDoubleClick (e);

    if (textBoxMode == TextBoxMode::valueBubble && valueBubble != nullptr)
    {
        // Read after the reset above, so the bubble shows the restored value.
        valueBubble->setText (getTextFromValue (getValue()));

        if (! valueBubble->isFullyShown())
        {
            // A pending hide must not cut the new fade short.
            valueBubble->stopTimer();
            valueBubble->fadeIn (false);
        }

        valueBubble->startTimer (bubbleHideAfterDoubleClickMs);
    }
}

void OstrelKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (textBoxMode == TextBoxMode::valueLabel)
        updateValueText();

    if (parameter != nullptr && parameter->isDiscrete())
    {
        const int steps = parameter->getNumSteps();

        // Fewer than two steps leave nothing to step to; a disabled knob takes no step.
        if (steps >= fewestSteps && isEnabled())
        {
            const double step = 1.0 / (steps - 1);
            double direction = wheel.deltaY > 0.0f ? 1.0 : -1.0;

            if (wheel.isReversed)
                direction = -direction;

            // Rounding to whole steps removes drift: with 5 steps, 0.5 turned up gives 0.25 *
            // round (0.75 / 0.25) = 0.75.
            auto value = step * std::round ((getValue() + direction * step) / step);

            // Wraps at both ends: from 1 one step up gives 1.25, which becomes 0, and from 0 one
            // step down becomes 1.
            if (value > getMaximum())
                value = getMinimum();
            else if (value < getMinimum())
                value = getMaximum();

            setValue (value, juce::sendNotificationSync);

            if (! showNameWhenIdle)
                updateValueText();
        }
    }
    else if (! isEnabled())
    {
        // A disabled knob passes the notch to its parent, which may scroll.
        juce::Component::mouseWheelMove (e, wheel);
    }
    else
    {
        juce::Slider::mouseWheelMove (e, wheel);
    }

    if (textBoxMode == TextBoxMode::popupDisplay)
    {
        // A popup made by the wheel stays until an exit or a release starts its timer.
        const bool existed = popupDisplay != nullptr;
        showPopupDisplay();

        if (existed)
            popupDisplay->startTimer (popupHideMs);
    }
    else if (textBoxMode == TextBoxMode::valueBubble)
    {
        startEditBubbleHideTimer (editHideOnPressMs);
        const bool existed = valueBubble != nullptr;
        // The same rule as for the popup: a bubble created by this notch gets no hide timer.
        showValueBubble (existed);
    }
}

void OstrelKnob::mouseEnter (const juce::MouseEvent&)
{
    // The timer repeats while the pointer stays, so timerCallback keeps the value text current.
    if (textBoxMode == TextBoxMode::valueLabel)
        startTimer (labelTimer, labelEnterMs);

    if (hoverBubble)
    {
        startEditBubbleHideTimer (editHideOnEnterMs);
        ensureValueBubble();
        valueBubble->setText (getTextFromValue (getValue()));

        if (! valueBubble->isFullyShown())
            valueBubble->fadeIn (true);
    }
}

void OstrelKnob::mouseExit (const juce::MouseEvent&)
{
    if (textBoxMode == TextBoxMode::popupDisplay && popupDisplay != nullptr)
    {
        popupDisplay->startTimer (popupHideMs);
    }
    else if (textBoxMode == TextBoxMode::valueBubble && valueBubble != nullptr)
    {
        if (hoverBubble)
            valueBubble->fadeOut (true);
        else
            valueBubble->startTimer (bubbleHideAfterReleaseMs);
    }
    else if (textBoxMode == TextBoxMode::valueLabel && ! valueLabel.isBeingEdited())
    {
        // Moving from knob to label can also land here; timerCallback checks the pointer again and
        // leaves the value showing if it is on either.
        startTimer (labelTimer, labelExitMs);
    }
}

void OstrelKnob::visibilityChanged()
{
    lockBadge.setVisible (isVisible() && locked);
}

void OstrelKnob::lookAndFeelChanged()
{
    // Only the menu follows; the slider keeps what it drew with (it has no text box).
    adoptMenuLookAndFeel (*this);
}

void OstrelKnob::paint (juce::Graphics& g)
{
    if (! filmStrip.isValid() || numFrames < 1 || frameWidth <= 0 || frameHeight <= 0)
        return;

    const int divisor = juce::jmax (1, sizeDivisor);
    const int destWidth = frameWidth / divisor;
    const int destHeight = frameHeight / divisor;
    const int x = (int) filmStripX;

    g.reduceClipRegion (x, 0, destWidth, destHeight);

    if (g.isClipEmpty())
        return;

    // Frame 49 of 64-pixel frames starts at 49 * 64 = 3136. The clipped image refers to the
    // strip's pixels and copies none.
    const auto frame = filmStrip.getClippedImage ({ 0, frameIndex() * frameHeight, frameWidth, frameHeight });
    // Scaling by whole destination pixels makes the frame fill the clip exactly: 101 wide at
    // divisor 2 uses 50 / 101, not 1 / 2.
    g.drawImageTransformed (frame, juce::AffineTransform::scale ((float) destWidth / (float) frameWidth,
                                                                 (float) destHeight / (float) frameHeight)
                                        .translated ((float) x, 0.0f));
}

//==============================================================================
void OstrelKnob::labelTextChanged (juce::Label* label)
{
    // A text the parameter can't read leaves the knob where it is.
    const auto value = parameter != nullptr ? valueForTypedText (*parameter, label->getText()) : std::optional<float> (0.0f);

    // Without a parameter any text sets 0. The slider's value changes at once and only the
    // notification is delayed, so the text below can already show the new value; unreadable text
    // is replaced by the current one.
    if (value.has_value())
        setValue (*value, juce::sendNotificationAsync);

    if (! showNameWhenIdle)
        updateValueText();
}

void OstrelKnob::editorShown (juce::Label*, juce::TextEditor&)
{
    const int divisor = juce::jmax (1, sizeDivisor);
    // Shifts the label right while its editor is open: a knob 100 wide with editLabelWidth 40
    // gives 50 - 20 = 30 pixels, plus labelX.
    valueLabel.setBounds ((int) ((float) (getWidth() / 2 - editLabelWidth / 2) + labelX),
                          (frameHeight + labelEditOffsetY) / divisor, getWidth(), labelHeight);
}

void OstrelKnob::editorHidden (juce::Label*, juce::TextEditor&)
{
    const int divisor = juce::jmax (1, sizeDivisor);
    valueLabel.setBounds ((int) labelX, (frameHeight + labelEditOffsetY) / divisor, getWidth(), labelHeight);
    // Lets timerCallback choose between name and value 50 ms later, by where the pointer is.
    startTimer (labelTimer, labelAfterEditMs);
}

void OstrelKnob::timerCallback (int timerId)
{
    if (timerId != labelTimer)
        return;

    // Stops rather than overwrite the user's typing; editorHidden starts the timer again.
    if (valueLabel.isBeingEdited())
    {
        stopTimer (labelTimer);
    }
    else if (! isPointerOnKnobOrLabel())
    {
        if (showNameWhenIdle)
            valueLabel.setText (parameterName, juce::dontSendNotification);

        stopTimer (labelTimer);
    }
    else
    {
        // The timer keeps running here, to notice when the pointer leaves.
        updateValueText();
    }
}

} // namespace ostrel
