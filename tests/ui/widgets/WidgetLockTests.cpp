// The lock and learn model the three widgets share: the swap rule, the menus
// built from the flags, and what each chosen item does and says.

#include "WidgetTestSupport.h"
#include "ui/widgets/OstrelBox.h"
#include "ui/widgets/OstrelButton.h"
#include "ui/widgets/OstrelKnob.h"
#include "ui/widgets/WidgetActionMessages.h"

using namespace widget_tests;
using ostrel::WidgetLock;
using Messages = ostrel::WidgetActionMessages;

namespace
{
    using MK = juce::ModifierKeys;

    // One fresh set of the three widgets, each attached to its own parameter. Members are
    // destroyed in reverse order, so the widgets go while the parameters, the host and its
    // look-and-feel still exist. Keep the widgets declared after them.
    struct Widgets
    {
        Widgets()
        {
            for (auto* c : std::initializer_list<juce::Component*> { &knob, &box, &button })
                host.addAndMakeVisible (c);

            // The strip holds 8 frames of 20 x 20, so the count passed beside it has to be 8 as
            // well.
            knob.attachParameter (amount.get(), makeFilmStrip (8), 8, 10, 10);
            knob.placeLockBadge();
            // JUCE keeps item ID 0 for "nothing selected", so the IDs start at 1. Two items match
            // the two choices of makeChoice (2).
            box.addItemWithImage ("ONE", 1, {});
            box.addItemWithImage ("TWO", 2, {});
            box.attachParameter (choice.get(), 100, 10, 100, 30);
            button.attachParameter (toggle.get(), makePicture (juce::Colours::red, 40, 40),
                                    makePicture (juce::Colours::lime, 40, 40), 250, 10);

            // A recorder per widget ties each message to its sender.
            knob.addActionListener (&knobActions);
            box.addActionListener (&boxActions);
            button.addActionListener (&buttonActions);
        }

        std::unique_ptr<ostrel::OstrelParameterFloat> amount = makePercent();
        std::unique_ptr<ostrel::OstrelParameterChoice> choice = makeChoice (2);
        std::unique_ptr<ostrel::OstrelParameterBool> toggle = makeSwitch();
        WidgetHost host;
        ostrel::OstrelKnob knob;
        ostrel::OstrelBox box;
        ostrel::OstrelButton button;
        ActionRecorder knobActions, boxActions, buttonActions;
    };

    /** The flags a result can change, read in one go. */
    struct Flags
    {
        bool locked, randomLocked, badgeShown;
        WidgetLock::LearnState learnState;
        bool learnRemoved;

        // EXPECT_EQ needs this operator to compare a whole result with a table row in one check.
        bool operator== (const Flags& o) const
        {
            return locked == o.locked && randomLocked == o.randomLocked && badgeShown == o.badgeShown
                && learnState == o.learnState && learnRemoved == o.learnRemoved;
        }
    };

    // Taking the shared base lets one function read all three widgets. isVisible() reads the
    // badge's own flag, so it works without a window on the desktop, where isShowing() would be
    // false.
    Flags flagsOf (const WidgetLock& w)
    {
        return { w.locked, w.randomLocked, w.lockBadge.isVisible(), w.learnState, w.learnRemoved };
    }

    // GoogleTest finds this by argument lookup and prints named values on a failure; without it a
    // mismatch would show raw bytes.
    std::ostream& operator<< (std::ostream& os, const Flags& f)
    {
        return os << "locked " << f.locked << " randomLocked " << f.randomLocked << " badge " << f.badgeShown
                  << " learn " << (int) f.learnState << " removed " << f.learnRemoved;
    }
}

class WidgetLockTest : public testing_support::UiTest {};

TEST_F (WidgetLockTest, TheSwapRuleTradesExactlyOneOfLeftAndRight)
{
    // Raw flag values, because the rows combine them with |. These locals hide the ModifierKeys
    // references of the same names in widget_tests.
    const int left = MK::leftButtonModifier, right = MK::rightButtonModifier, middle = MK::middleButtonModifier;
    const int shift = MK::shiftModifier, ctrl = MK::ctrlModifier;

    struct Row { int in; bool swap; int out; };
    // With the swap on, a lone left or right bit is traded and all other bits stay: left | shift
    // is 16 | 1 = 17 and becomes 32 | 1 = 33. With both bits or neither set, the flags come back
    // unchanged.
    const Row rows[] = {
        { left,           false, left },
        { right,          false, right },
        { left,           true,  right },
        { right,          true,  left },
        { left | shift,   true,  right | shift },
        { right | ctrl,   true,  left | ctrl },
        { middle,         true,  middle },           // never a right click
        { left | right,   true,  left | right },
        { 0,              true,  0 },
        { shift,          true,  shift },
        { middle | left,  true,  middle | right },
    };

    for (const auto& row : rows)
        EXPECT_EQ (WidgetLock::applySwapRule (MK (row.in), row.swap).getRawFlags(), row.out)
            << "in " << row.in << " swap " << row.swap;
}

TEST_F (WidgetLockTest, EachWidgetBuildsItsMenuFromItsFlags)
{
    Widgets w;

    using Learn = WidgetLock::LearnState;
    struct Row { bool learnable; Learn learnState; bool locked; const char* knob; const char* button; };
    // Paths are listed depth first, a submenu's heading before its items. The knob always keeps
    // the lock items in a submenu, after MIDI Learn. The button has them at the top level until it
    // is learnable, then moves them into a submenu placed before MIDI Learn.
    const Row rows[] = {
        { false, Learn::idle, false,
          "Edit Value|---|Parameter Lock|Parameter Lock/Lock|Parameter Lock/---|Parameter Lock/Lock All|Parameter Lock/Unlock All",
          "Lock|---|Lock All|Unlock All" },
        { false, Learn::idle, true,
          "Edit Value|---|Parameter Lock|Parameter Lock/Unlock|Parameter Lock/---|Parameter Lock/Lock All|Parameter Lock/Unlock All",
          "Unlock|---|Lock All|Unlock All" },
        { true, Learn::idle, false,
          "Edit Value|---|MIDI Learn|MIDI Learn/Learn...|---|Parameter Lock|Parameter Lock/Lock|Parameter Lock/---|Parameter Lock/Lock All|Parameter Lock/Unlock All",
          "Parameter Lock|Parameter Lock/Lock|Parameter Lock/---|Parameter Lock/Lock All|Parameter Lock/Unlock All|---|MIDI Learn|MIDI Learn/Learn...|---" },
        { true, Learn::learning, false,
          "Edit Value|---|MIDI Learn|MIDI Learn/Learning...|MIDI Learn/Stop Learning|---|Parameter Lock|Parameter Lock/Lock|Parameter Lock/---|Parameter Lock/Lock All|Parameter Lock/Unlock All",
          "Parameter Lock|Parameter Lock/Lock|Parameter Lock/---|Parameter Lock/Lock All|Parameter Lock/Unlock All|---|MIDI Learn|MIDI Learn/Learning...|MIDI Learn/Stop Learning|---" },
        { true, Learn::assigned, false,
          "Edit Value|---|MIDI Learn|MIDI Learn/Remove CC(74)|---|Parameter Lock|Parameter Lock/Lock|Parameter Lock/---|Parameter Lock/Lock All|Parameter Lock/Unlock All",
          "Parameter Lock|Parameter Lock/Lock|Parameter Lock/---|Parameter Lock/Lock All|Parameter Lock/Unlock All|---|MIDI Learn|MIDI Learn/Remove CC(74)|---" },
    };

    // The same widgets serve every row, so a build must replace the previous menu; items left over
    // would lengthen the path string and fail the comparison.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("learnable ") + (row.learnable ? "yes" : "no") + " state " + juce::String ((int) row.learnState));

        // The list type is spelled out because the three pointers have different types and only
        // convert to WidgetLock*; a plain braced list would not compile.
        for (WidgetLock* model : std::initializer_list<WidgetLock*> { &w.knob, &w.box, &w.button })
        {
            model->midiLearnable = row.learnable;
            model->learnState = row.learnState;
            // Set in every row, so the idle and learning rows also show that the number stays out
            // of the menu until a controller is assigned.
            model->learnedCC = 74;
            model->locked = row.locked;
        }

        w.knob.buildParameterMenu();
        w.box.buildParameterMenu();
        w.button.buildParameterMenu();
        EXPECT_EQ (pathsOf (w.knob.parameterMenu), row.knob);
        EXPECT_EQ (pathsOf (w.button.parameterMenu), row.button);
        EXPECT_EQ (pathsOf (w.box.parameterMenu), row.button);   // the button's layout, other IDs
    }

    // "Remove CC" and the number in parentheses, without a blank: 9 + 4 characters.
    const auto items = itemsOf (w.knob.parameterMenu);
    // The last row left the button in the assigned state, where the remove item takes the place of
    // "Learn...".
    EXPECT_EQ (findItem (itemsOf (w.button.parameterMenu), "MIDI Learn/Learn..."), nullptr);
    w.knob.learnState = WidgetLock::LearnState::assigned;
    w.knob.buildParameterMenu();
    // findItem returns a pointer into the vector it is given, so the vector needs a name to
    // outlive the checks on the found item.
    const auto learnedItems = itemsOf (w.knob.parameterMenu);
    const auto* remove = findItem (learnedItems, "MIDI Learn/Remove CC(74)");
    ASSERT_NE (remove, nullptr);
    EXPECT_EQ (juce::String ("Remove CC(74)").length(), 13);
    // The same ID that the knob's result table below maps to removeMidiLearned.
    EXPECT_EQ (remove->itemId, 7);

    // "Learning..." is the one disabled item; no item is ticked.
    w.box.learnState = WidgetLock::LearnState::learning;
    w.box.buildParameterMenu();

    // Separators pass too, since BuiltItem defaults to enabled and not ticked. That the learning
    // item exists at all was shown by the table above.
    for (const auto& item : itemsOf (w.box.parameterMenu))
    {
        EXPECT_EQ (item.enabled, item.path != "MIDI Learn/Learning...") << item.path;
        EXPECT_FALSE (item.ticked) << item.path;
    }
}

TEST_F (WidgetLockTest, LockShowsTheOpenPadlockAndUnlockTheClosedOneInTheLabelColour)
{
    Widgets w;
    const auto colour = juce::Colour (0xff202020);
    // The colour must be opaque, because printOf counts only pixels with alpha 255, and it must be
    // set before the icons are made.
    w.button.setColour (juce::Label::textColourId, colour);

    const auto closed = WidgetLock::makePadlockIcon (w.button, true);
    const auto open = WidgetLock::makePadlockIcon (w.button, false);
    ASSERT_NE (closed, nullptr);
    ASSERT_NE (open, nullptr);
    const auto closedPrint = printOf (*closed, colour), openPrint = printOf (*open, colour);
    // The icons are told apart by their opaque pixel count alone, so equal counts would make the
    // comparison in the loop meaningless.
    ASSERT_NE (closedPrint.opaquePixels, openPrint.opaquePixels);

    // The icon pictures the present state while the text names the action: an unlocked button
    // offers "Lock" with the open padlock. The bare paths hold only while midiLearnable is false;
    // otherwise they would start with "Parameter Lock/".
    for (bool locked : { false, true })
    {
        w.button.locked = locked;
        w.button.buildParameterMenu();
        const auto items = itemsOf (w.button.parameterMenu);
        const auto* item = findItem (items, locked ? "Unlock" : "Lock");
        ASSERT_NE (item, nullptr);
        ASSERT_NE (item->icon, nullptr);
        EXPECT_EQ (item->itemId, locked ? 2 : 1);

        const auto print = printOf (*item->icon, colour);
        EXPECT_TRUE (print.allOfColour);
        EXPECT_EQ (print.opaquePixels, (locked ? closedPrint : openPrint).opaquePixels);
        EXPECT_EQ (findItem (items, "Lock All")->icon, nullptr);
    }
}

TEST_F (WidgetLockTest, AChosenItemChangesTheFlagsAndSendsItsMessage)
{
    using Learn = WidgetLock::LearnState;
    const Flags unlocked { false, false, false, Learn::idle, false };
    // A parameter lock brings the random lock and the badge with it.
    const Flags lockedFlags { true, true, true, Learn::idle, false };

    // learnBefore is the state set before the item is chosen; rows that leave it out start idle.
    struct Row { int itemId; const char* message; Flags flags; Learn learnBefore = Learn::idle; };

    // Cancelling goes from learning back to idle, and removing goes from assigned to idle and also
    // raises learnRemoved. An unknown ID such as 99 must change nothing and send nothing.
    const Row knobAndButtonRows[] = {
        { 1, Messages::lockParameterUpdate, lockedFlags },
        { 2, Messages::lockParameterUpdate, unlocked },
        { 3, Messages::lockParameterAll,    unlocked },   // the window locks them all, not the sender
        { 4, Messages::unlockParameterAll,  unlocked },
        { 5, Messages::midiLearning,        { false, false, false, Learn::learning, false } },
        { 6, Messages::midiLearnCancel,     unlocked, Learn::learning },
        { 7, Messages::removeMidiLearned,   { false, false, false, Learn::idle, true }, Learn::assigned },
        { 99, "",                           unlocked },
    };

    // Four random lock items come first, so a knob ID n is n + 4 here: remove is 7 there and 11
    // here. Item 1 sets randomLocked alone, without the badge. 0 is what JUCE reports for a menu
    // closed without a choice.
    const Row boxRows[] = {
        { 1, Messages::lockRandomUpdate,    { false, true, false, Learn::idle, false } },
        { 2, Messages::lockRandomUpdate,    unlocked },
        { 3, Messages::lockRandomAll,       unlocked },
        { 4, Messages::unlockRandomAll,     unlocked },
        { 5, Messages::lockParameterUpdate, lockedFlags },
        { 6, Messages::lockParameterUpdate, unlocked },
        { 7, Messages::lockParameterAll,    unlocked },
        { 8, Messages::unlockParameterAll,  unlocked },
        { 9, Messages::midiLearning,        { false, false, false, Learn::learning, false } },
        { 10, Messages::midiLearnCancel,    unlocked, Learn::learning },
        { 11, Messages::removeMidiLearned,  { false, false, false, Learn::idle, true }, Learn::assigned },
        { 0, "",                            unlocked },
        { 12, "",                           unlocked },
    };

    // The button has no random lock: its lock leaves randomLocked alone.
    const auto check = [this] (auto& widget, ActionRecorder& actions, Row row, const char* kind)
    {
        // row is a copy, so the change does not reach the table. For item 1 the button is then
        // expected to be locked with its badge shown and randomLocked false.
        if (juce::String (kind) == "button")
            row.flags.randomLocked = false;

        SCOPED_TRACE (juce::String (kind) + " item " + juce::String (row.itemId));
        widget.setLocked (false);
        widget.randomLocked = false;
        widget.learnState = row.learnBefore;
        widget.learnRemoved = false;
        // Anything the reset posted must arrive before the list is cleared, or it would be counted
        // as the chosen item's message.
        runMessageLoop (5);
        actions.messages.clear();

        widget.handleParameterMenuResult (row.itemId);
        // A failed ASSERT returns from the lambda only, so the remaining rows still run.
        ASSERT_TRUE (deliverPostedMessages());   // the messages are asynchronous

        // Joining checks the count as well: no message gives an empty string, and a second one
        // would add a "|" and fail.
        EXPECT_EQ (actions.messages.joinIntoString ("|"), row.message);
        EXPECT_EQ (flagsOf (widget), row.flags);
    };

    // New widgets for each row keep one row's result from leaking into the next.
    for (const auto& row : knobAndButtonRows)
    {
        Widgets w;
        check (w.knob, w.knobActions, row, "knob");
        check (w.button, w.buttonActions, row, "button");
    }

    for (const auto& row : boxRows)
    {
        Widgets w;
        w.box.setLocked (false);
        check (w.box, w.boxActions, row, "box");
    }
}
