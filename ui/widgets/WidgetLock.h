#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** Item IDs of one widget kind's lock and learn items. */
struct LockMenuIds
{
    int lock, unlock, lockAll, unlockAll;
    int learn, stopLearning, removeLearned;
};

/** The lock and learn model the three parameter widgets share: flags, the padlock
    badge, and the pieces their context menus are built from.

    Each widget inherits it, so the flags read the same on a knob, a box and a
    button (`knob.locked`, `box.locked`); the widget decides which press opens
    its menu, which layout the menu has and what a chosen item does.

    The flags are not saved here: the plug-in window keeps the processor's lock
    list from them, and that list is what the host state stores.

    Message thread only.
*/
class WidgetLock
{
public:
    /** The knob's and the button's item IDs; the knob's "Edit Value" is 8. */
    static constexpr LockMenuIds knobAndButtonIds { 1, 2, 3, 4, 5, 6, 7 };
    /** The box's: its IDs 1 to 4 are the random-lock items. */
    static constexpr LockMenuIds boxIds { 5, 6, 7, 8, 9, 10, 11 };

    /** Where a widget stands in MIDI learn. A widget moves only between idle and
        learning itself; a receiver of "midiLearning" would assign the controller. */
    enum class LearnState
    {
        idle,       ///< "Learn..." is offered
        learning,   ///< "Learning..." (disabled) and "Stop Learning"
        assigned    ///< learnedCC is set: "Remove CC(n)"
    };

    /** The badge is a 13-pixel square 2 pixels in from the widget's top-left corner. */
    static constexpr int badgeSize = 13;
    static constexpr int badgeInset = 2;

    /** The knob's and the button's menu item height; the box takes the look-and-feel's. */
    static constexpr int widgetMenuItemHeight = 24;

    //==============================================================================
    bool lockable = false;        ///< offers "Lock"/"Unlock"
    bool locked = false;          ///< preset loads and the randomizer leave the parameter alone; the badge shows
    bool randomLockable = false;  ///< may be excluded from the randomizer (knob, box)
    bool randomLocked = false;    ///< the randomizer skips this widget
    bool midiLearnable = false;   ///< offers the "MIDI Learn" submenu
    LearnState learnState = LearnState::idle;
    int learnedCC = -1;           ///< the assigned controller, -1 when none
    bool learnRemoved = false;    ///< the user chose to forget the assigned controller
    bool swapMouseButtons = false;  ///< the left-handed mouse option (knob, button)
    bool menuOnGrandparent = false; ///< the menu's target is the widget's grandparent (knob, button)

    juce::PopupMenu parameterMenu;  ///< rebuilt before every opening
    juce::ImageComponent lockBadge; ///< the padlock, 13 x 13
    juce::Image badgePicture;       ///< the closed padlock it shows

    //==============================================================================
    /** The modifier keys as a widget reads them at a press.

        With swap on, a press of exactly one of the left and right buttons becomes
        a press of the other; any other combination (the middle button alone, both,
        none) passes unchanged, so a middle click never turns into a right click.
        The keyboard flags always pass unchanged.
    */
    static juce::ModifierKeys applySwapRule (juce::ModifierKeys, bool swap) noexcept;

    /** The padlock icons, parsed afresh, in the widget's label text colour. */
    static std::unique_ptr<juce::Drawable> makePadlockIcon (const juce::Component& widget, bool closed);

    /** "Unlock" (closed padlock) when locked, else "Lock" (open padlock); a
        separator; "Lock All"; "Unlock All". */
    void addLockItems (juce::PopupMenu&, const juce::Component& widget, const LockMenuIds&) const;

    /** The "MIDI Learn" submenu's items for the current learnState. */
    juce::PopupMenu makeLearnMenu (const LockMenuIds&) const;

    /** The button's and the box's layout: with learning, the lock submenu (when
        lockable), the learn submenu and a separator; else the lock items at the top. */
    void fillButtonLayout (juce::PopupMenu&, const juce::Component& widget, const LockMenuIds&) const;

    /** Applies a lock or learn item (the lock ones through setLocked) and returns
        its message, or nullptr when the ID is neither. */
    const char* applyLockOrLearnResult (int itemId, const LockMenuIds&);

    /** The options the widgets show their menu with: at the mouse, targeting the
        widget (its grandparent with menuOnGrandparent, when it has one). */
    juce::PopupMenu::Options menuOptionsFor (juce::Component& widget, int standardItemHeight) const;

    /** Rebuilds parameterMenu and shows it; the chosen item reaches
        handleParameterMenuResult only while the widget still exists, a dismissed
        menu reaches nothing. standardItemHeight 0 takes the look-and-feel's. */
    void showParameterMenu (juce::Component& widget, int standardItemHeight);

    /** Each widget's lock step; applyLockOrLearnResult takes the lock items
        through it. A model whose menus offer no lock item needs none. */
    virtual void setLocked (bool /*shouldBeLocked*/) {}
    /** Each widget's menu layout and result handling. */
    virtual void buildParameterMenu() = 0;
    virtual void handleParameterMenuResult (int itemId) = 0;

    /** parameterMenu draws with the first look-and-feel up the widget's parent chain. */
    void adoptMenuLookAndFeel (juce::Component& widget);

    /** The knob's and the button's badge placement: in the widget's parent at the
        widget's corner (added hidden), else inside the widget at (2, 2). */
    void placeBadgeBeside (juce::Component& widget);

protected:
    WidgetLock();
    virtual ~WidgetLock();

private:
    JUCE_DECLARE_NON_COPYABLE (WidgetLock)
};

} // namespace ostrel
