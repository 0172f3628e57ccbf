#pragma once

// The harness of every UI test: the message loop run for a given time, synthesised
// mouse events, snapshots without a display and the popup menu that is open.
//
// Mouse events are delivered as a real mouse would deliver them inside one component:
// to the deepest child under the point that takes clicks (the component itself when
// none does), in that child's own coordinates. They reach the component's own mouse
// handlers; listeners added with addMouseListener are not called. The event carries
// the given modifiers (ostrel::input::modifiersOf reads them); code that reads the
// keys outside an event is pressed with ostrel::input::ScopedModifiers.
//
// Popup menus: JUCE shows them asynchronously as modal components. A menu with a
// parent component (the look-and-feel hangs every widget's menu from the widget's
// parent) opens headless; the fixture reads the items of the newest open menu,
// picks one by its text (through the menu's own keyboard handling) and closes menus.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{

/** One item of an open popup menu, as the menu shows it. */
struct MenuItemInfo
{
    juce::String text;
    int itemId = 0;
    bool isSeparator = false;
    bool isSectionHeader = false;
    bool isEnabled = true;
    bool isTicked = false;
    bool hasSubMenu = false;
    bool isHighlighted = false;
    juce::Rectangle<int> bounds;   // within the menu window
};

class UiTest : public ::testing::Test
{
public:
    /** Without a display JUCE knows no screen, and a popup menu measures itself against
        one; a stand-in screen is put in then (JUCE keeps a real one when there is one). */
    UiTest();

    static const juce::ModifierKeys leftButton;
    static const juce::ModifierKeys rightButton;
    static const juce::ModifierKeys middleButton;

    /** Runs JUCE's message loop on this thread for the given time. */
    static void runMessageLoop (int milliseconds);

    /** Runs the loop until the condition holds or the time is up; returns the condition. */
    static bool runMessageLoopUntil (std::function<bool()> condition, int timeoutMilliseconds = 10000);

    /** Runs the loop until every message posted before the call has been delivered
        (the loop delivers in order: a marker posted now runs after them); false when
        the marker hasn't run within the time. Timers are not messages: wait for what
        a timer does with runMessageLoopUntil(). */
    static bool deliverPostedMessages (int timeoutMilliseconds = 5000);

    /** A snapshot of the whole component, painted without a display. */
    static juce::Image render (juce::Component&, float scale = 1.0f);

    static juce::Colour pixel (const juce::Image&, int x, int y);

    /** Writes a snapshot to a PNG, for looking at what a test drew. */
    static bool writePng (const juce::Image&, const juce::File&);

    //==============================================================================
    void mouseEnter (juce::Component&, juce::Point<float>);
    void mouseMove (juce::Component&, juce::Point<float>);
    void mouseExit (juce::Component&, juce::Point<float>);
    void mouseDown (juce::Component&, juce::Point<float>, juce::ModifierKeys mods = leftButton);
    void mouseUp (juce::Component&, juce::Point<float>, juce::ModifierKeys mods = leftButton);
    /** Down and up at one point (one click). */
    void click (juce::Component&, juce::Point<float>, juce::ModifierKeys mods = leftButton);
    /** Two clicks and the double-click between them, as JUCE delivers them. */
    void doubleClick (juce::Component&, juce::Point<float>, juce::ModifierKeys mods = leftButton);
    /** Down at from, steps drag events along the line, up at to. */
    void drag (juce::Component&, juce::Point<float> from, juce::Point<float> to, int steps = 8,
               juce::ModifierKeys mods = leftButton);
    /** One wheel notch; deltaY positive turns away from the user (up). */
    void wheel (juce::Component&, juce::Point<float>, float deltaY,
                juce::ModifierKeys mods = juce::ModifierKeys());
    /** A wheel event as given (smooth trackpad scrolling, sideways). */
    void wheel (juce::Component&, juce::Point<float>, const juce::MouseWheelDetails&,
                juce::ModifierKeys mods = juce::ModifierKeys());

    //==============================================================================
    /** The newest open popup menu window (a submenu when one is open), or nullptr. */
    static juce::Component* openMenu();

    /** The items of the newest open menu, in order; empty when none is open. */
    static std::vector<MenuItemInfo> menuItems();

    /** The texts of the items of the newest open menu (separators as "---"). */
    static juce::StringArray menuTexts();

    /** Picks an item of the newest open menu by its text and lets the menu's callback run.
        A path "Size/150%" opens the submenu "Size" first. Fails the test when the item is
        missing or disabled; returns whether it was picked. */
    static bool chooseMenuItem (const juce::String& textOrPath);

    /** From the newest open menu, opens the submenus along a path ("Artwork/Brightness")
        with the menu's own keys, as a user does; returns the last one's items (empty,
        and a failure, when one is missing). */
    static std::vector<MenuItemInfo> openSubmenu (const juce::String& path);

    /** Closes every open menu (its callback gets 0) and lets the callbacks run. */
    static void dismissMenus();

protected:
    void TearDown() override;

private:
    juce::Component::SafePointer<juce::Component> pressed;
    juce::Point<float> pressPosition;      // in the pressed component's coordinates
    juce::Time pressTime;
};

/** For the few tests that need real top-level windows: they run under Xvfb with a
    window manager (ctest label "display", suites named "...OnScreen"). Without a
    screen such a test is skipped, or fails when QUENDAL_REQUIRE_DISPLAY is set (as the
    display step of scripts/test.sh sets it). */
class OnScreenUiTest : public UiTest
{
protected:
    void SetUp() override;
};

} // namespace testing_support
