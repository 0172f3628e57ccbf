/*
 * Turns a widget's lock and learn flags into menu items, and a chosen item back into flag changes
 * and a message text for the caller. showParameterMenu drives the path: it adopts the widget's
 * look-and-feel, lets the widget fill parameterMenu, opens it asynchronously and passes the chosen
 * ID to the widget's handler. Building and handling must use the same LockMenuIds, since the ID is
 * the one link between them. The padlock badge is a separate component that has to be placed once
 * the widget has its bounds.
 */
#include "WidgetLock.h"
#include "WidgetActionMessages.h"
#include "../look/Artwork.h"

namespace ostrel
{

namespace
{
    juce::Image loadBadgePicture()
    {
        const auto png = artwork::padlockBadge();

        // Without picture data the badge gets a null image and draws nothing.
        if (png.data == nullptr || png.size == 0)
            return {};

        return juce::ImageFileFormat::loadFrom (png.data, png.size);
    }
}

WidgetLock::WidgetLock()
    : badgePicture (loadBadgePicture())
{
    lockBadge.setImage (badgePicture, juce::RectanglePlacement::centred);
    // The badge covers the widget's corner, so presses there have to fall through to what lies
    // beneath.
    lockBadge.setInterceptsMouseClicks (false, false);
}

WidgetLock::~WidgetLock()
{
    parameterMenu.setLookAndFeel (nullptr);
}

juce::ModifierKeys WidgetLock::applySwapRule (juce::ModifierKeys mods, bool swap) noexcept
{
    if (! swap)
        return mods;

    const bool left = mods.isLeftButtonDown();
    const bool right = mods.isRightButtonDown();

    // Only a press of exactly one of the two is a handed press; the middle button,
    // both buttons or none say nothing about handedness and pass unchanged.
    if (left == right)
        return mods;

    const int buttons = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier;
    const int swapped = left ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;

    // Clearing both button bits before setting one keeps all other bits. Shift + left is 1 + 16 =
    // 17; clearing 48 leaves 1, and adding right (32) gives 33, Shift + right.
    return juce::ModifierKeys ((mods.getRawFlags() & ~buttons) | swapped);
}

std::unique_ptr<juce::Drawable> WidgetLock::makePadlockIcon (const juce::Component& widget, bool closed)
{
    auto icon = artwork::makeIcon (closed ? artwork::Icon::padlockClosed : artwork::Icon::padlockOpen);

    // Only parts drawn in exactly black take the text colour. A null icon is returned as it is.
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, widget.findColour (juce::Label::textColourId));

    return icon;
}

void WidgetLock::addLockItems (juce::PopupMenu& menu, const juce::Component& widget, const LockMenuIds& ids) const
{
    // Both icons are made at every build; the one not shown goes when this returns.
    auto closedIcon = makePadlockIcon (widget, true);
    auto openIcon = makePadlockIcon (widget, false);

    if (locked)
        menu.addItem (ids.unlock, "Unlock", true, false, std::move (closedIcon));
    else
        menu.addItem (ids.lock, "Lock", true, false, std::move (openIcon));

    menu.addSeparator();
    menu.addItem (ids.lockAll, "Lock All");
    menu.addItem (ids.unlockAll, "Unlock All");
}

juce::PopupMenu WidgetLock::makeLearnMenu (const LockMenuIds& ids) const
{
    juce::PopupMenu learn;

    // An assigned widget gets no "Learn..." item, so its controller must be removed before another
    // can be learned. With learnedCC at 7 the item reads "Remove CC(7)".
    switch (learnState)
    {
        case LearnState::idle:
            learn.addItem (ids.learn, "Learn...");
            break;

        case LearnState::learning:
            learn.addItem (ids.learn, "Learning...", false);
            learn.addItem (ids.stopLearning, "Stop Learning");
            break;

        case LearnState::assigned:
            learn.addItem (ids.removeLearned, "Remove CC(" + juce::String (learnedCC) + ")");
            break;
    }

    return learn;
}

void WidgetLock::fillButtonLayout (juce::PopupMenu& menu, const juce::Component& widget, const LockMenuIds& ids) const
{
    // Learnable widgets get submenus to keep the two groups apart. With neither flag set the menu
    // is left untouched.
    if (midiLearnable)
    {
        if (lockable)
        {
            juce::PopupMenu lockMenu;
            addLockItems (lockMenu, widget, ids);
            menu.addSubMenu ("Parameter Lock", lockMenu);
            menu.addSeparator();
        }

        menu.addSubMenu ("MIDI Learn", makeLearnMenu (ids));
        menu.addSeparator();
    }
    else if (lockable)
    {
        addLockItems (menu, widget, ids);
    }
}

// The same number means different things per ID set: 6 is "Stop Learning" with knobAndButtonIds
// but "Unlock" with boxIds. An ID outside the set, such as 8 with knobAndButtonIds, changes
// nothing and returns nullptr, leaving it to the caller.
const char* WidgetLock::applyLockOrLearnResult (int itemId, const LockMenuIds& ids)
{
    if (itemId == ids.lock || itemId == ids.unlock)
    {
        // The comparison yields true for lock and false for unlock. The flag itself changes only
        // in the widget's override, before the message is returned.
        setLocked (itemId == ids.lock);
        return WidgetActionMessages::lockParameterUpdate;
    }

    // "Lock All" and "Unlock All" change nothing here: the receiver locks every widget.
    if (itemId == ids.lockAll)
        return WidgetActionMessages::lockParameterAll;

    if (itemId == ids.unlockAll)
        return WidgetActionMessages::unlockParameterAll;

    if (itemId == ids.learn)
    {
        learnState = LearnState::learning;
        return WidgetActionMessages::midiLearning;
    }

    if (itemId == ids.stopLearning)
    {
        learnState = LearnState::idle;
        return WidgetActionMessages::midiLearnCancel;
    }

    if (itemId == ids.removeLearned)
    {
        learnState = LearnState::idle;
        // Idle alone looks like a widget that never learned, so this flag is what tells a receiver
        // scanning the widgets which one was cleared.
        learnRemoved = true;
        return WidgetActionMessages::removeMidiLearned;
    }

    return nullptr;
}

juce::PopupMenu::Options WidgetLock::menuOptionsFor (juce::Component& widget, int standardItemHeight) const
{
    auto* target = &widget;

    if (menuOnGrandparent)
        if (auto* parent = widget.getParentComponent())
            if (auto* grandparent = parent->getParentComponent())
                target = grandparent;

    const auto mouse = juce::Desktop::getMousePosition();
    // The order matters: withTargetComponent also sets the target area to the component's screen
    // bounds, and the empty rectangle at the mouse must replace it afterwards.
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (target)
                       .withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });

    if (standardItemHeight > 0)
        options = options.withStandardItemHeight (standardItemHeight);

    return options;
}

void WidgetLock::showParameterMenu (juce::Component& widget, int standardItemHeight)
{
    // The look-and-feel may have come from a parent set up after this widget was
    // made; taken now, the menu hangs from the parent and draws as the editor does.
    adoptMenuLookAndFeel (widget);
    buildParameterMenu();

    // The widget owns this model, so while the widget lives so does `this`.
    parameterMenu.showMenuAsync (menuOptionsFor (widget, standardItemHeight),
                                 [safeWidget = juce::Component::SafePointer<juce::Component> (&widget), this] (int itemId)
                                 {
                                     // The widget may be deleted while the menu is open, so its
                                     // pointer is tested before anything is called through `this`.
                                     if (itemId != 0 && safeWidget != nullptr)
                                         handleParameterMenuResult (itemId);
                                 });
}

void WidgetLock::adoptMenuLookAndFeel (juce::Component& widget)
{
    parameterMenu.setLookAndFeel (&widget.getLookAndFeel());
}

// The position is computed once, so call this again after the widget moves or gains a parent. In a
// parent the offset is added to the widget's own position: a widget at (100, 40) gets its badge at
// (102, 42). Adding the badge to a new parent also removes it from the previous one.
void WidgetLock::placeBadgeBeside (juce::Component& widget)
{
    if (auto* parent = widget.getParentComponent())
    {
        parent->addChildComponent (lockBadge);
        lockBadge.setBounds (widget.getX() + badgeInset, widget.getY() + badgeInset, badgeSize, badgeSize);
    }
    else
    {
        widget.addChildComponent (lockBadge);
        lockBadge.setBounds (badgeInset, badgeInset, badgeSize, badgeSize);
    }
}

} // namespace ostrel
