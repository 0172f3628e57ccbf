/*
 * Exercises the LFO box through mouse events sent to its parent and checks phase, shape, lock
 * state, messages and the drawn curve. A left drag moves the phase, a left click without movement
 * opens the shape menu, the wheel steps the shape and a right click opens the lock menu. Menus
 * open and messages arrive through the message loop, so the tests run it before they look. The
 * preview samples and the waveform path are also tested directly, without the mouse.
 */
#include "support/UiTestFixture.h"
#include "PanelTestSupport.h"

#include "ui/look/OstrelLookAndFeel.h"
#include "ui/panels/LFOBoxComponent.h"
#include "support/WineSkip.h"

using namespace panel_tests;
using testing_support::UiTest;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// JUCE merges change messages that are still pending, so changes tells whether the box reported,
// not how often. The tests set it to 0 and ask for at least 1.
struct Counter : juce::ChangeListener, juce::ActionListener
{
    int changes = 0;
    juce::StringArray actions;
    void changeListenerCallback (juce::ChangeBroadcaster*) override  { ++changes; }
    void actionListenerCallback (const juce::String& m) override   { actions.add (m); }
};

struct GestureLog : juce::AudioProcessorParameter::Listener
{
    juce::StringArray events;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override  { events.add (starting ? "begin" : "end"); }
};

class LFOBoxTest : public UiTest
{
protected:
    LFOBoxTest()
    {
        parent.setLookAndFeel (&look);
        parent.setSize (400, 200);
        parent.addAndMakeVisible (box);
        // The box's centre is at its own (60, 30), where the mouse tests press; at() adds the (20,
        // 20) offset.
        box.setBounds (20, 20, 120, 60);
        box.addChangeListener (&counter);
        box.addActionListener (&counter);
    }

    ~LFOBoxTest() override
    {
        dismissMenus();
        parent.setLookAndFeel (nullptr);
    }

    /** A point in the parent at the box's (x, y). */
    juce::Point<float> at (float x, float y) const  { return box.getPosition().toFloat() + juce::Point<float> (x, y); }

    void dragBy (float dx)  { drag (parent, at (60, 30), at (60 + dx, 30)); }

    ostrel::OstrelLookAndFeel look;   // hangs the box's menus from its parent
    juce::Component parent;
    LFOBoxComponent box;
    Counter counter;
};
} // namespace

TEST_F (LFOBoxTest, DraggingSidewaysSetsThePhaseAHundredPixelsACycle)
{
    struct Case { float startDx; float dx; bool clamp; float phase; };
    // The phase is 2 pi * dx / 100 on top of the phase at the press, and the result lies from 0 up
    // to but not including 2 pi. Without the clamp, 130 pixels give 2.6 pi, wrapped to 0.6 pi, and
    // -25 give -0.5 pi, wrapped to 1.5 pi. With it, 180 pixels stop at 2 pi, the same point of the
    // cycle as 0.
    const Case cases[] = {
        { 0,  25,  true,  pi * 0.5f },
        { 0,  50,  true,  pi },
        { 0,  -25, true,  0.0f },           // clamped at 0
        { 0,  99,  true,  pi * 1.98f },
        { 0,  100, true,  0.0f },           // the clamped 2 pi shows as 0
        { 0,  180, true,  0.0f },
        { 25, 25,  true,  pi },             // from the phase the press found
        { 0,  -25, false, pi * 1.5f },      // unclamped, wrapped into the cycle
        { 0,  130, false, pi * 0.6f },
    };

    for (const auto& c : cases)
    {
        // Each case needs a box at phase 0, since drags add up. The new one is added last and lies
        // in front of the fixture's box at the same place, so it gets the mouse.
        LFOBoxComponent fresh;
        parent.addAndMakeVisible (fresh);
        fresh.setBounds (box.getBounds());
        fresh.clampPhase = c.clamp;

        // A drag of 0 pixels would be a click, and a click opens the shape menu.
        if (c.startDx != 0)
        {
            drag (parent, at (60, 30), at (60 + c.startDx, 30));
        }
        drag (parent, at (60, 30), at (60 + c.dx, 30));

        EXPECT_NEAR (fresh.getPhase(), c.phase, 1.0e-5f) << "start " << c.startDx << ", drag " << c.dx;
        EXPECT_TRUE (fresh.getPhase() >= 0.0f && fresh.getPhase() < twoPi);
        EXPECT_TRUE (fresh.hasRecentChange());
        parent.removeChildComponent (&fresh);
    }
}

TEST_F (LFOBoxTest, ADragTellsThePhaseParameterInsideOneGesture)
{
    juce::AudioParameterFloat parameter ({ "phase", 1 }, "Phase", 0.0f, 1.0f, 0.0f);
    GestureLog log;
    parameter.addListener (&log);
    box.setPhaseParameter (&parameter);

    dragBy (25);

    // The parameter holds the fraction of a cycle, not radians: 25 / 100 = 0.25.
    EXPECT_NEAR (parameter.get(), 0.25f, 1.0e-5f);
    EXPECT_EQ (log.events.joinIntoString (" "), "begin end");
    dismissMenus();
    parameter.removeListener (&log);
}

TEST_F (LFOBoxTest, NothingDragsWhenDraggingIsOffOrTheButtonIsNotTheLeft)
{
    box.draggable = false;
    dragBy (40);
    EXPECT_EQ (box.getPhase(), 0.0f);

    box.draggable = true;
    box.lockable = false;       // the right press opens nothing, and drags nothing
    drag (parent, at (60, 30), at (90, 30), 8, UiTest::rightButton);
    EXPECT_EQ (box.getPhase(), 0.0f);
    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (LFOBoxTest, TheWheelStepsThroughTheShapesAndStopsAtTheEnds)
{
    struct Case { int from; float delta; int to; };
    // A negative delta goes to the next shape and a positive one to the previous. Its size does
    // not matter: -0.1 moves one step just as -1.0 does. 0 and 9 are the ends, and the steps do
    // not wrap there.
    const Case cases[] = {
        { 0, -1.0f, 1 },
        { 4, -0.1f, 5 },
        { 5, 0.1f,  4 },
        { 9, -1.0f, 9 },
        { 0, 1.0f,  0 },
    };

    for (const auto& c : cases)
    {
        box.setShape (c.from);
        // Delivers what setShape may have posted before the counter is cleared, so that the
        // message counted below comes from the wheel.
        ASSERT_TRUE (deliverPostedMessages());
        counter.changes = 0;

        wheel (parent, at (60, 30), c.delta);
        ASSERT_TRUE (deliverPostedMessages());

        EXPECT_EQ (box.getShape(), c.to) << c.from << " " << c.delta;
        EXPECT_GE (counter.changes, 1) << "a change message even at the ends";
        EXPECT_TRUE (box.hasRecentChange());
    }
}

TEST_F (LFOBoxTest, AClickWithoutMovementOpensTheShapeMenuOnRelease)
{
    QUENDAL_SKIP_UNDER_WINE ("Wine's null graphics driver has no DXGI, which JUCE's vertical-blank dispatcher needs");

    box.setShape (2);
    mouseDown (parent, at (60, 30));
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (openMenu(), nullptr) << "not on the press";

    mouseUp (parent, at (60, 30));
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));

    EXPECT_EQ (menuTexts().joinIntoString ("|"),
               "Sine|Triangle|Square|---|Saw Up|Saw Down|---|Sine Up|Sine Down|---|Exp Up|Exp Down|---|S&H");

    for (const auto& item : menuItems())
        if (! item.isSeparator)
            EXPECT_EQ (item.isTicked, item.text == "Saw Up") << item.text;

    // A menu position is not a shape number: Square is the third item but shape 4.
    struct Case { const char* item; int shape; };
    for (const auto& c : { Case { "Square", 4 }, Case { "Exp Down", 8 }, Case { "S&H", 9 }, Case { "Sine", 0 } })
    {
        // The first round uses the menu opened above; choosing closes it, so later rounds click
        // again.
        if (openMenu() == nullptr)
        {
            click (parent, at (60, 30));
            ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
        }

        counter.changes = 0;
        ASSERT_TRUE (chooseMenuItem (c.item));
        ASSERT_TRUE (deliverPostedMessages());
        EXPECT_EQ (box.getShape(), c.shape) << c.item;
        EXPECT_GE (counter.changes, 1) << c.item;
    }

    // The current shape again: nothing changes, but the message still goes out.
    click (parent, at (60, 30));
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    counter.changes = 0;
    ASSERT_TRUE (chooseMenuItem ("Sine"));
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (box.getShape(), 0);
    EXPECT_GE (counter.changes, 1);
}

TEST_F (LFOBoxTest, ADragOpensNoMenu)
{
    dragBy (30);
    // Without running the messages first, a menu still waiting to open would be missed by the
    // check.
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (LFOBoxTest, TheLockMenuLocksAndReportsToTheWindow)
{
    QUENDAL_SKIP_UNDER_WINE ("Wine's null graphics driver has no DXGI, which JUCE's vertical-blank dispatcher needs");

    struct Case { const char* item; bool lockedAfter; const char* message; };
    // The rows depend on their order: Unlock is offered only while the box is locked, which the
    // first row brings about. The two All items leave this box's own flag alone and only send a
    // message.
    const Case cases[] = {
        { "Parameter Lock/Lock",       true,  "LockParameterUpdate" },
        { "Parameter Lock/Unlock",     false, "LockParameterUpdate" },
        { "Parameter Lock/Lock All",   false, "LockParameterAll" },
        { "Parameter Lock/Unlock All", false, "unLockParameterAll" },
    };

    for (const auto& c : cases)
    {
        counter.actions.clear();
        click (parent, at (60, 30), UiTest::rightButton);
        ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; })) << c.item;
        EXPECT_EQ (menuTexts().joinIntoString ("|"), "Parameter Lock");

        ASSERT_TRUE (chooseMenuItem (c.item));
        ASSERT_TRUE (deliverPostedMessages());

        EXPECT_EQ (box.locked, c.lockedAfter) << c.item;
        EXPECT_EQ (box.lockBadge.isVisible(), c.lockedAfter) << c.item;
        EXPECT_EQ (counter.actions.joinIntoString ("|"), c.message) << c.item;
        EXPECT_EQ (box.getShape(), 0) << "a right click opens no shape menu";
    }

    EXPECT_EQ (box.lockBadge.getBounds(), juce::Rectangle<int> (8, 5, 13, 13));
}

TEST_F (LFOBoxTest, TheLockMenuOffersTheOtherStateWithItsPadlock)
{
    box.buildParameterMenu();
    juce::PopupMenu::MenuItemIterator top (box.getParameterMenu());
    ASSERT_TRUE (top.next());
    ASSERT_NE (top.getItem().subMenu, nullptr);

    juce::PopupMenu::MenuItemIterator items (*top.getItem().subMenu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Lock");
    EXPECT_EQ (items.getItem().itemID, 5);
    EXPECT_NE (items.getItem().image, nullptr) << "the open padlock";

    // Locks the box, which turns the first item from Lock (5) into Unlock (6), while the two All
    // items keep 7 and 8.
    box.handleParameterMenuResult (LFOBoxComponent::lockItem);
    box.buildParameterMenu();
    juce::PopupMenu::MenuItemIterator top2 (box.getParameterMenu());
    ASSERT_TRUE (top2.next());
    juce::PopupMenu::MenuItemIterator items2 (*top2.getItem().subMenu);
    ASSERT_TRUE (items2.next());
    EXPECT_EQ (items2.getItem().text, "Unlock");
    EXPECT_EQ (items2.getItem().itemID, 6);
    EXPECT_NE (items2.getItem().image, nullptr) << "the closed padlock";

    juce::StringArray rest;
    while (items2.next())
        rest.add (items2.getItem().isSeparator ? "---" : items2.getItem().text + " " + juce::String (items2.getItem().itemID));
    EXPECT_EQ (rest.joinIntoString ("|"), "---|Lock All 7|Unlock All 8");

    box.lockable = false;
    box.buildParameterMenu();
    EXPECT_EQ (box.getParameterMenu().getNumItems(), 0);
    // The box is still locked from above, so an unlock that got through would show as a changed
    // flag.
    box.handleParameterMenuResult (LFOBoxComponent::unlockItem);
    EXPECT_TRUE (box.locked) << "a box that cannot be locked keeps its flag";
}

TEST_F (LFOBoxTest, PreviewsOneCycleAndTheStepsOfSampleAndHold)
{
    box.updatePreview();   // the construction's preview rode the rate's glide up to 20 Hz
    auto sine = box.getPreview();
    ASSERT_EQ (sine.size(), 2205u);
    EXPECT_NEAR (sine[0], 0.0f, 1.0e-4f);
    // A quarter of 2205 is 551.25 and three quarters are 1653.75, so the peak and the trough are
    // read at 551 and 1654.
    EXPECT_NEAR (sine[551], 1.0f, 1.0e-3f);
    EXPECT_NEAR (sine[1654], -1.0f, 1.0e-3f);

    // Sample and hold shows three steps of 2205 / 3 = 735 samples, so the value changes at 735 and
    // 1470. The depth does not scale them: 0 gives the same values as 1.
    for (float depth : { 1.0f, 0.3f, 0.0f })
    {
        box.setShape (LFOBoxComponent::sampleAndHoldShape);
        box.setDepth (depth);
        box.updatePreview();
        const auto steps = box.getPreview();
        EXPECT_EQ (steps[0], 0.75f) << depth;
        EXPECT_EQ (steps[734], 0.75f);
        EXPECT_EQ (steps[735], -0.5f);
        EXPECT_EQ (steps[1469], -0.5f);
        EXPECT_EQ (steps[1470], 0.29f);
        EXPECT_EQ (steps[2204], 0.29f);
    }
}

// The preview has 2205 samples; a box wider than about 2220 pixels asks for the
// sample after the last one at its final steps.
TEST (LFOBoxWaveform, NeverReadsPastThePreviewAtAnyWidth)
{
    constexpr int n = LFOBoxComponent::previewLength;
    // A constant 0.5 puts the curve at half the amplitude. For h = 60 the amplitude is (60 - 16) /
    // 2 = 22, so the curve lies at y = 19 and the centre line at 30.
    std::vector<float> samples (n + 1, 0.5f);
    samples[n] = std::numeric_limits<float>::quiet_NaN();   // what lies beyond: even a read weighted 0 shows

    // With 8 pixels of margin on each side, widths up to 16 leave no room for the curve. At 2221
    // there are 2205 pixels, one for each sample, and above that the pixels outnumber the samples.
    for (int w : { 0, 15, 16, 17, 100, 2220, 2221, 2222, 3000, 4427, 8000 })
    {
        const int h = 60;
        const auto path = LFOBoxComponent::makeWaveformPath (samples.data(), n, w, h);
        const float amplitude = (float) juce::jmax (0, h - 16) / 2.0f;
        const float top = 8.0f + amplitude * 0.5f, centre = 8.0f + amplitude;
        const float right = 8.0f + (float) juce::jmax (0, w - 16);

        // Every point, not the bounds: a NaN would slip through min and max.
        int points = 0, outside = 0;
        for (juce::Path::Iterator it (path); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::closePath)
                continue;

            ++points;
            // Comparisons with NaN are false, so a NaN point counts as outside.
            const bool inside = it.x1 >= 7.99f && it.x1 <= right + 0.01f && it.y1 >= top - 0.01f && it.y1 <= centre + 0.01f;
            outside += inside ? 0 : 1;
        }

        EXPECT_EQ (outside, 0) << "width " << w;
        // For w = 100 that is 84 + 3 = 87; at 16 or less one curve point remains, which makes 4.
        EXPECT_EQ (points, juce::jmax (1, w - 16) + 3) << "width " << w;   // the start, a point per pixel, the foot
    }
}

TEST_F (LFOBoxTest, RendersTheCurveAtSeveralWidths)
{
    box.updatePreview();

    struct Case { int w, h; };
    for (const auto& c : { Case { 40, 24 }, Case { 120, 60 }, Case { 300, 90 }, Case { 2400, 80 } })
    {
        box.setBounds (0, 0, c.w, c.h);
        const auto image = render (box);
        UiTest::writePng (image, pictureFile ("lfo-box-" + juce::String (c.w)));

        // A sine from phase 0: filled above the centre line in the first half, below in the second.
        const int y0 = juce::jmax (0, c.h - 16) / 2 + 8;
        // At 120 by 60 the centre line is at 30 and the amplitude is 22, with the quarters at x =
        // 34 and 86. The points read are halfway to the peaks: (34, 19) and (86, 41) are filled,
        // (34, 41) is background.
        const int amplitude = juce::jmax (0, c.h - 16) / 2;
        const int quarter = 8 + juce::jmax (0, c.w - 16) / 4;
        const int threeQuarters = 8 + 3 * juce::jmax (0, c.w - 16) / 4;
        EXPECT_TRUE (near (pixel (image, quarter, y0 - amplitude / 2), box.fillColour, 10)) << c.w;
        EXPECT_TRUE (near (pixel (image, threeQuarters, y0 + amplitude / 2), box.fillColour, 10)) << c.w;
        EXPECT_TRUE (near (pixel (image, quarter, y0 + amplitude / 2), box.backgroundColour, 10)) << c.w;
        EXPECT_EQ (pixel (image, 1, 1).getAlpha(), 0) << "the box's corner stays clear";
    }
}
