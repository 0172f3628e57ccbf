// The image button: switch, push and momentary presses, the wheel, keys, sizes
// and its lock menu.

#include "WidgetTestSupport.h"
#include "ui/widgets/OstrelButton.h"
#include "ui/widgets/WidgetActionMessages.h"

using namespace widget_tests;
using ostrel::OstrelButton;

namespace
{
    // Two plain, clearly different colours, so that a single pixel tells which picture is drawn.
    const juce::Colour normalColour = juce::Colours::red, downColour = juce::Colours::lime;

    struct Clicks : juce::Button::Listener
    {
        // Stores the state at the moment of the call, since the button may change again before the
        // test looks; the length of the list serves as the click count.
        void buttonClicked (juce::Button* b) override  { states.push_back (b->getToggleState()); }
        std::vector<bool> states;   // the toggle state each click reported
    };

    struct ButtonOnHost
    {
        // The push variant goes without the parameter, which may then be null. Both variants get
        // pictures of 100 x 60.
        explicit ButtonOnHost (juce::RangedAudioParameter* parameter, bool push = false)
        {
            host.addAndMakeVisible (button);

            if (push)
                button.setupImageButton (makePicture (normalColour, 100, 60), makePicture (downColour, 100, 60),
                                         100, 50, &clicks);
            else
                button.attachParameter (parameter, makePicture (normalColour, 100, 60),
                                        makePicture (downColour, 100, 60), 100, 50);

            // Divisor 2 makes the button 50 x 30, which is why the presses and the sampled pixel
            // at (25, 15) sit in its centre.
            button.placeLockBadge (2);
            // In the push variant the setup call has already been given the click listener, so
            // only the action listener is added here.
            button.addListeners (push ? nullptr : &clicks, &actions);
        }

        juce::Colour shown()  { return testing_support::UiTest::pixel (testing_support::UiTest::render (button), 25, 15); }

        WidgetHost host;
        OstrelButton button;
        Clicks clicks;
        ActionRecorder actions;
    };

}

class OstrelButtonTest : public testing_support::UiTest {};

TEST_F (OstrelButtonTest, ASwitchTurnsOnAtThePressAndKeepsItsDownPicture)
{
    auto parameter = makeSwitch (false);
    ButtonOnHost b (parameter.get());
    EXPECT_EQ (b.shown(), normalColour);

    mouseDown (b.button, { 25.0f, 15.0f });
    EXPECT_EQ (b.clicks.states, std::vector<bool> { true });   // before the release
    mouseUp (b.button, { 25.0f, 15.0f });
    ASSERT_TRUE (deliverPostedMessages());   // whatever the release posted has run
    EXPECT_EQ (b.shown(), downColour);
    EXPECT_EQ (b.clicks.states.size(), 1u);
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.0f);   // the window sets it, not the button

    // The poll follows the parameter, even while the button is held.
    mouseDown (b.button, { 25.0f, 15.0f });
    parameter->setValueNotifyingHost (1.0f);
    b.button.syncFromParameter();
    EXPECT_TRUE (b.button.getToggleState());
    mouseUp (b.button, { 25.0f, 15.0f });
}

TEST_F (OstrelButtonTest, APushButtonShowsItsDownPictureUntilEightyMillisecondsAfterTheRelease)
{
    ButtonOnHost b (nullptr, true);
    // The 100 x 60 picture halved, at the position given to the setup call.
    EXPECT_EQ (b.button.getBounds(), juce::Rectangle<int> (100, 50, 50, 30));

    mouseDown (b.button, { 25.0f, 15.0f });
    EXPECT_EQ (b.clicks.states.size(), 1u);   // told at the press
    EXPECT_EQ (b.shown(), downColour);
    mouseUp (b.button, { 25.0f, 15.0f });
    // No message loop runs between the release and this picture, so the hold cannot have ended
    // yet.
    EXPECT_EQ (b.shown(), downColour);
    EXPECT_EQ (b.button.getTimerInterval(), OstrelButton::pushHoldMs);   // JUCE's timers may fire early; its period is ours
    // The hold ends by clearing the toggle state, so that is what is waited for instead of a fixed
    // time.
    ASSERT_TRUE (runMessageLoopUntil ([&b] { return ! b.button.getToggleState(); }, 500));
    EXPECT_EQ (b.shown(), normalColour);
    // Falling back to normal is not reported as another click.
    EXPECT_EQ (b.clicks.states.size(), 1u);
}

TEST_F (OstrelButtonTest, AMomentaryButtonSetsItsParameterForTheLengthOfThePress)
{
    auto parameter = makeSwitch (false);
    ButtonOnHost b (parameter.get());
    b.button.momentary = true;
    b.button.setClickingTogglesState (false);
    HostRecorder hostSide;
    parameter->addListener (&hostSide);

    mouseDown (b.button, { 25.0f, 15.0f });
    EXPECT_FLOAT_EQ (parameter->getValue(), 1.0f);
    EXPECT_TRUE (b.button.getToggleState());
    mouseUp (b.button, { 25.0f, 15.0f });
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_FLOAT_EQ (parameter->getValue(), 0.0f);
    EXPECT_FALSE (b.button.getToggleState());
    EXPECT_EQ (hostSide.values, (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_EQ (hostSide.gestures, (std::vector<bool> { true, false, true, false }));
    parameter->removeListener (&hostSide);
}

TEST_F (OstrelButtonTest, AMomentaryReleasePostedForADeletedButtonTouchesNothing)
{
    auto parameter = makeSwitch (false);
    auto b = std::make_unique<ButtonOnHost> (parameter.get());
    b->button.momentary = true;

    mouseDown (b->button, { 25.0f, 15.0f });
    mouseUp (b->button, { 25.0f, 15.0f });
    b.reset();
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_FLOAT_EQ (parameter->getValue(), 1.0f);   // the release went with the button
}

TEST_F (OstrelButtonTest, TheWheelTurnsItOnUpwardsAndOffDownwards)
{
    auto parameter = makeSwitch (false);
    ButtonOnHost b (parameter.get());

    // The rows run in order on one button, so each starts from the state the last one left, and
    // expectedClicks is a running total. Row two, for instance, expects still 1 because the button
    // was already on.
    struct Row { float deltaX, deltaY; bool expectedState; size_t expectedClicks; };
    const Row rows[] = {
        {  0.0f,    0.5f,   true,  1 },   // up: on
        {  0.0f,    0.5f,   true,  1 },   // up again: already on, no click
        {  0.0f,   -0.5f,   false, 2 },   // down: off
        {  0.005f, -0.005f, false, 2 },   // too small either way
        { -0.5f,    0.0f,   true,  3 },   // left is up
        {  0.5f,    0.0f,   false, 4 },   // right is down
    };

    for (const auto& row : rows)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = row.deltaX;
        details.deltaY = row.deltaY;
        // Called directly with a hand-made event; position and pressure are left at zero, and the
        // direction comes from the details alone.
        b.button.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                                   0.0f, 0.0f, 0.0f, 0.0f, &b.button, &b.button,
                                                   juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0,
                                                   false),
                                 details);
        EXPECT_EQ (b.button.getToggleState(), row.expectedState);
        EXPECT_EQ (b.clicks.states.size(), row.expectedClicks);
    }
}

TEST_F (OstrelButtonTest, TheWheelLeavesPushMomentaryAndUnboundButtonsAlone)
{
    auto parameter = makeSwitch (false);

    struct Row { const char* name; std::function<void (ButtonOnHost&)> setUp; bool push; bool bound; };
    const Row rows[] = {
        { "push button", [] (ButtonOnHost&) {}, true, false },
        { "toggling push button", [] (ButtonOnHost& b) { b.button.setClickingTogglesState (true); }, true, false },
        { "momentary switch", [] (ButtonOnHost& b) { b.button.momentary = true; }, false, true },
        { "switch without a parameter", [] (ButtonOnHost&) {}, false, false },
    };

    for (const auto& row : rows)
    {
        ButtonOnHost b (row.bound ? parameter.get() : nullptr, row.push);
        row.setUp (b);

        for (const float notch : { 0.5f, -0.5f, 0.5f })
            wheel (b.button, { 25.0f, 15.0f }, notch);

        EXPECT_TRUE (b.clicks.states.empty()) << row.name;
        EXPECT_FALSE (b.button.getToggleState()) << row.name << " drawn down";
        EXPECT_EQ (parameter->getValue(), 0.0f) << row.name;
    }
}

TEST_F (OstrelButtonTest, NoKeyPressesIt)
{
    auto parameter = makeSwitch (false);
    ButtonOnHost b (parameter.get());

    for (auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
        EXPECT_FALSE (b.button.keyPressed (juce::KeyPress (key)));

    EXPECT_FALSE (b.button.getToggleState());
    EXPECT_TRUE (b.clicks.states.empty());
}

TEST_F (OstrelButtonTest, APressOpensTheMenuOrPressesAsItsButtonsSay)
{
    struct Row { const char* name; juce::ModifierKeys mods; bool swap; bool expectMenu; bool expectClick; };
    const auto ctrlLeft = juce::ModifierKeys (left.getRawFlags() | juce::ModifierKeys::ctrlModifier);
    const Row rows[] = {
        { "left",            left,     false, false, true },
        { "right",           right,    false, true,  false },
        { "middle",          middle,   false, false, true },
        { "ctrl+left",       ctrlLeft, false, true,  false },
        { "swapped left",    left,     true,  true,  false },
        { "swapped right",   right,    true,  false, true },
        { "swapped middle",  middle,   true,  false, true },   // never a right click
        { "swapped ctrl",    ctrlLeft, true,  true,  false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto parameter = makeSwitch (false);
        ButtonOnHost b (parameter.get());
        b.button.swapMouseButtons = row.swap;

        click (b.button, { 25.0f, 15.0f }, row.mods);
        const bool menuOpened = openMenu() != nullptr;   // the menu's window is made at once
        ASSERT_TRUE (deliverPostedMessages());

        EXPECT_EQ (menuOpened, row.expectMenu);
        EXPECT_EQ (! b.clicks.states.empty(), row.expectClick);

        if (row.expectMenu && openMenu() != nullptr)
            EXPECT_EQ (menuTexts().joinIntoString ("|"), "Lock|---|Lock All|Unlock All");

        dismissMenus();
    }

    // Without a parameter nothing is lockable: no menu.
    ButtonOnHost push (nullptr, true);
    click (push.button, { 25.0f, 15.0f }, right);
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (OstrelButtonTest, PlaceLockBadgeSizesTheButtonToItsPictureAndPutsTheBadgeAtItsCorner)
{
    struct Row { int divisor; juce::Rectangle<int> bounds; };
    const Row rows[] = {
        { 0, { 100, 50, 100, 60 } },
        { 1, { 100, 50, 100, 60 } },
        { 2, { 100, 50, 50, 30 } },
        { 3, { 100, 50, 33, 20 } },
        { 4, { 100, 50, 100, 60 } },
    };

    auto parameter = makeSwitch();
    ButtonOnHost b (parameter.get());

    for (const auto& row : rows)
    {
        b.button.placeLockBadge (row.divisor);
        EXPECT_EQ (b.button.getBounds(), row.bounds) << "divisor " << row.divisor;
        EXPECT_EQ (b.button.lockBadge.getParentComponent(), &b.host);
        EXPECT_EQ (b.button.lockBadge.getBounds(), juce::Rectangle<int> (102, 52, 13, 13));
    }

    // Locked from the menu: the badge shows above the button and goes when it is hidden.
    b.button.placeLockBadge (2);
    click (b.button, { 25.0f, 15.0f }, right);
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    EXPECT_TRUE (chooseMenuItem ("Lock"));
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (b.button.locked);
    EXPECT_TRUE (b.button.lockBadge.isVisible());
    EXPECT_GT (b.host.getIndexOfChildComponent (&b.button.lockBadge), b.host.getIndexOfChildComponent (&b.button));
    EXPECT_EQ (b.actions.messages.joinIntoString ("|"), ostrel::WidgetActionMessages::lockParameterUpdate);
    EXPECT_GT (pixel (render (b.host), 108, 58).getAlpha(), 0);

    b.button.setVisible (false);
    EXPECT_FALSE (b.button.lockBadge.isVisible());
}
