/*
 * Checks the built faceplate against the tables in QuendalFaceplate and against the pixels it
 * renders. Each test puts the processor into the state it needs and opens the editor, so that the
 * first build already finds that state; later changes reach the widgets through the window's poll
 * or through refreshGraphics(), which is finished once the loading overlay is hidden. Tables and
 * widget lists are matched by index with fixed offsets: knobList[i] belongs to knobs[i + 1], and
 * buttonList[i + 1] to switches[i], because the bypass button comes first.
 */
#include "WindowTestFixture.h"
#include "ui/components/ImageComponentClick.h"
#include "ui/components/LoadingOverlay.h"
#include "ui/components/OstrelLabel.h"
#include "ui/widgets/OstrelBox.h"
#include "ui/widgets/OstrelButton.h"
#include "ui/widgets/OstrelKnob.h"
#include "ui/window/FaceplateLayout.h"

namespace
{
    using KnobSlot = QuendalPluginWindow::KnobSlot;

    // Opening the editor is left to each test, since the stored panel and some parameters must be
    // set before the build.
    class Faceplate : public testing_support::WindowTest
    {
    protected:
        /** Every caption of the four lists. */
        std::vector<OstrelLabel*> allCaptions() const
        {
            std::vector<OstrelLabel*> all;
            for (auto* list : { &window->onLabels, &window->mainCaptions, &window->panelCaptions, &window->assemblyCaptions })
                for (auto* l : *list)
                    all.push_back (l);
            return all;
        }
    };
}

TEST_F (Faceplate, TheListsHoldTheControlsInTheirBuildOrder)
{
    openEditor();

    // Asserted rather than expected, because the loop below dereferences all 15 entries.
    ASSERT_EQ (window->knobList.size(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (window->knobList[i]->getParameter(),
                   processor->parameter (QuendalFaceplate::knobs[(size_t) i + 1].parameter)) << "knob " << i;

    ASSERT_EQ (window->buttonList.size(), 12);
    EXPECT_EQ (window->buttonList[0]->getParameter(), processor->parameter (Index::dspBypass));
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (window->buttonList[i + 1]->getParameter(),
                   processor->parameter (QuendalFaceplate::switches[(size_t) i].parameter)) << "switch " << i;

    ASSERT_EQ (window->boxList.size(), 3);
    EXPECT_EQ (window->boxList[0]->getNumItems(), 3);
    EXPECT_EQ (window->boxList[2]->getNumItems(), 5);
    EXPECT_EQ (window->boxList[2]->getItemText (4), "MID/SIDE");

    // The meter has a knob slot of its own but stays out of knobList, so loops over that list do
    // not reach it.
    auto& meter = window->knob (KnobSlot::meter);
    EXPECT_FALSE (window->knobList.contains (&meter));
    EXPECT_EQ (meter.getBounds(), juce::Rectangle<int> (20, 47, 235, 152));
    EXPECT_EQ (window->knob (KnobSlot::input).getBounds(), juce::Rectangle<int> (23, 228, 68, 70));
}

TEST_F (Faceplate, ASyncedEchoTimeKnobStepsByTheTempoDivisionsFromTheFirstBuild)
{
    // Set before the editor opens: the interval has to be right from the build itself, without
    // waiting for a change of the switch.
    set (Index::echoASync, 1.0f);
    openEditor();

    EXPECT_DOUBLE_EQ (window->knob (KnobSlot::echoATime).getInterval(), 0.05);
    // The other line's knob must not follow Echo A's switch.
    EXPECT_NE (window->knob (KnobSlot::echoBTime).getInterval(), 0.05);

    window->refreshGraphics();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }, 20000));
    EXPECT_DOUBLE_EQ (window->knob (KnobSlot::echoATime).getInterval(), 0.05) << "and after a rebuild";
}

TEST_F (Faceplate, TheStoredPanelChoosesWhichLowerViewShows)
{
    // The stored value picks the view at the build: true shows panelPictures[1] and its controls,
    // false the assembly drawing.
    processor->panel = true;
    openEditor();

    EXPECT_TRUE (window->knob (KnobSlot::echoACombFilter).isVisible());
    EXPECT_TRUE (window->panelPictures[1]->isVisible());
    EXPECT_FALSE (window->panelPictures[0]->isVisible());
    EXPECT_FALSE (window->assemblyDrawing.isVisible());
    for (auto* c : window->panelCaptions)
        EXPECT_TRUE (c->isVisible()) << c->getText();
    for (auto* c : window->assemblyCaptions)
        EXPECT_FALSE (c->isVisible()) << c->getText();
    EXPECT_TRUE (window->phaseSymbols[0].isVisible());
    EXPECT_TRUE (window->disabledOverlays[1].isVisible());

    // A click on the second picture goes back to the assembly view and stores it.
    click (*window->panelPictures[1], { 200.0f, 10.0f });
    EXPECT_FALSE (processor->panel);
    EXPECT_TRUE (window->assemblyDrawing.isVisible());
    EXPECT_FALSE (window->knob (KnobSlot::echoACombFilter).isVisible());
}

TEST_F (Faceplate, EveryCaptionFitsItsPlace)
{
    openEditor();
    const auto captions = allCaptions();
    // The count guards the loop below, which would pass without checking anything if the lists
    // were empty.
    EXPECT_EQ (captions.size(), 32u);

    for (auto* label : captions)
    {
        // Asks the look-and-feel for the font, since that is where a label gets the font it is
        // drawn with.
        const auto font = label->getLookAndFeel().getLabelFont (*label);
        const auto lines = juce::StringArray::fromLines (label->getText());
        // The height has one pixel of slack and the width none. Two lines of a 10.4 pixel font
        // need 20.8, which still passes in a label 20 pixels high.
        EXPECT_LE ((float) lines.size() * font.getHeight(), (float) label->getHeight() + 1.0f) << label->getText();

        for (const auto& line : lines)
            EXPECT_LE (font.getStringWidthFloat (line), (float) label->getWidth()) << line;
    }
}

TEST_F (Faceplate, EveryControlIsDrawnWhereItsPictureBelongs)
{
    openEditor();
    // With the timer stopped, no poll can change a widget between the pictures compared below.
    window->stopTimer (QuendalPluginWindow::pollTimer);
    const auto shot = render (*window);

    // At each control's centre the window shows the control's own picture, nothing
    // covering it and nothing missing.
    std::vector<juce::Component*> controls;
    for (auto* k : window->knobList)
        if (k->isVisible())
            controls.push_back (k);
    for (auto* b : window->buttonList)
        if (b->isVisible())
            controls.push_back (b);
    // Added by hand, because knobList does not hold the meter.
    controls.push_back (&window->knob (KnobSlot::meter));

    for (auto* c : controls)
    {
        // What lies under the control, and what the control draws over it.
        c->setVisible (false);
        // Taken while the control is hidden, so it shows only the backdrop. The control is shown
        // again before it is rendered itself and before the next control's turn.
        const auto under = render (*window);
        c->setVisible (true);
        const auto own = render (*c);

        const auto centre = c->getLocalBounds().getCentre();
        const auto drawn = pixel (own, centre.x, centre.y);
        // Blends the control over its backdrop, as its centre may be partly transparent. Where the
        // blend comes to 128 in a channel, 125 to 131 passes.
        const auto expected = pixel (under, c->getX() + centre.x, c->getY() + centre.y).overlaidWith (drawn);
        const auto seen = pixel (shot, c->getX() + centre.x, c->getY() + centre.y);

        // Without this, a control transparent at its centre would expect just the backdrop and
        // pass although it shows nothing.
        EXPECT_GT (drawn.getAlpha(), 0) << c->getTitle() << " draws at its centre";
        EXPECT_NEAR (seen.getRed(), expected.getRed(), 3) << c->getTitle() << " at " << c->getBounds().toString();
        EXPECT_NEAR (seen.getGreen(), expected.getGreen(), 3) << c->getTitle();
        EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 3) << c->getTitle();
    }
}

TEST_F (Faceplate, ARebuildAfterABrightnessChangeKeepsValuesAndPanel)
{
    processor->panel = true;
    set (Index::drive, 0.7f);
    openEditor();
    // Looks the knob up at each call, so the picture after the rebuild comes from whatever knob
    // fills the slot then.
    const auto knobPicture = [this] { return render (window->knob (KnobSlot::drive)); };
    const auto before = pixel (knobPicture(), 25, 25);

    processor->shared.setBrightness (-0.3f);
    window->refreshGraphics();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }, 20000));

    EXPECT_NEAR (window->knob (KnobSlot::drive).getValue(), 0.7, 1.0e-4);
    EXPECT_TRUE (processor->panel);
    EXPECT_TRUE (window->knob (KnobSlot::echoANoise).isVisible());
    EXPECT_EQ (window->knobList.size(), 15);
    EXPECT_NE (pixel (knobPicture(), 25, 25), before) << "the knob shows the darker strip";
}

TEST_F (Faceplate, ASwitchedOffLineDarkensItsHalfOfTheLowerPanelCaptionsIncluded)
{
    processor->panel = true;
    openEditor();
    const auto comb = window->knob (KnobSlot::echoBCombFilter).getBounds().getCentre();
    const auto caption = juce::Point<int> (777, 311);   // inside echo B's "COMB"
    const auto before = render (*window);

    set (Index::echoBEnable, 0.0f);
    // The overlay's flag follows the parameter only when the window polls, so the second picture
    // has to wait for it.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! window->disabledOverlays[1].on; }));
    ASSERT_TRUE (deliverPostedMessages());
    const auto after = render (*window);

    // Asks for a clear drop: a brightness of 0.5 before must be below 0.4 after.
    for (auto p : { comb, caption })
        EXPECT_LT (pixel (after, p.x, p.y).getBrightness(), pixel (before, p.x, p.y).getBrightness() * 0.8f) << p.toString();

    const auto lineA = window->knob (KnobSlot::echoACombFilter).getBounds().getCentre();
    EXPECT_EQ (pixel (after, lineA.x, lineA.y), pixel (before, lineA.x, lineA.y)) << "line A stays lit";
}

TEST_F (Faceplate, EveryPointOfAControlTakesItsOwnClickCaptionsAndDrawingsNone)
{
    processor->panel = true;   // the lower panel's controls shown
    openEditor();

    // What the faceplate's tables place, and the control each place holds.
    struct Place { juce::String name; QuendalFaceplate::Bounds bounds; juce::Component* control; };
    std::vector<Place> places;

    for (size_t i = 1; i < QuendalFaceplate::knobs.size(); ++i)
        places.push_back ({ "knob " + juce::String ((int) i), QuendalFaceplate::knobs[i].bounds, window->knobList[(int) i - 1] });

    for (size_t i = 0; i < QuendalFaceplate::switches.size(); ++i)
        places.push_back ({ processor->parameter (QuendalFaceplate::switches[i].parameter)->getName (50),
                            QuendalFaceplate::switches[i].bounds, window->buttonList[(int) i + 1] });

    for (size_t i = 0; i < QuendalFaceplate::boxes.size(); ++i)
        places.push_back ({ "box " + juce::String ((int) i), QuendalFaceplate::boxes[i].bounds, window->boxList[(int) i] });

    constexpr int inset = 3;   // a press this far inside any edge

    for (const auto& place : places)
    {
        const auto& b = place.bounds;
        // The middle of the four edges, then the centre. The right and bottom probes subtract one
        // more pixel so that they lie as far inside as the left and top ones.
        const juce::Point<int> probes[] = {
            { b.x + b.w / 2, b.y + inset }, { b.x + b.w / 2, b.bottom() - 1 - inset },
            { b.x + inset, b.y + b.h / 2 }, { b.right() - 1 - inset, b.y + b.h / 2 },
            { b.x + b.w / 2, b.y + b.h / 2 },
        };

        for (const auto p : probes)
        {
            auto* hit = window->getComponentAt (p);
            // A hit on a child counts as well, since a control may hold components of its own that
            // take the press.
            EXPECT_TRUE (hit == place.control || place.control->isParentOf (hit))
                << place.name << " at " << p.toString() << " is taken by "
                << (hit != nullptr ? typeid (*hit).name() : "nothing")
                << (dynamic_cast<juce::Label*> (hit) != nullptr ? " \"" + static_cast<juce::Label*> (hit)->getText() + "\"" : juce::String());
        }
    }

    // And a press just below the top of each switch toggles it.
    for (int i = 1; i < window->buttonList.size(); ++i)
    {
        auto* button = window->buttonList[i];
        auto& parameter = *button->getParameter();
        const auto before = parameter.getValue();

        // The press goes to the window at the button's place rather than to the button, so
        // anything lying over the button would take it and leave the parameter unchanged.
        click (*window, { (float) button->getBounds().getCentreX(), (float) button->getY() + inset });
        EXPECT_NE (parameter.getValue(), before) << parameter.getName (50);
    }
}
