// The knob's value bubble, edit-value bubble and popup display.

#include "WidgetTestSupport.h"
#include "support/ProcessorHarness.h"
#include "ui/widgets/OstrelKnob.h"
#include "ui/widgets/OstrelKnobPopupDisplay.h"
#include "ui/widgets/OstrelBubbleKnob.h"
#include "ui/widgets/OstrelBubbleEditValueKnob.h"

using namespace widget_tests;
using ostrel::OstrelKnob;
using Mode = OstrelKnob::TextBoxMode;

namespace
{
    struct BubbleKnob
    {
        // The knob is shown at half the frame size: frames of 80 give a 40-pixel knob and frames
        // of 180 one of 90. The knob joins the host first, since its bubbles and its badge are
        // placed in host coordinates.
        explicit BubbleKnob (juce::RangedAudioParameter* parameter, int frameSize = 80, Mode mode = Mode::valueBubble)
        {
            host.addAndMakeVisible (knob);
            knob.setTextBoxMode (mode, &host);
            // Pulls the bubbles up by 7 pixels, which the position checks below count in.
            knob.bubbleOffsetY = -7.0f;
            knob.attachParameter (parameter, makeFilmStrip (8, frameSize, frameSize), 8, 100, 60);
            knob.placeLockBadge();
        }

        // Declared before the knob and so destroyed after it, which lets the knob take its bubbles
        // out of a parent that still exists.
        WidgetHost host;
        OstrelKnob knob;
    };

    void pressReturn (ostrel::OstrelKnob::OstrelBubbleEditValueKnob& bubble, const juce::String& typed)
    {
        // The text is set without a change message and the key goes straight to the editor, with
        // no need for keyboard focus. The editor posts its Return, so callers run the message loop
        // before checking the result.
        bubble.editor.setText (typed, false);
        bubble.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
}

class OstrelKnobBubbles : public testing_support::UiTest {};

TEST_F (OstrelKnobBubbles, TheValueBubbleSitsCentredUnderTheKnobSizedToItsText)
{
    auto parameter = makePercent();
    parameter->setValue (0.5f);
    BubbleKnob k (parameter.get());   // 40 x 40 at (100, 60)

    mouseDown (k.knob, { 20.0f, 20.0f });
    auto* bubble = k.knob.getValueBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &k.host);
    EXPECT_EQ (bubble->getText(), k.knob.getTextFromValue (k.knob.getValue()));

    const auto font = k.knob.getLookAndFeel().getSliderPopupFont (k.knob);
    const int textWidth = (int) std::ceil (font.getStringWidthFloat (bubble->getText()));
    // Worked through for a text 30 pixels wide: the width is 51, and the left edge is 100 + (40 -
    // 50) / 2 = 95. The centring reckons with 20 extra pixels, the width with 21.
    EXPECT_EQ (bubble->getWidth(), textWidth + 21);
    // The scaled font height is cut to a whole number before the 3 is added: a font 14 high gives
    // 22.4, then 22, then 25.
    EXPECT_EQ (bubble->getHeight(), 3 + (int) (font.getHeight() * 1.6f));
    EXPECT_EQ (bubble->getX(), 100 + (40 - (textWidth + 20)) / 2);
    EXPECT_EQ (bubble->getY(), 60 + 40 + 5 - 7);   // overlapping the knob's bottom by 2 pixels
    // Both start as true, so a false can only come from the bubble. It overlaps the knob and must
    // let clicks through to it.
    bool self = true, children = true;
    bubble->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    mouseUp (k.knob, { 20.0f, 20.0f });
}

TEST_F (OstrelKnobBubbles, TheEditBubbleIsAtLeastFiftyWideAndCentredUnderTheKnob)
{
    // A width of -1 means none was set, and the larger of 50 and the knob's width is used. The
    // left edge centres the result: 100 + (40 - 50) / 2 = 95, and for a width of 120, 100 + (40 -
    // 120) / 2 = 60.
    struct Row { int frameSize; int editWidth; int expectedWidth; int expectedX; };
    const Row rows[] = {
        { 80,  -1, 50,  95 },    // a 40-pixel knob: 5 pixels over each side
        { 180, -1, 90,  100 },   // a 90-pixel knob: its own width
        { 80,  120, 120, 60 },   // a width of its own
    };

    for (const auto& row : rows)
    {
        auto parameter = makePercent();
        BubbleKnob k (parameter.get(), row.frameSize);
        k.knob.editBubbleWidth = row.editWidth;
        k.knob.openEditBubble();

        auto* bubble = k.knob.getEditBubble();
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (row.expectedX, 60 + k.knob.getHeight() + 5 - 7,
                                                                row.expectedWidth, 28));
        // The editor is as large as the bubble but sits 2 pixels higher, so its top edge lies
        // outside.
        EXPECT_EQ (bubble->editor.getBounds(), juce::Rectangle<int> (0, -2, row.expectedWidth, 28));
        EXPECT_EQ (bubble->editor.getText(), k.knob.getTextFromValue (k.knob.getValue()));
    }
}

TEST_F (OstrelKnobBubbles, TypedEchoTimesReachTheParameterThroughItsOwnParser)
{
    QuendalProcessor processor;
    auto* time = processor.parameter (QuendalParameters::echoATime);
    auto* sync = processor.parameter (QuendalParameters::echoASync);

    struct Row { const char* typed; bool synced; float expected; const char* shown; };
    const Row rows[] = {
        { "250ms",  false, std::log (250.0f) / std::log (1000.0f), "250.0ms" },
        { "1/8",    true,  0.5f,                                    "1/8" },
        { "2.0sec", false, 1.0f,                                    "1.0sec" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.typed);
        sync->setValueNotifyingHost (row.synced ? 1.0f : 0.0f);
        time->setValueNotifyingHost (0.1f);

        BubbleKnob k (time);
        HostRecorder hostSide;
        time->addListener (&hostSide);

        k.knob.openEditBubble();
        pressReturn (*k.knob.getEditBubble(), row.typed);
        ASSERT_TRUE (deliverPostedMessages());

        EXPECT_NEAR (time->getValue(), row.expected, 1.0e-4f);
        ASSERT_EQ (hostSide.values.size(), 1u);            // the host is told once...
        EXPECT_NEAR (hostSide.values[0], row.expected, 1.0e-4f);
        EXPECT_TRUE (hostSide.gestures.empty());           // ...without a gesture
        EXPECT_EQ (k.knob.getEditBubble()->editor.getText(), row.shown);
        EXPECT_TRUE (k.knob.getEditBubble()->isVisible()); // ready for the next entry

        // The knob follows at the next poll.
        EXPECT_NEAR (k.knob.getValue(), 0.1, 1.0e-6);
        k.knob.syncFromParameter();
        EXPECT_NEAR (k.knob.getValue(), row.expected, 1.0e-4);
        time->removeListener (&hostSide);
    }
}

TEST_F (OstrelKnobBubbles, ReturnOnEmptyTextOrWithoutAParameterChangesNothing)
{
    auto parameter = makePercent();
    parameter->setValue (0.6f);
    BubbleKnob k (parameter.get());
    HostRecorder hostSide;
    parameter->addListener (&hostSide);

    k.knob.openEditBubble();

    for (const char* typed : { "", "   ", "abc", "%" })
    {
        pressReturn (*k.knob.getEditBubble(), typed);
        ASSERT_TRUE (deliverPostedMessages());
        EXPECT_FLOAT_EQ (parameter->getValue(), 0.6f);
    }

    EXPECT_TRUE (hostSide.values.empty());
    parameter->removeListener (&hostSide);

    BubbleKnob bare (nullptr);
    bare.knob.openEditBubble();
    pressReturn (*bare.knob.getEditBubble(), "50%");
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (bare.knob.getEditBubble()->editor.getText(), "50%");
}

TEST_F (OstrelKnobBubbles, AnEchoTimeTextWithoutATimeOrADivisionChangesNothing)
{
    QuendalProcessor processor;
    auto* time = processor.parameter (QuendalParameters::echoATime);
    auto* sync = processor.parameter (QuendalParameters::echoASync);

    // Free, a division is no time; synced, a time or an unknown name is no division.
    const std::pair<const char*, bool> rows[] = {
        { "abc", false }, { "1/4", false }, { "16 bars", false }, { "ms", false },
        { "abc", true },  { "3/4", true },  { "16ms", true },
    };

    for (const auto& [typed, synced] : rows)
    {
        SCOPED_TRACE (juce::String (typed) + (synced ? ", synced" : ", free"));
        sync->setValueNotifyingHost (synced ? 1.0f : 0.0f);
        time->setValueNotifyingHost (0.3f);
        const auto shown = time->getCurrentValueAsText();

        BubbleKnob k (time);
        HostRecorder hostSide;
        time->addListener (&hostSide);

        k.knob.openEditBubble();
        auto& editor = k.knob.getEditBubble()->editor;
        pressReturn (*k.knob.getEditBubble(), typed);

        // The editor posts its Return; the bubble then shows the value that stays.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return editor.getText() == shown; }));
        EXPECT_FLOAT_EQ (time->getValue(), 0.3f);
        EXPECT_TRUE (hostSide.values.empty());
        time->removeListener (&hostSide);
    }
}

TEST_F (OstrelKnobBubbles, EscapeLeavesTheParameterAndHidesTheBubbleAfterAQuarterSecond)
{
    auto parameter = makePercent();
    parameter->setValue (0.6f);
    BubbleKnob k (parameter.get());
    k.knob.openEditBubble();
    auto* bubble = k.knob.getEditBubble();
    // Waits until the fade-in is complete. Alpha is kept in 256 steps, so it may end slightly
    // under the target, hence the allowance of one step.
    ASSERT_TRUE (runMessageLoopUntil ([bubble] { return bubble->getAlpha() > bubble->getTargetAlpha() - 1.0f / 255.0f; }));

    bubble->editor.setText ("10", false);
    bubble->editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (runMessageLoopUntil ([bubble] { return bubble->isTimerRunning(); }, 500));   // the editor posts its Escape
    EXPECT_EQ (bubble->getTimerInterval(), 250);   // JUCE's timers may fire early; the period is ours
    EXPECT_TRUE (runMessageLoopUntil ([bubble] { return ! bubble->isVisible(); }, 1000));
    // The typed 10 was dropped; only Return passes the text on.
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.6f);
}

TEST_F (OstrelKnobBubbles, TheValueBubbleFadesOutHalfASecondAfterTheReleaseAndStaysLongerAfterADoubleClick)
{
    auto parameter = makePercent();
    BubbleKnob k (parameter.get());

    click (k.knob, { 20.0f, 20.0f });
    auto* bubble = k.knob.getValueBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->getTimerInterval(), 500);
    // The limit covers the 500 ms wait and the fade that follows it.
    ASSERT_TRUE (runMessageLoopUntil ([bubble] { return ! bubble->isVisible(); }, 1500));
    EXPECT_EQ (bubble->getAlpha(), 0.0f);

    // A double click resets the knob and keeps the bubble 600 ms.
    k.knob.setValue (0.9);
    doubleClick (k.knob, { 20.0f, 20.0f });
    EXPECT_NEAR (k.knob.getValue(), parameter->getDefaultValue(), 1.0e-6);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (bubble->isTimerRunning());

    // Fading in again while it is already showing restarts nothing.
    const float alpha = bubble->getAlpha();
    // No messages are handled between the two readings, so any change of alpha would come from
    // this call itself.
    bubble->fadeIn (false);
    EXPECT_EQ (bubble->getAlpha(), alpha);
}

TEST_F (OstrelKnobBubbles, ABubbleHiddenWhileNotOnScreenStillFadesInAgain)
{
    auto parameter = makePercent();
    BubbleKnob k (parameter.get());
    mouseDown (k.knob, { 20.0f, 20.0f });
    auto* bubble = k.knob.getValueBubble();
    // Starts from a fully shown bubble, so that the fade-out below has the whole alpha to take
    // away.
    ASSERT_TRUE (runMessageLoopUntil ([bubble] { return bubble->isFullyShown(); }, 1000));
    mouseUp (k.knob, { 20.0f, 20.0f });

    // The host is not on the desktop: the fade-out cannot animate, yet must leave alpha 0.
    bubble->fadeOut (false);
    EXPECT_FALSE (bubble->isVisible());
    EXPECT_EQ (bubble->getAlpha(), 0.0f);

    // A new press has to bring the same bubble all the way up again from alpha 0.
    mouseDown (k.knob, { 20.0f, 20.0f });
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (runMessageLoopUntil ([bubble] { return bubble->isFullyShown(); }, 1000));
    mouseUp (k.knob, { 20.0f, 20.0f });
}

TEST_F (OstrelKnobBubbles, APopupDisplayLivesFromThePressUntilHalfASecondAfterTheRelease)
{
    auto parameter = makePercent();
    BubbleKnob k (parameter.get(), 80, Mode::popupDisplay);

    mouseDown (k.knob, { 20.0f, 20.0f });
    auto* popup = k.knob.getPopupDisplay();
    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (popup->isVisible());
    EXPECT_EQ (popup->getParentComponent(), &k.host);
    // A component stores its alpha in 8 bits, so the value read back may be off by one step.
    EXPECT_NEAR (popup->getAlpha(), k.knob.bubbleAlpha, 1.0f / 255.0f);
    // Longer than the 500 ms that follow a release, so a timer wrongly started by the press would
    // have removed the display by now.
    runMessageLoop (700);
    EXPECT_NE (k.knob.getPopupDisplay(), nullptr);   // held: no timer yet

    mouseUp (k.knob, { 20.0f, 20.0f });
    EXPECT_EQ (popup->getTimerInterval(), 500);
    // Asks the knob instead of using popup, since the knob lets go of the display when the timer
    // ends.
    EXPECT_TRUE (runMessageLoopUntil ([&k] { return k.knob.getPopupDisplay() == nullptr; }, 600));
}

TEST_F (OstrelKnobBubbles, RenderedBubblesShowTheirTextInTheKnobsColours)
{
    auto parameter = makePercent();
    parameter->setValue (0.5f);
    BubbleKnob k (parameter.get());
    k.knob.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xf2d2d2d2));
    k.knob.setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0x73969696));
    k.knob.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff202020));

    mouseDown (k.knob, { 20.0f, 20.0f });
    auto* bubble = k.knob.getValueBubble();
    // The colours are measured only after the fade, when the bubble has its full alpha.
    ASSERT_TRUE (runMessageLoopUntil ([bubble] { return bubble->isFullyShown(); }, 1000));

    const auto image = render (*bubble);
    writePng (image, juce::File ("/tmp/quendal-widgets-value-bubble.png"));
    EXPECT_NEAR (pixel (image, image.getWidth() / 2, 3).getRed(), 0xd2, 2);   // the rounded fill

    bool textDrawn = false;
    // Scans the middle row for one dark pixel. The text's red of 0x20 lies below the limit of
    // 0x80, while the fill's 0xd2 and the outline's 0x96 lie above it.
    for (int x = 0; x < image.getWidth(); ++x)
        textDrawn = textDrawn || pixel (image, x, image.getHeight() / 2).getRed() < 0x80;

    EXPECT_TRUE (textDrawn);
    mouseUp (k.knob, { 20.0f, 20.0f });
}

TEST_F (OstrelKnobBubbles, AKnobDeletedWhileItsBubblesFadeOrWaitLeavesNothingBehind)
{
    auto parameter = makePercent();
    WidgetHost host;
    // Held by pointer, and created after the parameter and the host, so it can be deleted here
    // while both live on.
    auto knob = std::make_unique<OstrelKnob>();
    host.addAndMakeVisible (*knob);
    knob->setTextBoxMode (Mode::valueBubble, &host);
    knob->attachParameter (parameter.get(), makeFilmStrip (8, 80, 80), 8, 100, 60);
    knob->placeLockBadge();

    click (*knob, { 20.0f, 20.0f });              // the value bubble fades in, its timer runs
    knob->openEditBubble();
    // Replaces the bubble's usual wait with 10 ms, so that its timer is still pending when the
    // knob goes and would fire soon after.
    knob->getEditBubble()->startTimer (10);       // the edit bubble is about to fade out
    const int childrenWithBubbles = host.getNumChildComponents();
    EXPECT_GE (childrenWithBubbles, 4);           // knob, badge, value bubble, edit bubble

    knob.reset();
    // The badge and the bubbles are children of the host, not of the knob, so an empty host shows
    // that the knob removed them itself.
    EXPECT_EQ (host.getNumChildComponents(), 0);
    // Runs past the value bubble's 500 ms and the edit bubble's 10 ms, so a callback that survived
    // the knob would have its chance to show up.
    runMessageLoop (700);                          // the fades' and timers' times pass
    EXPECT_EQ (host.getNumChildComponents(), 0);
}
