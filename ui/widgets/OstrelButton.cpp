/*
 * Paints a two-picture button from its toggle state and turns mouse, wheel and timer events into
 * changes of that state. With a parameter attached it is a switch that syncFromParameter keeps in
 * step; without click toggling it lights at the press and a timer turns it off after the release.
 * A right or Ctrl press opens the parameter menu instead. Pictures must be set before
 * placeLockBadge, which divides the picture size that setPictures stores. Only momentary mode
 * writes the parameter.
 */
#include "OstrelButton.h"
#include "WidgetActionMessages.h"
#include "../input/InputState.h"

namespace ostrel
{

namespace
{
    constexpr int nameLength = 50;
    constexpr int smallestDivisor = 1, largestDivisor = 3;
}

OstrelButton::OstrelButton()
{
    setImages (false, true, true, {}, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
    adoptMenuLookAndFeel (*this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

OstrelButton::~OstrelButton()
{
    parameterMenu.setLookAndFeel (nullptr);
}

//==============================================================================
void OstrelButton::setPictures (const juce::Image& normal, const juce::Image& down)
{
    // The empty over picture makes the framework fall back to the normal one, and the zero alpha
    // threshold lets transparent pixels take clicks too. The first flag resizes the button to a
    // valid normal picture.
    setImages (true, true, true,
               normal, 1.0f, {},
               {}, 1.0f, {},
               down, 1.0f, {},
               0.0f);

    // Kept at full size so that placeLockBadge can apply a new divisor without rounding twice. A
    // null picture gives 0 by 0.
    imageWidth = normal.isValid() ? normal.getWidth() : 0;
    imageHeight = normal.isValid() ? normal.getHeight() : 0;
}

void OstrelButton::attachParameter (juce::RangedAudioParameter* newParameter, const juce::Image& normal,
                                    const juce::Image& down, int x, int y)
{
    setBounds (x, y, defaultSize, defaultSize);
    setPictures (normal, down);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);

    parameter = newParameter;

    if (parameter != nullptr)
    {
        // Only a bound parameter gives something to lock. A value of exactly 0.5 counts as off,
        // and the silent update keeps attaching from looking like a click.
        lockable = true;
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
        setTitle (parameter->getName (nameLength));
    }

    // Passes the stored divisor back in, so one chosen before attaching survives; it must follow
    // setPictures, which supplies the size.
    placeLockBadge (sizeDivisor);
    adoptMenuLookAndFeel (*this);
}

void OstrelButton::setupImageButton (const juce::Image& normal, const juce::Image& down, int x, int y,
                                     juce::Button::Listener* listener)
{
    setBounds (x, y, defaultSize, defaultSize);
    setPictures (normal, down);

    if (listener != nullptr)
        addListener (listener);

    setTriggeredOnMouseDown (true);
}

void OstrelButton::placeLockBadge (int divisor)
{
    // The helper accepts 0 up to its limit, so 3 - 1 = 2 passes, while 4 - 1 = 3 and 0 - 1 = -1
    // fall back to 1. The divisions below therefore never see zero.
    sizeDivisor = juce::isPositiveAndNotGreaterThan (divisor - smallestDivisor, largestDivisor - smallestDivisor)
                      ? divisor : smallestDivisor;
    setBounds (getX(), getY(), imageWidth / sizeDivisor, imageHeight / sizeDivisor);
    placeBadgeBeside (*this);
}

void OstrelButton::addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
        addListener (buttonListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void OstrelButton::syncFromParameter()
{
    if (parameter != nullptr)
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
}

void OstrelButton::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    lockBadge.setVisible (shouldBeLocked);
    lockBadge.toFront (false);
    // Has the last word on the badge: if the button itself is hidden, its badge is hidden again.
    visibilityChanged();
}

//==============================================================================
void OstrelButton::buildParameterMenu()
{
    parameterMenu.clear();
    fillButtonLayout (parameterMenu, *this, knobAndButtonIds);
}

void OstrelButton::handleParameterMenuResult (int itemId)
{
    if (const auto* message = applyLockOrLearnResult (itemId, knobAndButtonIds))
        sendActionMessage (message);
}

//==============================================================================
void OstrelButton::sendMomentaryValue (float value)
{
    if (parameter == nullptr)
        return;

    // The gesture pair brackets the change for the host, and listeners are told separately because
    // setValue alone does not notify them.
    parameter->beginChangeGesture();
    parameter->setValue (value);
    parameter->sendValueChangedMessageToListeners (value);
    parameter->endChangeGesture();
}

void OstrelButton::mouseDown (const juce::MouseEvent& e)
{
    const auto mods = applySwapRule (input::modifiersOf (e), swapMouseButtons);

    // Returning early keeps a menu press from Button::mouseDown, so it neither toggles nor clicks.
    if (mods.isRightButtonDown() || mods.isCtrlDown())
    {
        if (lockable || midiLearnable)
            showParameterMenu (*this, widgetMenuItemHeight);

        return;
    }

    // A push button shows its down picture while pressed: the picture follows the toggle state.
    if (! getClickingTogglesState())
        setToggleState (true, juce::dontSendNotification);

    if (momentary)
    {
        setToggleState (true, juce::dontSendNotification);
        sendMomentaryValue (1.0f);
    }

    juce::Button::mouseDown (e);
}

void OstrelButton::mouseUp (const juce::MouseEvent& e)
{
    // The state after the release, without the swap: only the keys still count.
    const auto mods = input::currentModifiers();

    if (! mods.isRightButtonDown() && ! mods.isCtrlDown())
    {
        if (! getClickingTogglesState())
            startTimer (pushHoldMs);

        if (momentary)
        {
            // Posted so that Button::mouseUp below finishes before the state drops. The
            // notification can run listeners that delete the button, hence the second check before
            // the parameter gets 0.
            juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<OstrelButton> (this)]
                                             {
                                                 if (safeThis == nullptr)
                                                     return;

                                                 safeThis->setToggleState (false, juce::sendNotification);

                                                 if (safeThis != nullptr)
                                                     safeThis->sendMomentaryValue (0.0f);
                                             });
        }
    }

    juce::Button::mouseUp (e);
}

void OstrelButton::timerCallback()
{
    setToggleState (false, juce::dontSendNotification);
    stopTimer();
}

void OstrelButton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only a switch has a state to turn to. To a push or momentary button a notch
    // would be a press: a preset loaded, every control randomized, a dialog opened
    // by a user who only scrolled past it.
    if (parameter == nullptr || ! getClickingTogglesState() || momentary)
    {
        // Hands the notch to the parent, so a scrollable view around the button can still move.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // Deltas within 0.01 of zero do nothing. Setting the state the button already has sends no
    // notification, so several upward notches report one change.
    if (wheel.deltaY > wheelThreshold || wheel.deltaX < -wheelThreshold)
        setToggleState (true, juce::sendNotification);
    else if (wheel.deltaY < -wheelThreshold || wheel.deltaX > wheelThreshold)
        setToggleState (false, juce::sendNotification);
}

void OstrelButton::visibilityChanged()
{
    lockBadge.setVisible (isVisible() && lockable && locked);
}

void OstrelButton::lookAndFeelChanged()
{
    adoptMenuLookAndFeel (*this);
}

bool OstrelButton::keyPressed (const juce::KeyPress&)
{
    return false;
}

//==============================================================================
juce::Image OstrelButton::getPictureToDraw() const
{
    // getDownImage falls back to the normal picture when no down picture was given.
    return getToggleState() ? getDownImage() : getNormalImage();
}

void OstrelButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The down picture exactly while the toggle state is on; hovering and pressing
    // change nothing by themselves. Drawn as the image button draws, fitted and centred.
    const auto picture = getPictureToDraw();

    if (! picture.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    // Keeps the proportions: a 100 by 50 picture in a 40 by 40 button is drawn 40 by 20, starting
    // 10 pixels down.
    const auto area = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .appliedTo (picture.getBounds().toFloat(), getLocalBounds().toFloat());
    g.setOpacity (1.0f);
    g.drawImage (picture, area, juce::RectanglePlacement::stretchToFit);
}

} // namespace ostrel
