// The faceplate's small drawn graphics: the assembly drawing's dashes, the phase
// symbol, the rounded panel, the disabled veil and the label plate.

#include "support/UiTestFixture.h"
#include "ui/graphics/DelayLineAssemblyGraphic.h"
#include "ui/graphics/DisabledOverlay.h"
#include "ui/graphics/LabelBackground.h"
#include "ui/graphics/PhaseInvertSymbol.h"
#include "ui/graphics/RoundedBoxWithSeparator.h"

using testing_support::UiTest;

namespace
{
    /** The dashes a path holds, as (start, end) distances along the x axis. */
    std::vector<std::pair<float, float>> dashesOf (const juce::Path& path)
    {
        std::vector<std::pair<float, float>> dashes;
        juce::Path::Iterator i (path);

        while (i.next())
        {
            if (i.elementType == juce::Path::Iterator::startNewSubPath)
                dashes.push_back ({ i.x1, i.x1 });
            else if (i.elementType == juce::Path::Iterator::lineTo)
                dashes.back().second = i.x1;
        }

        return dashes;
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    /** Clicks pass through the graphic and its children to the controls below. */
    void expectTransparentToTheMouse (const juce::Component& c)
    {
        bool self = true, children = true;
        c.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
}

class FaceplateGraphics : public UiTest {};

TEST_F (FaceplateGraphics, DashesAlwaysStartWithADashAndDropAShortLastPiece)
{
    using Dashes = std::vector<std::pair<float, float>>;
    struct Row { float length; Dashes expected; };
    const Row rows[] = {
        { 0.0f,  {} },
        { 4.0f,  { { 0, 4 } } },
        { 20.0f, { { 0, 6 }, { 12, 18 } } },
        { 26.0f, { { 0, 6 }, { 12, 18 } } },              // 2 left after the gap: less than half a dash
        { 27.0f, { { 0, 6 }, { 12, 18 }, { 24, 27 } } },  // exactly half a dash stays
    };

    for (const auto& row : rows)
    {
        juce::Path path;
        DelayLineAssemblyGraphic::addDashedLine (path, { 0.0f, 5.0f }, { row.length, 5.0f }, 6.0f, 6.0f);
        EXPECT_EQ (dashesOf (path), row.expected) << "length " << row.length;
    }
}

TEST_F (FaceplateGraphics, TheAssemblyDrawingShowsItsTubesAndDashedFrame)
{
    DelayLineAssemblyGraphic drawing;
    drawing.setBounds (0, 0, 255, 66);
    const auto image = render (drawing, 2.0f);
    UiTest::writePng (image, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quendal-assembly.png"));

    auto inkAt = [&image] (float x, float y) { return image.getPixelAt ((int) (x * 2), (int) (y * 2)).getAlpha() > 60; };

    EXPECT_TRUE (inkAt (40.0f, 25.0f));     // first tube's upper wall
    EXPECT_TRUE (inkAt (180.0f, 34.0f));    // second tube's lower wall
    EXPECT_TRUE (inkAt (83.0f, 2.0f));      // the frame's first dash
    EXPECT_FALSE (inkAt (89.0f, 2.0f));     // its first gap
    EXPECT_FALSE (inkAt (110.0f, 30.0f));   // inside the frame
    EXPECT_EQ (image.getPixelAt (80, 50).withAlpha ((juce::uint8) 255).getARGB(), 0xffacb4b8u);
}

TEST_F (FaceplateGraphics, ThePhaseSymbolIsARingWithASlashInItsColour)
{
    PhaseInvertSymbol symbol;
    symbol.setBounds (0, 0, 40, 40);
    symbol.setColour (juce::Colour (0xffde8e4d));
    const auto image = render (symbol);

    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colour (0xffde8e4d));   // the slash through the centre
    EXPECT_EQ (image.getPixelAt (2, 20), juce::Colour (0xffde8e4d));    // the ring: 4 wide, centred on x 2
    EXPECT_EQ (image.getPixelAt (30, 10).getAlpha(), 0);                // off the slash, inside the ring
}

TEST_F (FaceplateGraphics, TheRoundedPanelHasALighterStripBelowItsSeparator)
{
    RoundedBoxWithSeparator panel;
    panel.setBounds (0, 0, 168, 190);
    panel.setColours (juce::Colour (0xff1e2020), juce::Colour (0xff000000), juce::Colour (0xff373938).withAlpha (0.5f));
    panel.setStripHeight (20);
    panel.setCornerSize (4);
    const auto image = render (panel);
    UiTest::writePng (image, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quendal-panel.png"));

    const int separatorY = 190 - 20 - 3;
    EXPECT_EQ (image.getPixelAt (80, 80), juce::Colour (0xff1e2020));
    EXPECT_EQ (image.getPixelAt (80, separatorY + 8), juce::Colour (0xff1e2020).brighter (0.02f));
    EXPECT_TRUE (near (image.getPixelAt (80, separatorY), juce::Colour (0xff000000), 40));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);   // outside the rounded corner

    expectTransparentToTheMouse (panel);
}

TEST_F (FaceplateGraphics, TheDisabledVeilShowsOnlyWhileTheSectionIsOff)
{
    DisabledOverlay overlay;
    overlay.setBounds (0, 0, 246, 76);
    EXPECT_EQ (render (overlay).getPixelAt (100, 40).getAlpha(), 0);

    overlay.setSectionOn (false);
    const auto veiled = render (overlay).getPixelAt (100, 40);
    EXPECT_EQ (veiled.getAlpha(), DisabledOverlay::veilAlpha);
    EXPECT_TRUE (near (veiled.withAlpha ((juce::uint8) 255), juce::Colour (DisabledOverlay::veilColour)));

    expectTransparentToTheMouse (overlay);
}

TEST_F (FaceplateGraphics, TheLabelPlateIsARoundedDarkGreenFill)
{
    LabelBackground plate;
    plate.setBounds (0, 0, 60, 20);
    const auto image = render (plate);
    EXPECT_EQ (image.getPixelAt (30, 10), juce::Colour (LabelBackground::plateColour));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}
