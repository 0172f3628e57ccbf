/*
 * Keeps a combo box and one parameter in step without ever writing the parameter.
 * syncFromParameter() copies the parameter's value into the selection silently, while arrow
 * presses, wheel turns and choices from the list change the selection with an asynchronous
 * notification. Those user paths start timers that isInQuietPeriod() reads, which holds the
 * copying back until listeners have heard. Arrow steps also share pendingIndex with
 * timerCallback(), which applies a step that came too soon after the last one. Items and pictures
 * go in first, then attachParameter(), then setArrows(), since each uses what the one before has
 * set up.
 */
#include "OstrelBox.h"
#include "WidgetActionMessages.h"
#include "../input/InputState.h"
#include "../look/Artwork.h"

namespace ostrel
{

namespace
{
    constexpr int arrowMargin = 4;       // the chevrons stand this far inside the top and bottom edges
    constexpr int arrowZoneDivisions = 5;

    // The box's random-lock item IDs (its lock items are WidgetLock::boxIds).
    constexpr int lockRandomId = 1, unlockRandomId = 2, lockRandomAllId = 3, unlockRandomAllId = 4;

    // The modifiers of a MouseEvent are const, so changed ones need a new event built from all the
    // other fields.
    juce::MouseEvent withModifiers (const juce::MouseEvent& e, juce::ModifierKeys mods)
    {
        return { e.source, e.position, mods, e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY,
                 e.eventComponent, e.originalComponent, e.eventTime, e.mouseDownPosition, e.mouseDownTime,
                 e.getNumberOfClicks(), e.mouseWasDraggedSinceMouseDown() };
    }
}

OstrelBox::OstrelBox()
{
    lockBadge.setBounds (badgeInset, badgeInset, badgeSize, badgeSize);
    // The picture view and the arrows are added later and would otherwise cover the badge.
    lockBadge.setAlwaysOnTop (true);
    addChildComponent (lockBadge);

    itemImageView.setImagePlacement (juce::RectanglePlacement::centred);
    adoptMenuLookAndFeel (*this);
}

OstrelBox::~OstrelBox()
{
    parameterMenu.setLookAndFeel (nullptr);
    animator.cancelAllAnimations (false);
    leftArrow.reset();
    rightArrow.reset();
}

//==============================================================================
void OstrelBox::addItemWithImage (const juce::String& text, int itemId, const juce::Image& picture)
{
    if (text.isNotEmpty() && itemId != 0)
        addItem (text, itemId);

    // Pictures are found by item index, so they must be added in item order, one for each item; a
    // call without text adds a picture alone.
    if (picture.isValid())
        itemImages.add (picture);

    // Every added item resets this, so a caller that wants the last item skipped sets it after the
    // last add.
    skipLastItem = false;
}

void OstrelBox::clearItems()
{
    itemImages.clear();
    // Silent, so that emptying the list doesn't reach the listeners as a user's choice.
    clear (juce::dontSendNotification);
}

void OstrelBox::attachParameter (juce::RangedAudioParameter* newParameter, int x, int y, int width, int height)
{
    parameter = newParameter;
    setBounds (x, y, width, height);
    setJustificationType (juce::Justification::centred);
    setScrollWheelEnabled (true);
    syncFromParameter();

    lockable = true;
    randomLockable = true;

    // Pictures added after this call don't switch the picture view on, so they have to be in the
    // list by now.
    if (! itemImages.isEmpty())
    {
        imagesShown = true;
        addAndMakeVisible (itemImageView);
        itemImageView.setBounds (0, 0, width, height);
        // The view covers the whole box; presses must fall through it to mouseDown().
        itemImageView.setInterceptsMouseClicks (false, false);
        // The sync above ran while imagesShown was still false, so it set the selection but no
        // picture.
        showSelectedPicture();
    }

    itemImageView.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    adoptMenuLookAndFeel (*this);
}

void OstrelBox::addListeners (juce::ComboBox::Listener* comboListener, juce::ActionListener* actionListener)
{
    if (comboListener != nullptr)
        addListener (comboListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

std::unique_ptr<juce::Drawable> OstrelBox::makeArrow (bool left, int size)
{
    auto arrow = artwork::makeIcon (left ? artwork::Icon::chevronLeft : artwork::Icon::chevronRight);

    if (arrow == nullptr)
        return nullptr;

    addChildComponent (*arrow);

    // A box no taller than the two margins leaves no room, and the icon then keeps its own size
    // and place.
    if (size > 0)
    {
        const int x = left ? arrowInset : getWidth() - arrowInset - size;
        arrow->setTransformToFit (juce::Rectangle<int> (x, arrowMargin, size, size).toFloat(),
                                  juce::RectanglePlacement::centred);
    }

    arrow->replaceColour (juce::Colours::black, findColour (juce::ComboBox::arrowColourId));
    arrow->setInterceptsMouseClicks (false, false);
    arrow->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Starts hidden as well as transparent, because mouseMove() takes an invisible left arrow as
    // the sign that a fade in is due.
    arrow->setAlpha (0.0f);
    arrow->setVisible (false);
    return arrow;
}

void OstrelBox::setArrows()
{
    arrowsOn = true;
    arrowZones = true;

    // Taken from the present bounds, and resized() doesn't place the arrows again, so the box
    // needs its final size first. A height of 28 gives arrows of 20.
    const int size = getHeight() - 2 * arrowMargin;
    leftArrow = makeArrow (true, size);
    rightArrow = makeArrow (false, size);
}

//==============================================================================
void OstrelBox::selectPrevious()
{
    const int count = getNumItems();
    // From item 0 this gives -1, which wraps to the last item; of five items that is 4, or 3 with
    // skipLastItem. The lower limit of 0 keeps a single item reachable.
    int n = getSelectedItemIndex() - 1;

    if (n < 0)
        n = count - 1;

    if (skipLastItem && n == count - 1)
        n = juce::jmax (n - 1, 0);

    bool found = false;

    // The limit on tries ends the search when every item is disabled; an empty list makes no try
    // at all.
    for (int tries = 0; tries < 2 * count && ! found; ++tries)
    {
        if (n < 0)
            n = count - 1;

        if (skipLastItem && n == count - 1)
            n = juce::jmax (n - 1, 0);

        if (isItemEnabled (getItemId (n)))
            found = true;
        else
            --n;
    }

    // With no enabled item there is nothing to step to: no selection of -1.
    if (! found)
        return;

    // Restarted by each step, and at 1000 ms it outlasts the 100 ms a deferred step may wait.
    startTimer (quietTimer, quietAfterStepMs);
    applyArrowStep (n, leftArrow.get());
}

void OstrelBox::selectNext()
{
    const int count = getNumItems();
    // With nothing selected the index is -1, so the first step lands on item 0.
    int c = getSelectedItemIndex() + 1;

    if (c >= count)
        c = 0;

    if (skipLastItem && c >= count - 1)
        c = 0;

    bool found = false;

    for (int tries = 0; tries < 2 * count && ! found; ++tries)
    {
        int j = c < count ? c : 0;

        if (skipLastItem && j >= count - 1)
            j = 0;

        if (isItemEnabled (getItemId (j)))
        {
            c = j;
            found = true;
        }
        else
        {
            // May equal count; the next pass wraps it to 0.
            c = j + 1;
        }
    }

    if (! found)
        return;

    startTimer (quietTimer, quietAfterStepMs);
    applyArrowStep (c, rightArrow.get());
}

void OstrelBox::applyArrowStep (int index, juce::Drawable* flashedArrow)
{
    // Set for immediate steps too. A pending timer left from an earlier step may still fire after
    // this one, and it must then apply this index, not the older one.
    pendingIndex = index;

    // One selection change per throttle period; steps inside it only move the
    // pending index, which the period's end applies.
    if (! isTimerRunning (throttleTimer))
    {
        setSelectedItemIndex (index, juce::sendNotificationAsync);
        startTimer (throttleTimer, throttleMs);
    }
    else
    {
        startTimer (pendingTimer, throttleMs);
    }

    if (imagesShown)
        showSelectedPicture();

    if (arrowsOn && flashedArrow != nullptr)
    {
        flashedArrow->setAlpha (arrowFlashAlpha);
        repaint();
        startTimer (arrowFlashTimer, arrowFlashMs);
    }
}

void OstrelBox::syncFromParameter()
{
    if (parameter == nullptr || isInQuietPeriod())
        return;

    // For five choices a value of 0.75 becomes index 3, which is item ID 4.
    const int index = juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));

    // Both must match: after a user's choice lastSyncedId is out of date, so one more pass
    // refreshes the picture even when the selection already agrees.
    if (getSelectedId() == index + 1 && lastSyncedId == index + 1)
        return;

    lastSyncedId = index + 1;
    // A notification here would come back as a user's choice and set the parameter again.
    setSelectedId (index + 1, juce::dontSendNotification);

    if (imagesShown)
        showSelectedPicture();

    repaint();
}

bool OstrelBox::isInQuietPeriod() const
{
    // The list can also be opened from the keyboard, without the press that starts
    // popupWatchTimer, hence the direct question as well.
    return isTimerRunning (arrowFlashTimer) || isTimerRunning (popupWatchTimer) || isTimerRunning (quietTimer)
        || isPopupActive();
}

float OstrelBox::getSelectedNormalisedValue() const
{
    if (parameter == nullptr)
        return 0.0f;

    const auto& range = parameter->getNormalisableRange();
    // On a plain range of 0 to 4, ID 3 gives 2 and then 0.5. With nothing selected the ID is 0,
    // and snapping lifts the resulting -1 to the start of the range.
    return range.convertTo0to1 (range.snapToLegalValue ((float) (getSelectedId() - 1)));
}

void OstrelBox::showSelectedPicture()
{
    const int index = getSelectedItemIndex();
    // No selection, or an item beyond the last picture, clears the view instead of leaving the
    // previous picture up.
    itemImageView.setImage (juce::isPositiveAndBelow (index, itemImages.size()) ? itemImages[index] : juce::Image(),
                            juce::RectanglePlacement::centred);
}

void OstrelBox::fadeArrows (float alpha)
{
    // The animator hides the arrow behind a proxy while it fades, and shows it afterwards only if
    // the final alpha is above 0. The bounds stay as they are.
    for (auto* arrow : { leftArrow.get(), rightArrow.get() })
        if (arrow != nullptr)
            animator.animateComponent (arrow, arrow->getBounds(), alpha, arrowFadeMs, true, 1.0, 1.0);
}

//==============================================================================
void OstrelBox::setLocked (bool shouldBeLocked)
{
    if (! lockable)
        return;

    locked = shouldBeLocked;
    // The random lock follows the full lock here, but the menu can change it alone afterwards.
    randomLocked = shouldBeLocked;
    lockBadge.setVisible (shouldBeLocked);
    // Corrects the line above for a hidden box, whose badge must stay hidden.
    visibilityChanged();
}

void OstrelBox::buildParameterMenu()
{
    parameterMenu.clear();
    fillButtonLayout (parameterMenu, *this, boxIds);
}

// The random-lock IDs are dealt with here and the rest go to applyLockOrLearnResult(), where a
// null message sends nothing. The two "all" commands only broadcast and leave this box's own flag
// alone.
void OstrelBox::handleParameterMenuResult (int itemId)
{
    if (itemId == lockRandomId || itemId == unlockRandomId)
    {
        if (randomLockable)
            randomLocked = itemId == lockRandomId;

        sendActionMessage (WidgetActionMessages::lockRandomUpdate);
    }
    else if (itemId == lockRandomAllId)
    {
        sendActionMessage (WidgetActionMessages::lockRandomAll);
    }
    else if (itemId == unlockRandomAllId)
    {
        sendActionMessage (WidgetActionMessages::unlockRandomAll);
    }
    else if (const auto* message = applyLockOrLearnResult (itemId, boxIds))
    {
        sendActionMessage (message);
    }
}

//==============================================================================
void OstrelBox::mouseDown (const juce::MouseEvent& e)
{
    const auto mods = applySwapRule (input::modifiersOf (e), swapMouseButtons);
    const auto event = withModifiers (e, mods);

    // Returns even when the box isn't lockable, so such a press neither steps nor opens the list.
    if (mods.isRightButtonDown() || mods.isCtrlDown())
    {
        if (lockable)
            showParameterMenu (*this, 0);

        return;
    }

    if (arrowsOn)
    {
        const int x = event.x;
        const int width = getWidth();

        // In this mode every plain press steps and none opens the list. setArrows() turns the
        // zones on, so a caller clears arrowZones after it.
        if (! arrowZones)
        {
            if (x < width / 2)
                selectPrevious();
            else
                selectNext();

            return;
        }

        // Whole pixels: a width of 103 gives 20, so x up to 20 steps back, 80 and above steps on,
        // and the middle opens the list. The right zone takes the remainder.
        const int zone = width / arrowZoneDivisions;

        if (x >= (arrowZoneDivisions - 1) * zone)
        {
            selectNext();
            return;
        }

        if (x <= zone)
        {
            selectPrevious();
            return;
        }
    }

    // Runs from before the base class opens the list and repeats until it has closed.
    startTimer (popupWatchTimer, popupWatchMs);
    juce::ComboBox::mouseDown (event);
}

void OstrelBox::mouseMove (const juce::MouseEvent&)
{
    // The arrow is also invisible during a fade, so without the animator check each move would
    // start the fade again.
    if (arrowsOn && leftArrow != nullptr && ! leftArrow->isVisible() && ! animator.isAnimating())
        fadeArrows (arrowHoverAlpha);
}

void OstrelBox::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void OstrelBox::mouseExit (const juce::MouseEvent&)
{
    // Doesn't wait for a running fade: the animator redirects it, so a quick pass leaves no arrows
    // showing.
    if (arrowsOn)
        fadeArrows (0.0f);
}

void OstrelBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (parameter == nullptr || isPopupActive() || e.eventComponent != this || wheel.deltaY == 0.0f)
    {
        // Component's handler passes the wheel on to the parent; ComboBox's would step the
        // selection itself.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // Compared after the steps, so turning the wheel against an end of the list starts no quiet
    // period.
    const int before = getSelectedId();
    const int direction = wheel.deltaY > 0.0f ? -1 : 1;   // up selects the previous item

    // A wheel's notch is one step whatever its size: the systems report anything from
    // a fifth to a whole unit of deltaY per notch. Only smooth scrolling, which comes
    // in many small parts, is added up; a turn the other way starts from nothing.
    if (! wheel.isSmooth)
    {
        wheelCarry = 0.0f;
        nudge (direction);
    }
    else
    {
        if (wheelCarry != 0.0f && (wheelCarry > 0.0f) != (wheel.deltaY > 0.0f))
            wheelCarry = 0.0f;

        // Three parts of 0.09 add up to 1.35 items: one step up, with 0.35 carried over.
        wheelCarry += wheel.deltaY * smoothItemsPerDelta;

        for (; wheelCarry >= 1.0f; wheelCarry -= 1.0f)
            nudge (-1);

        for (; wheelCarry <= -1.0f; wheelCarry += 1.0f)
            nudge (1);
    }

    // The step reaches the parameter through an asynchronous notification: the
    // poll must not snap the box back before it has.
    if (getSelectedId() != before)
        startTimer (quietTimer, quietAfterStepMs);

    if (imagesShown)
        showSelectedPicture();
}

void OstrelBox::nudge (int delta)
{
    // At either end, or with only disabled items that way, the loop runs out and the selection
    // stays.
    for (int i = getSelectedItemIndex() + delta; juce::isPositiveAndBelow (i, getNumItems()); i += delta)
    {
        if (isItemEnabled (getItemId (i)))
        {
            setSelectedItemIndex (i, juce::sendNotificationAsync);
            return;
        }
    }
}

void OstrelBox::visibilityChanged()
{
    lockBadge.setVisible (isVisible() && locked);
}

juce::MouseCursor OstrelBox::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void OstrelBox::resized()
{
    // The picture takes the place of the base class's text layout.
    if (imagesShown)
        itemImageView.setBounds (getLocalBounds());
    else
        juce::ComboBox::resized();
}

void OstrelBox::timerCallback (int timerId)
{
    // These timers repeat, so each case has to stop its own.
    switch (timerId)
    {
        case arrowFlashTimer:
            for (auto* arrow : { leftArrow.get(), rightArrow.get() })
                if (arrow != nullptr && arrow->isVisible() && arrow->getAlpha() != arrowHoverAlpha)
                    arrow->setAlpha (arrowHoverAlpha);

            stopTimer (arrowFlashTimer);
            break;

        case popupWatchTimer:
            if (! isPopupActive())
            {
                startTimer (quietTimer, quietAfterPopupMs);
                stopTimer (popupWatchTimer);
            }
            break;

        case quietTimer:
        case throttleTimer:
            stopTimer (timerId);
            break;

        case pendingTimer:
            // The items may have changed since the step, and an index outside the list would clear
            // the selection.
            if (juce::isPositiveAndBelow (pendingIndex, getNumItems()))
                setSelectedItemIndex (pendingIndex, juce::sendNotificationAsync);

            if (imagesShown)
                showSelectedPicture();

            // A deferred selection counts as a change too, so the next step has to wait again.
            startTimer (throttleTimer, throttleMs);
            stopTimer (pendingTimer);
            break;

        default:
            break;
    }
}

} // namespace ostrel
