// The harness itself: what the widget tests rely on must hold without a display.

#include "support/UiTestFixture.h"

using testing_support::UiTest;

namespace
{
    // Checks the harness by letting components write down what reaches them and comparing the
    // result with fixed text. Recorder's mouse callbacks add entries to its log through
    // describe(), so one joined string shows order, position, click count and buttons together.
    // Its plain fill gives the render test a known colour. The later tests open a popup menu
    // inside a parent component and run the message loop, where results arrive through callbacks
    // that write to the test's locals.
    struct Recorder : juce::Component
    {
        void mouseDown (const juce::MouseEvent& e) override         { log.add ("down " + describe (e)); }
        void mouseDrag (const juce::MouseEvent& e) override         { log.add ("drag " + describe (e)); }
        void mouseUp (const juce::MouseEvent& e) override           { log.add ("up " + describe (e)); }
        void mouseDoubleClick (const juce::MouseEvent& e) override  { log.add ("double " + describe (e)); }
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
        {
            log.add ("wheel " + describe (e) + " " + juce::String (w.deltaY));
        }

        static juce::String describe (const juce::MouseEvent& e)
        {
            juce::String s;
            s << e.position.x << "," << e.position.y << " clicks " << e.getNumberOfClicks();
            // The names are added in this fixed order, so an event with shift and the right button
            // reads "right shift" however its flags were combined.
            if (e.mods.isRightButtonDown())  s << " right";
            if (e.mods.isLeftButtonDown())   s << " left";
            if (e.mods.isMiddleButtonDown()) s << " middle";
            if (e.mods.isShiftDown())        s << " shift";
            return s;
        }

        void paint (juce::Graphics& g) override  { g.fillAll (colour); }

        juce::StringArray log;
        juce::Colour colour { juce::Colours::red };
    };
}

class UiHarness : public UiTest {};

TEST_F (UiHarness, DeliversEventsToTheChildUnderThePointInItsOwnCoordinates)
{
    Recorder parent, child;
    parent.setBounds (0, 0, 100, 100);
    child.setBounds (50, 40, 20, 20);
    parent.addAndMakeVisible (child);

    const juce::ModifierKeys rightShift (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier);
    // The child starts at (50, 40), so the parent's (55, 45) must arrive as (5, 5). The parent's
    // own log stays free of the press.
    click (parent, { 55.0f, 45.0f }, rightShift);
    // The point lies outside the child, so the parent gets the wheel event itself, with a click
    // count of 0.
    wheel (parent, { 10.0f, 10.0f }, 0.25f, middleButton);

    EXPECT_EQ (child.log.joinIntoString ("|"), "down 5,5 clicks 1 right shift|up 5,5 clicks 1 right shift");
    EXPECT_EQ (parent.log.joinIntoString ("|"), "wheel 10,10 clicks 0 middle 0.25");
}

TEST_F (UiHarness, ADragStaysWithThePressedComponentAndADoubleClickComesAsJuceSendsIt)
{
    Recorder parent, child;
    parent.setBounds (0, 0, 100, 100);
    child.setBounds (0, 0, 20, 20);
    parent.addAndMakeVisible (child);

    // Two steps over 50 pixels put the drags at x 35 and 60. The child is only 20 wide, so both
    // lie outside it and still belong to it, in its coordinates.
    drag (parent, { 10.0f, 10.0f }, { 60.0f, 10.0f }, 2);
    EXPECT_EQ (child.log.joinIntoString ("|"),
               "down 10,10 clicks 1 left|drag 35,10 clicks 1 left|drag 60,10 clicks 1 left|up 60,10 clicks 1 left");
    EXPECT_TRUE (parent.log.isEmpty());

    // The log is emptied so that the next comparison holds the double click alone.
    child.log.clear();
    doubleClick (child, { 1.0f, 2.0f });
    EXPECT_EQ (child.log.joinIntoString ("|"),
               "down 1,2 clicks 1 left|up 1,2 clicks 1 left|down 1,2 clicks 2 left|double 1,2 clicks 2 left|up 1,2 clicks 2 left");
}

TEST_F (UiHarness, RendersWithoutADisplayAtAnyScale)
{
    Recorder c;
    c.setBounds (0, 0, 30, 20);
    c.colour = juce::Colour (0xff336699);
    const auto image = render (c, 2.0f);
    EXPECT_EQ (image.getWidth(), 60);
    EXPECT_EQ (image.getHeight(), 40);
    // The last pixel of the 60 by 40 image: a fill that ignored the scale would not reach it.
    EXPECT_EQ (pixel (image, 59, 39), juce::Colour (0xff336699));
}

TEST_F (UiHarness, ReadsPicksAndClosesAMenuHungFromAParent)
{
    juce::Component parent, target;
    parent.setBounds (0, 0, 400, 300);
    target.setBounds (10, 10, 50, 20);
    parent.addAndMakeVisible (target);

    juce::PopupMenu sizes;
    sizes.addItem (21, "100%");
    sizes.addItem (22, "150%", true, true);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Header");
    menu.addItem (1, "One");
    menu.addItem (2, "Two (off)", false);
    menu.addSeparator();
    menu.addItem (3, "Three");
    menu.addSubMenu ("Size", sizes);

    std::vector<int> results;
    // Each call opens the menu anew and adds one result when it closes, so results records the
    // three openings in order.
    const auto show = [&]
    {
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withParentComponent (&parent),
                            [&] (int r) { results.push_back (r); });
    };

    show();
    ASSERT_NE (openMenu(), nullptr);
    EXPECT_EQ (openMenu()->getParentComponent(), &parent);
    EXPECT_EQ (menuTexts().joinIntoString ("|"), "Header|One|Two (off)|---|Three|Size");
    // Headers and separators take an index too: 0 is the header, 2 the disabled item, 3 the
    // separator and 5 the submenu.
    const auto items = menuItems();
    EXPECT_TRUE (items[0].isSectionHeader);
    EXPECT_FALSE (items[2].isEnabled);
    EXPECT_TRUE (items[5].hasSubMenu);

    EXPECT_TRUE (chooseMenuItem ("Three"));
    show();
    // The path names the submenu first; the result is the inner item's own ID, 22.
    EXPECT_TRUE (chooseMenuItem ("Size/150%"));
    show();
    dismissMenus();
    EXPECT_EQ (openMenu(), nullptr);

    // Closing the menu without a choice reports 0, which is why no item here uses that ID.
    EXPECT_EQ (results, (std::vector<int> { 3, 22, 0 }));
}

TEST_F (UiHarness, TheMessageLoopRunsForTheGivenTime)
{
    bool called = false;
    juce::Timer::callAfterDelay (30, [&] { called = true; });
    // 5 ms is well short of the 30 ms delay, so the callback must still be waiting; the second
    // wait has a generous limit for slow machines.
    runMessageLoop (5);
    EXPECT_FALSE (called);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return called; }, 2000));
}
