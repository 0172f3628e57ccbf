// The choice box: arrow steps and their throttle, the poll's quiet periods, the
// wheel, pictures and the lock menu.

#include "WidgetTestSupport.h"
#include "ui/widgets/OstrelBox.h"
#include "ui/widgets/WidgetActionMessages.h"

using namespace widget_tests;
using ostrel::OstrelBox;

namespace
{
    // A fifth of this width is 30 pixels, so the arrow clicks at x = 10 and x = 140 fall well
    // inside the outer fifths, and the middle at x = 75 lies outside both.
    constexpr int boxWidth = 150, boxHeight = 30;

    struct BoxOnHost
    {
        // Item ids are the index plus 1, because a ComboBox keeps id 0 for "nothing selected". The
        // disabled list holds indices, hence the same plus 1 when items are switched off.
        explicit BoxOnHost (int items, bool arrows = true, std::initializer_list<int> disabled = {})
            : parameter (makeChoice (items))
        {
            host.addAndMakeVisible (box);

            for (int i = 0; i < items; ++i)
                box.addItemWithImage (parameter->getChoices()[i], i + 1, {});

            for (auto index : disabled)
                box.setItemEnabled (index + 1, false);

            box.attachParameter (parameter.get(), 50, 40, boxWidth, boxHeight);
            box.addListener (&changes);
            box.addActionListener (&actions);

            if (arrows)
                box.setArrows();

            letPressesThroughTheLabel (box);
        }

        // changes is declared after box and so is destroyed before it; the box must not be left
        // holding a listener that is already gone.
        ~BoxOnHost()  { box.removeListener (&changes); }

        /** The window's part: the parameter follows every reported selection. */
        struct Changes : juce::ComboBox::Listener
        {
            void comboBoxChanged (juce::ComboBox* b) override
            {
                // The cast holds because this listener is only ever added to an OstrelBox.
                auto& ob = static_cast<OstrelBox&> (*b);
                ob.getParameter()->setValueNotifyingHost (ob.getSelectedNormalisedValue());
                ++count;
            }
            int count = 0;
        };

        void clickLeftFifth (testing_support::UiTest& t)   { t.click (box, { 10.0f, 15.0f }); }
        void clickRightFifth (testing_support::UiTest& t)  { t.click (box, { (float) boxWidth - 10.0f, 15.0f }); }
        // Reads the parameter and not the box, so a test can tell a selection that has been
        // reported from one that so far only shows. Rounding absorbs the float error of the
        // normalised value.
        int chosenIndex() const  { return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())); }

        std::unique_ptr<ostrel::OstrelParameterChoice> parameter;
        WidgetHost host;
        OstrelBox box;
        Changes changes;
        ActionRecorder actions;
    };

}

class OstrelBoxTest : public testing_support::UiTest {};

TEST_F (OstrelBoxTest, ArrowClicksStepToTheNeighbouringEnabledItemWithWrapAround)
{
    struct Row { int items; std::vector<int> disabled; int start; bool rightSide; int expected; };
    const Row rows[] = {
        { 3, {},  0, false, 2 },   // the left fifth of the first wraps to the last
        { 3, {},  2, true,  0 },   // the right fifth of the last wraps to the first
        { 3, {},  1, true,  2 },
        { 4, { 1 }, 0, true, 2 },  // a disabled item is skipped
        { 4, { 3 }, 0, false, 2 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.items) + " items from " + juce::String (row.start));
        BoxOnHost b (row.items, true);

        for (auto index : row.disabled)
            b.box.setItemEnabled (index + 1, false);

        b.box.setSelectedItemIndex (row.start, juce::dontSendNotification);

        if (row.rightSide)
            b.clickRightFifth (*this);
        else
            b.clickLeftFifth (*this);

        EXPECT_EQ (b.box.getSelectedItemIndex(), row.expected);
        ASSERT_TRUE (deliverPostedMessages());
        EXPECT_EQ (b.chosenIndex(), row.expected);   // reached the window asynchronously
        EXPECT_EQ (openMenu(), nullptr);
    }
}

TEST_F (OstrelBoxTest, WithClickHalvesTheLeftHalfStepsBackAndTheRightForward)
{
    BoxOnHost b (3, false);
    b.box.arrowsOn = true;   // arrows without their fifths
    b.box.arrowZones = false;

    click (b.box, { boxWidth / 2.0f - 1.0f, 15.0f });
    EXPECT_EQ (b.box.getSelectedItemIndex(), 2);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! b.box.isTimerRunning (OstrelBox::throttleTimer); }));   // the next step selects at once
    click (b.box, { boxWidth / 2.0f, 15.0f });
    EXPECT_EQ (b.box.getSelectedItemIndex(), 0);
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (OstrelBoxTest, WithoutEnabledItemsTheArrowsSelectNothing)
{
    BoxOnHost b (3, true, { 0, 1, 2 });
    b.box.setSelectedItemIndex (1, juce::dontSendNotification);

    // With every item disabled the search for a neighbour has to end by itself and leave the
    // selection at 1, in either direction.
    b.box.selectNext();
    EXPECT_EQ (b.box.getSelectedItemIndex(), 1);
    b.box.selectPrevious();
    EXPECT_EQ (b.box.getSelectedItemIndex(), 1);

    // A box with no items and no parameter must survive the same calls; -1 is JUCE's index for no
    // selection.
    OstrelBox empty;
    empty.selectNext();
    empty.selectPrevious();
    EXPECT_EQ (empty.getSelectedItemIndex(), -1);
    // Long enough for a held-back step to be applied, so the count of 0 also rules out a late
    // selection.
    runMessageLoop (150);
    EXPECT_EQ (b.changes.count, 0);
}

TEST_F (OstrelBoxTest, FiveArrowClicksWithinTheThrottlePeriodMakeTwoSelections)
{
    BoxOnHost b (4);

    for (int i = 0; i < 5; ++i)
        b.clickRightFifth (*this);

    EXPECT_EQ (b.box.getTimerInterval (OstrelBox::quietTimer), OstrelBox::quietAfterStepMs);

    EXPECT_EQ (b.box.getSelectedItemIndex(), 1);   // the first click at once
    EXPECT_EQ (b.box.pendingIndex, 2);             // the others stepped from the still-selected 1

    EXPECT_TRUE (runMessageLoopUntil ([&] { return b.box.getSelectedItemIndex() == 2 && b.changes.count == 2; }));
    EXPECT_EQ (b.box.getSelectedItemIndex(), 2);   // applied when the throttle period ended
    EXPECT_EQ (b.chosenIndex(), 2);
    EXPECT_EQ (b.changes.count, 2);

    // The poll stays away for a second after the last click, then takes the parameter's word.
    b.parameter->setValueNotifyingHost (0.0f);
    b.box.syncFromParameter();
    EXPECT_EQ (b.box.getSelectedItemIndex(), 2);
    ASSERT_TRUE (runMessageLoopUntil ([&b] { return ! b.box.isInQuietPeriod(); }, 1000));
    b.box.syncFromParameter();
    EXPECT_EQ (b.box.getSelectedItemIndex(), 0);
}

TEST_F (OstrelBoxTest, ThePollLeavesTheBoxAloneWhileItsListIsOpenAndBrieflyAfter)
{
    BoxOnHost b (3);
    click (b.box, { boxWidth / 2.0f, 15.0f });   // the middle three fifths open the list
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    EXPECT_TRUE (b.box.isPopupActive());

    // A normalised 1.0 is index 2 of three items, so a poll that got through would visibly move
    // the box away from 0.
    b.parameter->setValueNotifyingHost (1.0f);
    b.box.syncFromParameter();
    EXPECT_EQ (b.box.getSelectedItemIndex(), 0);

    dismissMenus();
    ASSERT_FALSE (b.box.isPopupActive());
    // The list is closed, but the watch timer has not noticed yet. The sync has to be refused in
    // this gap too, or the poll could slip in before the quiet time starts.
    b.box.syncFromParameter();
    EXPECT_EQ (b.box.getSelectedItemIndex(), 0);

    // The watch sees the list closed and starts 50 ms of quiet.
    ASSERT_TRUE (runMessageLoopUntil ([&b] { return ! b.box.isTimerRunning (OstrelBox::popupWatchTimer); }, 500));
    EXPECT_TRUE (b.box.isTimerRunning (OstrelBox::quietTimer));
    b.box.syncFromParameter();
    EXPECT_EQ (b.box.getSelectedItemIndex(), 0);

    // With the quiet time over, the same call that was refused three times takes over the
    // parameter's index 2.
    ASSERT_TRUE (runMessageLoopUntil ([&b] { return ! b.box.isInQuietPeriod(); }, 500));
    b.box.syncFromParameter();
    EXPECT_EQ (b.box.getSelectedItemIndex(), 2);
}

TEST_F (OstrelBoxTest, EachWheelNotchMovesOneItemStopsAtTheEndsAndKeepsThePollAway)
{
    BoxOnHost b (5, false, { 2 });

    // A notch's deltaY differs by system (about 0.195 on Linux, 0.234 on Windows);
    // each moves one enabled item, the first one and the first after a turn too.
    struct Row { float deltaY; int expected; };
    const Row rows[] = {
        { -0.195f, 1 },
        { -0.234f, 3 },    // past the disabled item
        {  0.195f, 1 },    // turned: one back at once
        { -0.195f, 3 },
        { -1.0f,   4 },    // a large notch is still one
        { -0.195f, 4 },    // no wrap at the end
    };

    for (const auto& row : rows)
    {
        wheel (b.box, { 75.0f, 15.0f }, row.deltaY);
        EXPECT_EQ (b.box.getSelectedItemIndex(), row.expected) << row.deltaY;
    }

    // The step is on its way to the parameter: the next poll must not undo it.
    EXPECT_EQ (b.chosenIndex(), 0);
    b.box.syncFromParameter();
    EXPECT_EQ (b.box.getSelectedItemIndex(), 4);
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (b.chosenIndex(), 4);
}

TEST_F (OstrelBoxTest, SmoothScrollingMovesOneItemPerFifthOfADeltaAndATurnDropsTheCarry)
{
    BoxOnHost b (5, false);

    const auto scroll = [&] (float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        details.isSmooth = true;
        wheel (b.box, { 75.0f, 15.0f }, details);
        return b.box.getSelectedItemIndex();
    };

    EXPECT_EQ (scroll (-0.1f), 0);
    EXPECT_EQ (scroll (-0.11f), 1);     // together past a fifth
    EXPECT_EQ (scroll (-0.15f), 1);     // 0.16 of a fifth's carry: not yet
    EXPECT_EQ (scroll (0.15f), 1);      // turned: the carry down is dropped, not paid back
    EXPECT_EQ (scroll (0.06f), 0);      // 0.21 up
    EXPECT_EQ (scroll (-0.61f), 3);     // three at once
    EXPECT_EQ (scroll (-2.0f), 4);      // and no further than the last
    EXPECT_EQ (scroll (0.0f), 4);
}

TEST_F (OstrelBoxTest, ThePictureViewFollowsArrowsWheelAndPoll)
{
    auto parameter = makeChoice (3);
    WidgetHost host;
    OstrelBox box;
    host.addAndMakeVisible (box);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };

    for (int i = 0; i < 3; ++i)
        box.addItemWithImage (parameter->getChoices()[i], i + 1, makePicture (colours[i], boxWidth, boxHeight));

    box.attachParameter (parameter.get(), 0, 0, boxWidth, boxHeight);
    box.setArrows();
    letPressesThroughTheLabel (box);
    const auto centreColour = [&] { return pixel (render (box), boxWidth / 2, boxHeight / 2); };
    EXPECT_EQ (centreColour(), colours[0]);

    click (box, { (float) boxWidth - 5.0f, 15.0f });
    EXPECT_EQ (centreColour(), colours[1]);
    ASSERT_TRUE (runMessageLoopUntil ([&box] { return ! box.isTimerRunning (OstrelBox::throttleTimer); }));
    wheel (box, { 75.0f, 15.0f }, -0.25f);
    EXPECT_EQ (centreColour(), colours[2]);

    ASSERT_TRUE (runMessageLoopUntil ([&box] { return ! box.isInQuietPeriod(); }, 1500));
    parameter->setValueNotifyingHost (0.0f);
    box.syncFromParameter();
    EXPECT_EQ (centreColour(), colours[0]);
}

TEST_F (OstrelBoxTest, APressOpensTheListOrTheMenuAndTheBoxNeverSwaps)
{
    struct Row { const char* name; juce::ModifierKeys mods; bool lockable; bool expectMenu; bool expectList; };
    const Row rows[] = {
        { "left",                 left,   true,  false, true },
        { "middle",               middle, true,  false, true },
        { "right",                right,  true,  true,  false },
        { "ctrl+left",            juce::ModifierKeys (left.getRawFlags() | juce::ModifierKeys::ctrlModifier), true, true, false },
        { "right, not lockable",  right,  false, false, false },
        { "ctrl, not lockable",   juce::ModifierKeys (left.getRawFlags() | juce::ModifierKeys::ctrlModifier), false, false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        BoxOnHost b (3, false);
        b.box.lockable = row.lockable;

        click (b.box, { 75.0f, 15.0f }, row.mods);
        const bool menuOpened = openMenu() != nullptr;   // the lock menu's window is made at once
        ASSERT_TRUE (deliverPostedMessages());

        EXPECT_EQ (b.box.isPopupActive(), row.expectList);   // the list opens asynchronously
        EXPECT_EQ (menuOpened, row.expectMenu);

        if (row.expectMenu && openMenu() != nullptr)
            EXPECT_EQ (menuTexts().joinIntoString ("|"), "Lock|---|Lock All|Unlock All");

        dismissMenus();
    }
}

TEST_F (OstrelBoxTest, LockingFromTheMenuShowsTheBadgeInsideTheBox)
{
    BoxOnHost b (3, false);
    click (b.box, { 75.0f, 15.0f }, right);
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    EXPECT_TRUE (chooseMenuItem ("Lock"));
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_TRUE (b.box.locked);
    EXPECT_TRUE (b.box.randomLocked);
    EXPECT_EQ (b.box.lockBadge.getParentComponent(), &b.box);
    EXPECT_EQ (b.box.lockBadge.getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
    EXPECT_TRUE (b.box.lockBadge.isVisible());
    EXPECT_EQ (b.actions.messages.joinIntoString ("|"), ostrel::WidgetActionMessages::lockParameterUpdate);

    b.box.setVisible (false);
    EXPECT_FALSE (b.box.lockBadge.isVisible());
}
