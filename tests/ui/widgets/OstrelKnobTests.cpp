// The knob: strip frames, presses, the wheel, the poll and its lock menu.

#include "WidgetTestSupport.h"
#include "ui/widgets/OstrelKnob.h"
#include "ui/widgets/OstrelBubbleKnob.h"
#include "ui/widgets/OstrelBubbleEditValueKnob.h"
#include "ui/widgets/WidgetActionMessages.h"
#include "ui/input/InputState.h"

using namespace widget_tests;
using ostrel::OstrelKnob;
using Mode = OstrelKnob::TextBoxMode;

namespace
{
    // Strip frames are square. KnobOnHost draws them at half size, so its knob is 20 pixels wide
    // and (10, 10), used for most presses and pixel checks, is its centre. In the label mode the
    // knob keeps the full 40.
    constexpr int frameSize = 40;

    /** A faceplate knob: mode 2 on its host, a 40-pixel strip drawn at half size. */
    struct KnobOnHost
    {
        // The parameter is neither owned nor copied here, so it must outlive this struct. The
        // default of 128 frames gives the last frame the index 127. The corner at (100, 60) is
        // what the badge test counts its host coordinates from.
        explicit KnobOnHost (juce::RangedAudioParameter* parameter, int frames = 128)
        {
            host.addAndMakeVisible (knob);
            knob.setTextBoxMode (Mode::valueBubble, &host);
            knob.bubbleOffsetY = -7.0f;
            knob.attachParameter (parameter, makeFilmStrip (frames, frameSize, frameSize), frames, 100, 60);
            // The badge takes its place from the knob's corner, so this follows attachParameter(),
            // which sets the position.
            knob.placeLockBadge();
            knob.addActionListener (&actions);
        }

        // Members are destroyed in reverse order, so the knob goes while the host, its parent
        // component, still exists.
        WidgetHost host;
        OstrelKnob knob;
        ActionRecorder actions;
    };

    // Keeps every value in the order it was told and counts gesture starts and ends separately, so
    // a test can tell one complete gesture from a missing or doubled one. It must be removed from
    // the knob before it is destroyed, because the slider holds only a pointer to it.
    struct SliderRecorder : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider* s) override  { values.push_back (s->getValue()); }
        void sliderDragStarted (juce::Slider*) override     { ++dragStarts; }
        void sliderDragEnded (juce::Slider*) override       { ++dragEnds; }
        std::vector<double> values;
        int dragStarts = 0, dragEnds = 0;
    };


    // Adds keyboard modifiers to a mouse button by OR-ing the raw flags, so the button stays set:
    // with (left, shift) is a left press with shift held.
    juce::ModifierKeys with (juce::ModifierKeys buttons, int keys)
    {
        return juce::ModifierKeys (buttons.getRawFlags() | keys);
    }
}

class OstrelKnobTest : public testing_support::UiTest {};

// The red channel of a strip pixel carries the number of its frame and green is 255 throughout, so
// one pixel proves which frame was really drawn, independently of what frameIndex() reports.
TEST_F (OstrelKnobTest, DrawsTheStripFrameOfItsNormalisedValue)
{
    struct Row { int frames; double value; int expected; };
    // The frame is value * (frames - 1) with the fraction dropped. With 128 frames, 0.5 gives 63.5
    // and so 63, and 0.999 gives 126.87 and so 126; only 1.0 reaches 127. With 129 frames the
    // factor is 128, so 1/128 lands exactly on frame 1. A single frame has the factor 0 and always
    // yields 0.
    const Row rows[] = {
        { 128, 0.0, 0 },  { 128, 1.0 / 128.0, 0 },  { 128, 0.5, 63 },  { 128, 0.999, 126 },  { 128, 1.0, 127 },
        { 129, 0.0, 0 },  { 129, 1.0 / 128.0, 1 },  { 129, 0.5, 64 },   { 129, 1.0, 128 },
        { 1, 0.0, 0 },    { 1, 0.5, 0 },            { 1, 1.0, 0 },
    };

    for (const auto& row : rows)
    {
        auto parameter = makePercent();
        // Set before the knob is built, because attachParameter() takes over the parameter's
        // current value; no poll runs in this test to fetch a later one.
        parameter->setValue ((float) row.value);
        KnobOnHost k (parameter.get(), row.frames);

        SCOPED_TRACE (juce::String (row.frames) + " frames at " + juce::String (row.value));
        EXPECT_EQ (k.knob.frameIndex(), row.expected);

        // Drawn at half size: the 40-pixel frame fills the 20-pixel knob.
        const auto image = render (k.knob);
        ASSERT_EQ (image.getWidth(), frameSize / 2);
        EXPECT_EQ (pixel (image, 10, 10).getRed(), row.expected);
        EXPECT_EQ (pixel (image, 10, 10).getGreen(), 255);
    }
}

TEST_F (OstrelKnobTest, NeverDividesByZeroAndHoldsTheFrameToTheStrip)
{
    auto parameter = makePercent();
    parameter->setValue (1.0f);

    // A strip said to have no frames is one frame.
    KnobOnHost k (parameter.get(), 1);
    // The count of 0 becomes 1 before the picture's height is divided by it, so the frame height
    // is the full 40 pixels and the picture is still drawn.
    k.knob.setFilmStrip (makeFilmStrip (1, frameSize, frameSize), 0);
    EXPECT_EQ (k.knob.numFrames, 1);
    EXPECT_EQ (k.knob.frameHeight, frameSize);
    EXPECT_EQ (k.knob.frameIndex(), 0);
    EXPECT_EQ (pixel (render (k.knob), 10, 10).getGreen(), 255);

    // An empty range has no position in it.
    k.knob.setFilmStrip (makeFilmStrip (8, frameSize, frameSize), 8);
    // Start and end are equal, so normalising would divide by a length of 0. The result has to be
    // frame 0 rather than something computed from NaN.
    k.knob.setKnobRange (0.5, 0.5, 0.0);
    EXPECT_EQ (k.knob.frameIndex(), 0);

    // A frame taken from another parameter's index stays inside the strip.
    auto choice = makeChoice (12, 1.0f);
    // The usual range is restored first, so the empty one cannot influence the next check. The
    // choice parameter then stands at its last entry, index 11 of 12, which lies beyond an 8-frame
    // strip and is held to frame 7.
    k.knob.setKnobRange (0.0, 1.0, 0.0);
    k.knob.frameParameter = choice.get();
    k.knob.frameFromOtherParameter = true;
    EXPECT_EQ (k.knob.frameIndex(), 7);
    EXPECT_EQ (pixel (render (k.knob), 10, 10).getRed(), 7);

    // Without any strip nothing is drawn and nothing fails.
    OstrelKnob bare;
    bare.setFilmStrip ({}, 0);
    bare.setBounds (0, 0, 10, 10);
    EXPECT_EQ (bare.frameIndex(), 0);
    // A fully transparent pixel shows that paint() returned without drawing, not that it drew
    // something black.
    EXPECT_EQ (pixel (render (bare), 5, 5).getAlpha(), 0);
}

TEST_F (OstrelKnobTest, APressOpensOrChangesWhatItsButtonsAndKeysSay)
{
    enum class Outcome { turns, menu, resets, editBubble };

    struct Row { const char* name; juce::ModifierKeys mods; bool swap; Outcome outcome; };
    const int shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier,
              ctrl = juce::ModifierKeys::ctrlModifier;

    const Row rows[] = {
        { "left",                 left,                false, Outcome::turns },
        { "right",                right,               false, Outcome::menu },
        { "middle",               middle,              false, Outcome::turns },
        { "ctrl+left",            with (left, ctrl),   false, Outcome::turns },
        { "alt+left",             with (left, alt),    false, Outcome::resets },
        { "alt+right",            with (right, alt),   false, Outcome::resets },
        { "shift+left",           with (left, shift),  false, Outcome::editBubble },
        { "swapped left",         left,                true,  Outcome::menu },
        { "swapped right",        right,               true,  Outcome::turns },
        { "swapped middle",       middle,              true,  Outcome::turns },
        { "swapped ctrl+right",   with (right, ctrl),  true,  Outcome::turns },
        { "swapped alt+left",     with (left, alt),    true,  Outcome::resets },
        { "swapped alt+right",    with (right, alt),   true,  Outcome::resets },
        { "swapped shift+right",  with (right, shift), true,  Outcome::editBubble },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto parameter = makePercent (0.25f);
        parameter->setValue (0.8f);
        KnobOnHost k (parameter.get());
        k.knob.swapMouseButtons = row.swap;

        SliderRecorder slider;
        k.knob.addListener (&slider);

        mouseDown (k.knob, { 10.0f, 10.0f }, row.mods);
        EXPECT_TRUE (k.knob.mouseHeld);
        const bool menuOpened = openMenu() != nullptr;   // the menu's window is made at once
        ASSERT_TRUE (deliverPostedMessages());

        const bool bubbleShown = k.knob.getValueBubble() != nullptr && k.knob.getValueBubble()->isVisible();
        const bool editShown = k.knob.getEditBubble() != nullptr && k.knob.getEditBubble()->isVisible();

        EXPECT_EQ (menuOpened, row.outcome == Outcome::menu);
        EXPECT_EQ (bubbleShown, row.outcome == Outcome::turns);
        EXPECT_EQ (editShown, row.outcome == Outcome::editBubble);

        if (row.outcome == Outcome::resets)
        {
            EXPECT_NEAR (k.knob.getValue(), parameter->getDefaultValue(), 1.0e-6);
            EXPECT_EQ (slider.dragStarts, 1);
            EXPECT_EQ (slider.dragEnds, 1);
        }
        else
        {
            EXPECT_NEAR (k.knob.getValue(), 0.8, 1.0e-6);
        }

        dismissMenus();
        mouseUp (k.knob, { 10.0f, 10.0f }, row.mods);
        EXPECT_FALSE (k.knob.mouseHeld);
        k.knob.removeListener (&slider);
    }
}

TEST_F (OstrelKnobTest, ADragTurnsTheKnobAndTellsTheListenersAsOneGesture)
{
    auto parameter = makePercent();
    parameter->setValue (0.5f);
    KnobOnHost k (parameter.get());
    SliderRecorder slider;
    k.knob.addListener (&slider);

    // Y grows downwards, so going from 10 to -40 is an upward drag of 50 pixels. The check below
    // asks only for a clear rise, which leaves the exact drag sensitivity free to change.
    drag (k.knob, { 10.0f, 10.0f }, { 10.0f, -40.0f });

    EXPECT_GT (k.knob.getValue(), 0.6);
    EXPECT_EQ (slider.dragStarts, 1);
    EXPECT_EQ (slider.dragEnds, 1);
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.5f);   // the knob never writes its parameter itself
    k.knob.removeListener (&slider);
}

TEST_F (OstrelKnobTest, WithoutAParameterItIsAHalfwayControlThatSaysNa)
{
    WidgetHost host;
    OstrelKnob knob;
    host.addAndMakeVisible (knob);
    knob.attachParameter (nullptr, makeFilmStrip (8), 8, 0, 0);

    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "na");
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.001);
    EXPECT_FALSE (knob.lockable);
    EXPECT_FALSE (knob.isEditable());

    knob.setValue (0.9);
    doubleClick (knob, { 5.0f, 5.0f });
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    // Nothing to lock, nothing to edit: a right click opens nothing.
    click (knob, { 5.0f, 5.0f }, right);
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (OstrelKnobTest, TheDisplayOnlyKnobTakesNoInput)
{
    WidgetHost host;
    OstrelKnob meter;
    host.addAndMakeVisible (meter);
    meter.setTextBoxMode (Mode::displayOnly, nullptr);
    meter.attachParameter (nullptr, makeFilmStrip (8), 8, 0, 0);
    meter.setValue (0.2, juce::dontSendNotification);

    drag (meter, { 5.0f, 5.0f }, { 5.0f, -60.0f });
    wheel (meter, { 5.0f, 5.0f }, 1.0f);
    doubleClick (meter, { 5.0f, 5.0f });
    click (meter, { 5.0f, 5.0f }, right);
    click (meter, { 5.0f, 5.0f }, with (left, juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_DOUBLE_EQ (meter.getValue(), 0.2);
    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_EQ (meter.getEditBubble(), nullptr);
}

// A discrete parameter with n steps has its values 1 / (n - 1) apart: four choices sit at 0, 1/3,
// 2/3 and 1. One notch moves by one such distance, and a move past either end continues at the
// other. A reversed wheel flips the direction, so an upward delta from 1/3 goes down to 0.
TEST_F (OstrelKnobTest, TheWheelStepsDiscreteParametersWithWrapAroundAndTurnsContinuousOnes)
{
    struct Row { const char* name; int steps; float start; float deltaY; bool reversed; double expected; };
    const Row rows[] = {
        { "4 steps up from the top wraps",        4, 1.0f,        1.0f, false, 0.0 },
        { "4 steps down from the bottom wraps",   4, 0.0f,       -1.0f, false, 1.0 },
        { "4 steps up from the first",            4, 0.0f,        1.0f, false, 1.0 / 3.0 },
        { "4 steps up from the second",           4, 1.0f / 3.0f, 1.0f, false, 2.0 / 3.0 },
        { "4 steps, reversed wheel",              4, 1.0f / 3.0f, 1.0f, true,  0.0 },
        { "switch up",                            2, 0.0f,        1.0f, false, 1.0 },
        { "switch up again wraps to off",         2, 1.0f,        1.0f, false, 0.0 },
        { "switch down",                          2, 1.0f,       -1.0f, false, 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        std::unique_ptr<juce::RangedAudioParameter> parameter;

        if (row.steps == 2)
            parameter = makeSwitch();
        else
            parameter = makeChoice (row.steps);

        parameter->setValue (row.start);
        KnobOnHost k (parameter.get());
        EXPECT_NEAR (k.knob.getValue(), row.start, 1.0e-6);   // the slider sits on the parameter's own values

        SliderRecorder slider;
        k.knob.addListener (&slider);

        // The braces zero the other fields, so no horizontal delta plays a part. The details are
        // filled by hand because these rows need isReversed, which the wheel() helper is not
        // given.
        juce::MouseWheelDetails details {};
        details.deltaY = row.deltaY;
        details.isReversed = row.reversed;
        k.knob.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                                 {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &k.knob, &k.knob,
                                                 juce::Time::getCurrentTime(), { 5.0f, 5.0f },
                                                 juce::Time::getCurrentTime(), 0, false),
                               details);

        EXPECT_NEAR (k.knob.getValue(), row.expected, 1.0e-6);
        // Exactly one notification, even on a wrap: jumping from 1 to 0 must not report values in
        // between.
        ASSERT_EQ (slider.values.size(), 1u);   // told synchronously
        k.knob.removeListener (&slider);
    }

    // A continuous parameter turns by the slider's own wheel handling.
    auto amount = makePercent();
    amount->setValue (0.5f);
    KnobOnHost k (amount.get());
    wheel (k.knob, { 5.0f, 5.0f }, 0.5f);
    EXPECT_GT (k.knob.getValue(), 0.5);

    // A discrete parameter with a single step has nothing to step to.
    auto single = makeChoice (1);
    KnobOnHost one (single.get());
    wheel (one.knob, { 5.0f, 5.0f }, 1.0f);
    EXPECT_DOUBLE_EQ (one.knob.getValue(), 0.0);
}

// While mouseHeld is set, syncFromParameter() returns without touching the slider; otherwise
// automation would pull the knob from under the user's hand. Nothing is lost, because the next
// call after the release reads the parameter's current value, 0.7, rather than a queued change.
TEST_F (OstrelKnobTest, ThePollLeavesAHeldKnobAloneAndCatchesUpAfterTheRelease)
{
    auto parameter = makePercent();
    parameter->setValue (0.2f);
    KnobOnHost k (parameter.get());

    mouseDown (k.knob, { 10.0f, 10.0f });
    parameter->setValueNotifyingHost (0.7f);   // automation while the user holds the knob
    k.knob.syncFromParameter();
    EXPECT_NEAR (k.knob.getValue(), 0.2, 1.0e-6);

    mouseUp (k.knob, { 10.0f, 10.0f });
    k.knob.syncFromParameter();
    EXPECT_NEAR (k.knob.getValue(), 0.7, 1.0e-6);
}

TEST_F (OstrelKnobTest, LockingFromTheMenuShowsTheBadgeAtTheKnobsCornerAndSaysSoOnce)
{
    auto parameter = makePercent();
    KnobOnHost k (parameter.get());

    click (k.knob, { 10.0f, 10.0f }, right);
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    EXPECT_EQ (menuTexts().joinIntoString ("|"), "Edit Value|---|Parameter Lock");
    EXPECT_TRUE (chooseMenuItem ("Parameter Lock/Lock"));
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_TRUE (k.knob.locked);
    EXPECT_TRUE (k.knob.randomLocked);
    EXPECT_EQ (k.actions.messages.joinIntoString ("|"), ostrel::WidgetActionMessages::lockParameterUpdate);

    // The badge is the host's child, 2 pixels in from the knob's corner, 13 pixels square.
    EXPECT_EQ (k.knob.lockBadge.getParentComponent(), &k.host);
    EXPECT_TRUE (k.knob.lockBadge.isVisible());
    EXPECT_EQ (k.knob.lockBadge.getBounds(), juce::Rectangle<int> (102, 62, 13, 13));
    const auto badge = render (k.host);
    EXPECT_GT (pixel (badge, 108, 68).getAlpha(), 0);      // the padlock's body
    EXPECT_EQ (pixel (badge, 100 + 16, 60 + 2).getRed(), k.knob.frameIndex());   // the knob around it

    // Hidden, the badge goes with the knob; shown again, it comes back while locked.
    k.knob.setVisible (false);
    EXPECT_FALSE (k.knob.lockBadge.isVisible());
    k.knob.setVisible (true);
    EXPECT_TRUE (k.knob.lockBadge.isVisible());

    // The next opening is built afresh and offers "Unlock".
    click (k.knob, { 10.0f, 10.0f }, right);
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    EXPECT_TRUE (chooseMenuItem ("Parameter Lock/Unlock"));
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (k.knob.locked);
    EXPECT_FALSE (k.knob.lockBadge.isVisible());
    EXPECT_EQ (k.actions.messages.size(), 2);
}

TEST_F (OstrelKnobTest, EditValueFromTheMenuOpensTheEditBubble)
{
    auto parameter = makePercent();
    KnobOnHost k (parameter.get());

    click (k.knob, { 10.0f, 10.0f }, right);
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    EXPECT_TRUE (chooseMenuItem ("Edit Value"));
    ASSERT_TRUE (deliverPostedMessages());

    ASSERT_NE (k.knob.getEditBubble(), nullptr);
    EXPECT_TRUE (k.knob.getEditBubble()->isVisible());
    EXPECT_EQ (k.knob.getEditBubble()->getParentComponent(), &k.host);
    EXPECT_TRUE (k.actions.messages.isEmpty());
}

TEST_F (OstrelKnobTest, ADismissedMenuOrOneWhoseKnobIsGoneDoesNothing)
{
    auto parameter = makePercent();
    auto k = std::make_unique<KnobOnHost> (parameter.get());

    click (k->knob, { 10.0f, 10.0f }, right);
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    dismissMenus();
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (k->actions.messages.isEmpty());
    EXPECT_FALSE (k->knob.locked);

    // The menu hangs from a panel that outlives the knob.
    WidgetHost panel;
    ActionRecorder actions;
    auto knob = std::make_unique<OstrelKnob>();
    panel.addAndMakeVisible (*knob);
    knob->attachParameter (parameter.get(), makeFilmStrip (8), 8, 0, 0);
    knob->addActionListener (&actions);

    click (*knob, { 5.0f, 5.0f }, right);
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    auto* menu = openMenu();
    knob.reset();
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    runMessageLoop (50);
    EXPECT_TRUE (actions.messages.isEmpty());
}

TEST_F (OstrelKnobTest, InTheLabelModeTheLabelSitsUnderTheStripAndTakesTypedValues)
{
    auto parameter = makePercent();
    parameter->setValue (0.5f);
    WidgetHost host;
    OstrelKnob knob;
    host.addAndMakeVisible (knob);
    knob.setTextBoxMode (Mode::valueLabel, nullptr);
    knob.attachParameter (parameter.get(), makeFilmStrip (8, frameSize, frameSize), 8, 10, 20);

    // Here the strip is drawn at full size. The height is 40 for the frame plus 10 of spacing and
    // 16 for the label, 66 in all. The label starts at 46, 6 pixels below the frame, and ends at
    // 62, which leaves 4 pixels beneath it.
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (10, 20, frameSize, frameSize + 10 + 16));
    EXPECT_TRUE (knob.valueLabel.isVisible());
    EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (0, frameSize + 6, frameSize, 16));
    EXPECT_EQ (knob.valueLabel.getText(), "Test Amount");

    // The synchronous notification runs the label's listeners before setText() returns, so the
    // value can be checked at once. The typed text is converted by the parameter, and the label
    // then changes from the parameter's name to the formatted value.
    knob.valueLabel.setText ("75", juce::sendNotificationSync);
    EXPECT_NEAR (knob.getValue(), parameter->getValueForText ("75"), 1.0e-6);
    EXPECT_EQ (knob.valueLabel.getText(), knob.getTextFromValue (knob.getValue()));

    knob.prefixNameInText = true;
    EXPECT_EQ (knob.getTextFromValue (0.5), "Test Amount: " + parameter->getText (0.5f, 4));
}
