// The routing diagram: its layout per coil mode, the paths it draws and its A and B boxes.

#include "support/UiTestFixture.h"
#include "ui/graphics/CoilModeGraphic.h"

using testing_support::UiTest;

namespace
{
    using R = juce::Rectangle<int>;

    // Sets the diagram's routing and checks where its boxes land, which lines appear and how the A
    // and B boxes follow a parameter. Lines are tested by sampling the rendered image at points
    // worked out from the box positions, with alphaAround() allowing for antialiasing.
    // GestureCounter listens to a parameter and records the values and gestures that a click
    // causes. The fixture gives the diagram one fixed size, on which the coordinates in the layout
    // and path tests depend.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override          { values.push_back (v); }
        // The conditional picks one of the two counters, so an unbalanced gesture shows up as
        // begun differing from ended.
        void parameterGestureChanged (int, bool starting) override  { (starting ? begun : ended)++; }
        std::vector<float> values;
        int begun = 0, ended = 0;
    };

    /** The strongest alpha in a small square: a one-pixel line falls across two rows. */
    float alphaAround (const juce::Image& image, int x, int y)
    {
        // Reads the 3 by 3 pixels around the point, so callers must keep it at least one pixel
        // away from any box or other line they don't mean to measure.
        float a = 0.0f;

        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                a = juce::jmax (a, image.getPixelAt (x + dx, y + dy).getFloatAlpha());

        return a;
    }
}

class CoilModeGraphicTest : public UiTest
{
protected:
    CoilModeGraphicTest()
    {
        // The expected positions follow from this size: out1 starts at x 134 = 166 - 5 - 27 and
        // in2 at y 47 = 79 - 5 - 27.
        diagram.setBounds (0, 0, 166, 79);   // the faceplate's size
    }

    void show (int mode, bool direct = true, bool send = true)
    {
        diagram.setRouting (mode, direct, send);
    }

    CoilModeGraphic diagram;
};

TEST_F (CoilModeGraphicTest, SizesItsBoxesFromItsWidthWithTheirMinimums)
{
    // The values here fit a sixth of the width, at least 20, for the side and a fifth, at least
    // 35, for the width. 166 gives 27 and 33, raised to 35; 60 gives 10 and 12, both raised; 300
    // gives 50 and 60.
    EXPECT_EQ (diagram.boxSide, 27);
    EXPECT_EQ (diagram.boxWidth, 35);

    diagram.setSize (60, 40);
    EXPECT_EQ (diagram.boxSide, 20);
    EXPECT_EQ (diagram.boxWidth, 35);

    diagram.setSize (300, 100);
    EXPECT_EQ (diagram.boxSide, 50);
    EXPECT_EQ (diagram.boxWidth, 60);
}

TEST_F (CoilModeGraphicTest, PlacesTheBoxesOfEachCoilMode)
{
    struct Row { int mode; R boxA, boxB; bool nodeShown; R node; const char* inLabels; };
    // Modes 1, 2 and 4 share one stacked layout: the boxes start at x 65, centred in 166, with a
    // one-pixel gap between A's end at y 39 and B's start at 40. Only mode 3 shows the node, and
    // only mode 4 changes the labels.
    const Row rows[] = {
        { 0, { 44, 26, 35, 27 }, { 86, 26, 35, 27 }, false, {},               "LR" },
        { 1, { 65, 17, 35, 22 }, { 65, 40, 35, 22 }, false, {},               "LR" },
        { 2, { 65, 17, 35, 22 }, { 65, 40, 35, 22 }, false, {},               "LR" },
        { 3, { 51, 26, 35, 27 }, { 95, 26, 35, 27 }, true,  { 33, 32, 14, 14 }, "LR" },
        { 4, { 65, 17, 35, 22 }, { 65, 40, 35, 22 }, false, {},               "MS" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("mode " + juce::String (row.mode));
        // All rows use the same diagram, so mode 4 after mode 3 also checks that the node is
        // hidden again.
        show (row.mode);

        EXPECT_EQ (diagram.in1.getBounds(), R (5, 5, 27, 27));
        EXPECT_EQ (diagram.in2.getBounds(), R (5, 47, 27, 27));
        EXPECT_EQ (diagram.out1.getBounds(), R (134, 5, 27, 27));
        EXPECT_EQ (diagram.out2.getBounds(), R (134, 47, 27, 27));
        EXPECT_EQ (diagram.boxA.getBounds(), row.boxA);
        EXPECT_EQ (diagram.boxB.getBounds(), row.boxB);
        EXPECT_EQ (diagram.sum.isVisible(), row.nodeShown);

        if (row.nodeShown)
            EXPECT_EQ (diagram.sum.getBounds(), row.node);

        EXPECT_EQ (diagram.in1.label + diagram.in2.label, row.inLabels);
        EXPECT_EQ (diagram.out1.label + diagram.out2.label, row.inLabels);
        EXPECT_EQ (diagram.boxA.label + diagram.boxB.label, "AB");
    }
}

TEST_F (CoilModeGraphicTest, AModeOutsideTheFiveKeepsThePositionsAndDrawsNoPaths)
{
    show (1);
    // Mode 1 goes first to give the boxes known positions; the unknown mode is stored but must not
    // move them.
    show (5);

    EXPECT_EQ (diagram.mode, 5);
    EXPECT_EQ (diagram.boxA.getBounds(), R (65, 17, 35, 22));

    // Only the boxes are drawn: the dry path's track between the boxes stays empty.
    const auto image = render (diagram);
    // In mode 1 the dry path passes this point, which lies between A's right edge and out1, so
    // exactly 0 means no line was drawn.
    EXPECT_EQ (alphaAround (image, 115, 13), 0.0f);
}

TEST_F (CoilModeGraphicTest, SendAndDirectRemoveTheirOwnPathsOnly)
{
    // Parallel: in1 -> A runs from (31, y1) to (66, 28); the dry path along y 13 above A.
    struct Probe { bool direct, send; float inputPath, dryPath, echoPath; };
    // 1 means the path is visible and 0 that it is absent. The input path follows send, the dry
    // path follows direct, and the echo path stays in all four cases.
    const Probe probes[] = {
        { true,  true,  1, 1, 1 },
        { true,  false, 0, 1, 1 },
        { false, true,  1, 0, 1 },
        { false, false, 0, 0, 1 },
    };

    for (const auto& p : probes)
    {
        SCOPED_TRACE (juce::String ("direct ") + (p.direct ? "on" : "off") + ", send " + (p.send ? "on" : "off"));
        show (1, p.direct, p.send);
        const auto image = render (diagram);

        // The input path's midpoint: y1 is in1's lower track (23) with Direct, its middle (18) without.
        const int inputY = p.direct ? 25 : 23;
        // From (31, 23) to (66, 28) the line is at about y 25 halfway; from (31, 18) it is at 23.
        // x 48 lies between in1 and A, so neither box adds to the alpha.
        EXPECT_EQ (alphaAround (image, 48, inputY) > 0.2f, p.inputPath > 0);
        EXPECT_EQ (alphaAround (image, 115, 13) > 0.2f, p.dryPath > 0);
        // A's output: (99, 28) -> (135, y1).
        const int echoY = p.direct ? 25 : 23;
        // The same sum on the output side: from (99, 28) to y 23 or 18 at x 135, the line passes x
        // 117 at about 25 or at 23.
        EXPECT_EQ (alphaAround (image, 117, echoY) > 0.2f, p.echoPath > 0);
    }
}

TEST_F (CoilModeGraphicTest, PingPongCrossesTheEchoPaths)
{
    // With direct and send off, the input and dry paths are gone and the echo paths end at the
    // middle of the output boxes.
    show (2, false, false);
    const auto image = render (diagram);

    // A (middle y 28) runs down to out2's middle (60), B (middle 51) up to out1's (18).
    EXPECT_GT (alphaAround (image, 117, 44), 0.2f);
    // At x 117 A's line is at y 44 and B's at about 34, so rows 27 to 29 must be empty. Uncrossed,
    // the lines would pass near 23 and 55 and miss the first sample.
    EXPECT_EQ (alphaAround (image, 117, 28), 0.0f);

    testing_support::UiTest::writePng (image, juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                  .getChildFile ("quendal-routing-pingpong.png"));
}

TEST_F (CoilModeGraphicTest, DrawsItsLinesInTheBrightenedLineColour)
{
    EXPECT_EQ (CoilModeGraphic::lineColour().getARGB(), 0xffb3b7bbu);

    show (1, true, false);
    const auto image = render (diagram);

    // The dry path lies across rows 12 and 13; its colour shows through the partial alpha.
    const auto c = image.getPixelAt (115, 12).getFloatAlpha() > image.getPixelAt (115, 13).getFloatAlpha()
                       ? image.getPixelAt (115, 12) : image.getPixelAt (115, 13);
    // The tolerance of about five steps in 255 covers the rounding of a colour stored multiplied
    // by a partial alpha; taking the stronger row keeps that error small.
    EXPECT_NEAR (c.getFloatRed(), 0xb3 / 255.0f, 0.02f);
    EXPECT_NEAR (c.getFloatBlue(), 0xbb / 255.0f, 0.02f);
}

TEST_F (CoilModeGraphicTest, AChangeDuringALayoutWaitsForTheTimer)
{
    show (0);
    // Set by hand to stand for a routing change that arrives while the boxes are being placed.
    diagram.layoutInProgress = true;
    diagram.setRouting (1, true, true);

    EXPECT_EQ (diagram.mode, 1);
    EXPECT_TRUE (diagram.isTimerRunning());
    // The mode is stored at once, but A still has its mode 0 position until the timer has run.
    EXPECT_EQ (diagram.boxA.getBounds(), R (44, 26, 35, 27));

    // Cleared before the loop runs, so that the timer finds no layout in progress and can move the
    // boxes.
    diagram.layoutInProgress = false;
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! diagram.isTimerRunning(); }, 2000));
    EXPECT_EQ (diagram.boxA.getBounds(), R (65, 17, 35, 22));
}

TEST_F (CoilModeGraphicTest, AClickOnAnEchoBoxTogglesItsSwitchInOneGesture)
{
    juce::AudioParameterBool enable ({ "EchoAEnable", 1 }, "Echo A Enable", true);
    GestureCounter counter;
    enable.addListener (&counter);
    diagram.boxA.parameter = &enable;

    click (diagram, { 60.0f, 30.0f });   // inside A in the serial layout
    // AudioParameterBool declares getValue() private; it is public in the base class, hence the
    // cast.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (enable).getValue(), 0.0f);
    click (diagram, { 60.0f, 30.0f });
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (enable).getValue(), 1.0f);

    EXPECT_EQ (counter.begun, 2);
    EXPECT_EQ (counter.ended, 2);
    // One value per click, with one begin and one end each, so a host can record a click as a
    // single change.
    EXPECT_EQ (counter.values, (std::vector<float> { 0.0f, 1.0f }));

    // A click on an input box reaches the diagram, which has no callback in the product.
    int diagramClicks = 0;
    diagram.onClick = [&diagramClicks] { ++diagramClicks; };
    // (10, 10) is inside in1. The parameter must keep its value, as only the echo boxes switch it.
    click (diagram, { 10.0f, 10.0f });
    EXPECT_EQ (diagramClicks, 1);
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (enable).getValue(), 1.0f);

    // counter is destroyed before enable, so the parameter must let go of it first.
    enable.removeListener (&counter);
}

TEST_F (CoilModeGraphicTest, AnEchoBoxFollowsItsParameterAndVeilsWhenItIsZero)
{
    // The range is 0 to 1, so the normalised values set below are also the level itself.
    juce::AudioParameterFloat level ({ "Level", 1 }, "Level", 0.0f, 1.0f, 1.0f);
    auto& box = diagram.boxA;
    box.parameter = &level;
    box.setSize (35, 27);

    struct Row { float value; bool changes; bool on; };
    // The first row reports no change because the box starts out on. 0.3 counts as on, and its
    // repeated row expects updateState() to return true again although on stays the same.
    const Row rows[] = { { 1.0f, false, true }, { 0.0f, true, false }, { 0.3f, true, true }, { 0.3f, true, true } };

    for (const auto& row : rows)
    {
        static_cast<juce::AudioProcessorParameter&> (level).setValueNotifyingHost (row.value);
        EXPECT_EQ (box.updateState(), row.changes) << row.value;
        EXPECT_EQ (box.on, row.on) << row.value;
    }

    static_cast<juce::AudioProcessorParameter&> (level).setValueNotifyingHost (1.0f);
    // updateState() brings the parameter's new value into the box, so it comes before each render.
    box.updateState();
    const auto lit = render (box).getPixelAt (4, 20);
    static_cast<juce::AudioProcessorParameter&> (level).setValueNotifyingHost (0.0f);
    box.updateState();
    const auto veiled = render (box).getPixelAt (4, 20);

    EXPECT_EQ (lit, juce::Colour (CoilModeGraphic::bodyColour));
    EXPECT_LT (veiled.getBrightness(), lit.getBrightness());
    // Builds the expected colour by laying the veil over the body with its alpha; the tolerance of
    // 1 is for rounding.
    const auto expected = juce::Colour (CoilModeGraphic::bodyColour)
                              .overlaidWith (juce::Colour (CoilModeGraphic::veilColour).withAlpha (CoilModeGraphic::veilAlpha));
    EXPECT_NEAR (veiled.getRed(), expected.getRed(), 1);
    EXPECT_NEAR (veiled.getBlue(), expected.getBlue(), 1);

    // The value is still 0, so only the flag can make updateState() return true, and that call
    // also clears it.
    box.dirty = true;
    EXPECT_TRUE (box.updateState());
    EXPECT_FALSE (box.dirty);
}
