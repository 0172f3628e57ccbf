/*
 * Checks the look-and-feel at three levels: values it returns directly, such as colours, fonts and
 * bounds; pixels it draws into a transparent image; and its effect on JUCE's global default, which
 * decides the typeface of fonts built elsewhere. Most tests take a fresh instance from the
 * fixture, while the ones about the default create and destroy their own instances, because
 * construction, makeDefaultForFonts() and destruction have to happen in a set order. Typefaces are
 * compared by pointer, which works because the two embedded faces are shared.
 */
#include "support/UiTestFixture.h"
#include "ui/look/OstrelLookAndFeel.h"
#include "ui/look/Artwork.h"
#include "engine/QuendalProcessor.h"
#include "QuendalBinaryData.h"

using ostrel::OstrelLookAndFeel;
using testing_support::UiTest;

namespace
{
    // The image starts cleared to transparent, so alpha 0 at a pixel later proves that nothing was
    // drawn there.
    juce::Image blank (int w, int h)
    {
        return juce::Image (juce::Image::ARGB, w, h, true);
    }

    /** The darkest pixel of a region, by its red channel (the menus draw grey only). */
    juce::Colour darkest (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starts from white, which is also the result if no opaque pixel is darker. Partly
        // transparent pixels are skipped, as their colour is not yet mixed with a background.
        juce::Colour found (0xffffffff);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255 && image.getPixelAt (x, y).getRed() < found.getRed())
                    found = image.getPixelAt (x, y);
        return found;
    }

    // The strongest coverage in the area, 0 if it is untouched. For text this measures its opacity
    // without depending on the exact glyph shapes.
    juce::uint8 highestAlpha (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::uint8 alpha = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                alpha = juce::jmax (alpha, image.getPixelAt (x, y).getAlpha());
        return alpha;
    }

    // A file that cannot be read leaves the block empty; the caller has to check its size before
    // comparing.
    juce::MemoryBlock debianFont (const char* name)
    {
        juce::MemoryBlock bytes;
        juce::File (QUENDAL_FONT_DIR).getChildFile (name).loadFileAsData (bytes);
        return bytes;
    }
}

// GoogleTest builds a new fixture for each test, so a field changed in one test, such as
// menuOpacity, does not reach the next.
class OstrelLookAndFeelTest : public UiTest
{
protected:
    OstrelLookAndFeel lnf;
};

TEST_F (OstrelLookAndFeelTest, SetsTheThirtyTwoColoursOfItsTableAndLeavesTheRestToTheBase)
{
    // The colour is given as alpha, red, green, blue: 0x80d2d2d2 is a light grey at about half
    // opacity, 128 of 255.
    struct Row { int id; int numericId; juce::uint32 argb; };
    const Row rows[] = {
        { juce::PopupMenu::backgroundColourId, 0x1000700, 0x00000000 },
        { juce::PopupMenu::textColourId, 0x1000600, 0xff202020 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x1000900, 0xffd2d2d2 },
        { juce::PopupMenu::highlightedTextColourId, 0x1000800, 0xff151515 },
        { juce::PopupMenu::headerTextColourId, 0x1000601, 0xff202020 },
        { juce::Label::textColourId, 0x1000281, 0xff202020 },
        { juce::Label::textWhenEditingColourId, 0x1000284, 0xff202020 },
        { juce::ComboBox::textColourId, 0x1000a00, 0xffd2d2d2 },
        { juce::ComboBox::arrowColourId, 0x1000e00, 0xffd2d2d2 },
        { juce::BubbleComponent::backgroundColourId, 0x1000af0, 0xf2d2d2d2 },
        { juce::BubbleComponent::outlineColourId, 0x1000af1, 0x73969696 },
        { juce::TooltipWindow::backgroundColourId, 0x1001b00, 0xffd2d2d2 },
        { juce::TooltipWindow::textColourId, 0x1001c00, 0xff202020 },
        { juce::TextButton::buttonColourId, 0x1000100, 0x80d2d2d2 },
        { juce::TextButton::buttonOnColourId, 0x1000101, 0xff3b3b3b },
        { juce::TextButton::textColourOffId, 0x1000102, 0xff000000 },
        { juce::TextButton::textColourOnId, 0x1000103, 0xff202020 },
        { juce::ToggleButton::textColourId, 0x1006501, 0xff202020 },
        { juce::ToggleButton::tickColourId, 0x1006502, 0xff202020 },
        { juce::TextEditor::backgroundColourId, 0x1000200, 0x00000000 },
        { juce::TextEditor::textColourId, 0x1000201, 0xff202020 },
        { juce::TextEditor::outlineColourId, 0x1000205, 0x00000000 },
        { juce::TextEditor::focusedOutlineColourId, 0x1000206, 0x00000000 },
        { juce::TextEditor::highlightColourId, 0x1000202, 0xffa1a1a1 },
        { juce::TextEditor::highlightedTextColourId, 0x1000203, 0xff181818 },
        { juce::CaretComponent::caretColourId, 0x1000204, 0xff535353 },
        { juce::ScrollBar::thumbColourId, 0x1000400, 0xffa1a1a1 },
        { juce::ListBox::backgroundColourId, 0x1002800, 0x00000000 },
        { juce::ListBox::textColourId, 0x1002820, 0xff202020 },
        { juce::Slider::thumbColourId, 0x1001300, 0xff788593 },
        { juce::Slider::trackColourId, 0x1001310, 0xff35495e },
        { juce::Slider::backgroundColourId, 0x1001200, 0xff18191a },
    };

    for (const auto& row : rows)
    {
        // Pins the number behind JUCE's constant as well, so a renumbered id shows up separately
        // from a wrong colour.
        EXPECT_EQ (row.id, row.numericId);
        EXPECT_EQ (lnf.findColour (row.id).getARGB(), row.argb) << std::hex << row.numericId;
    }

    // A plain V4 instance supplies the expected values for ids outside the table, so they need no
    // literals here.
    const juce::LookAndFeel_V4 base;
    for (auto id : { (int) juce::ResizableWindow::backgroundColourId, (int) juce::TooltipWindow::outlineColourId,
                     (int) juce::ComboBox::backgroundColourId })
        EXPECT_EQ (lnf.findColour (id), base.findColour (id)) << std::hex << id;
}

TEST_F (OstrelLookAndFeelTest, StartsWithItsThreeFieldsNativeAlertWindowsAndItsFixedSizes)
{
    // The drawing tests below build on these starting values; changing one shifts their expected
    // pixels too.
    EXPECT_FLOAT_EQ (lnf.highlightDarkening, 0.06f);
    EXPECT_FLOAT_EQ (lnf.menuOpacity, 1.0f);
    EXPECT_FLOAT_EQ (lnf.tickOffsetY, 0.0f);
   #if JUCE_LINUX || JUCE_BSD
    EXPECT_FALSE (lnf.isUsingNativeAlertWindows());   // JUCE has no native alert windows here
   #else
    EXPECT_TRUE (lnf.isUsingNativeAlertWindows());
   #endif

    EXPECT_EQ (lnf.getDefaultMenuBarHeight(), 24);
    EXPECT_EQ (lnf.getPopupMenuBorderSize(), 2);

    juce::ScrollBar bar (true);
    bar.setSize (12, 300);
    EXPECT_EQ (lnf.getMinimumScrollbarThumbSize (bar), 24);
}

TEST (OstrelLookAndFeelFonts, EmbedsDebiansOpenSansRegularAndBoldByteForByte)
{
    const auto regular = debianFont ("OpenSans-Regular.ttf");
    const auto bold = debianFont ("OpenSans-Bold.ttf");
    // Stops here if the system fonts are missing, rather than reporting a mismatch against an
    // empty block.
    ASSERT_GT (regular.getSize(), 0u);
    ASSERT_GT (bold.getSize(), 0u);
    EXPECT_EQ (regular, juce::MemoryBlock (QuendalBinary::OpenSansRegular_ttf, (size_t) QuendalBinary::OpenSansRegular_ttfSize));
    EXPECT_EQ (bold, juce::MemoryBlock (QuendalBinary::OpenSansBold_ttf, (size_t) QuendalBinary::OpenSansBold_ttfSize));

    EXPECT_EQ (OstrelLookAndFeel::getRegularTypeface()->getName(), "Open Sans");
    EXPECT_EQ (OstrelLookAndFeel::getRegularTypeface()->getStyle(), "Regular");
    EXPECT_EQ (OstrelLookAndFeel::getBoldTypeface()->getStyle(), "Bold");
    // Two calls must return the same object, since the other tests identify a face by comparing
    // pointers.
    EXPECT_EQ (OstrelLookAndFeel::getRegularTypeface(), OstrelLookAndFeel::getRegularTypeface());
}

TEST_F (OstrelLookAndFeelTest, PicksTheBoldFaceOnlyForExactlyBoldFonts)
{
    // Bold must be the sole style flag to get the bold face: bold with italic or underline falls
    // back to the regular one. The requested family, "Serif", plays no part in the result.
    struct Row { int flags; bool bold; };
    const Row rows[] = {
        { juce::Font::plain, false }, { juce::Font::bold, true }, { juce::Font::italic, false },
        { juce::Font::bold | juce::Font::italic, false }, { juce::Font::bold | juce::Font::underlined, false },
        { juce::Font::underlined, false },
    };

    for (const auto& row : rows)
    {
        const juce::Font font ("Serif", 20.0f, row.flags);
        EXPECT_EQ (lnf.getTypefaceForFont (font),
                   row.bold ? OstrelLookAndFeel::getBoldTypeface() : OstrelLookAndFeel::getRegularTypeface())
            << row.flags;
    }
}

TEST_F (OstrelLookAndFeelTest, FontsOnTheDefaultTypefaceOrAnUnknownNameComeOutInTheEmbeddedFace)
{
    // The fonts other parts of the editor build by name: the slider popup's and the
    // overlay's on the default typeface, the knob's value font by its own name.
    lnf.makeDefaultForFonts();
    juce::Slider slider;
    // These cover both ways a font can arrive: with no family named, and with a family that is not
    // installed under that name.
    const juce::Font fonts[] = { lnf.getSliderPopupFont (slider), juce::Font (50.0f), juce::Font (14.0f),
                                 juce::Font ("OstrelKnob", "Regular", 14.0f) };

    // getTypefacePtr() resolves through the default look-and-feel, which is why
    // makeDefaultForFonts() has to come first.
    for (const auto& font : fonts)
        EXPECT_EQ (font.getTypefacePtr(), OstrelLookAndFeel::getRegularTypeface()) << font.getTypefaceName();

    EXPECT_EQ (juce::Font (16.0f, juce::Font::bold).getTypefacePtr(), OstrelLookAndFeel::getBoldTypeface());
    EXPECT_FLOAT_EQ (lnf.getSliderPopupFont (slider).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lnf.getSliderPopupFont (slider).getExtraKerningFactor(), 0.01f);
}

TEST (OstrelLookAndFeelDefault, StaysOnALiveInstanceAndGoesBackWhenTheLastIsGone)
{
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    // The test needs a foreign default to return to; an instance left over as default by another
    // test would make the later checks meaningless.
    ASSERT_EQ (dynamic_cast<OstrelLookAndFeel*> (before), nullptr);

    auto first = std::make_unique<OstrelLookAndFeel>();
    auto second = std::make_unique<OstrelLookAndFeel>();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);   // not before an editor asks

    // The first claim holds: the second call registers its instance without displacing the one
    // already in place.
    first->makeDefaultForFonts();
    second->makeDefaultForFonts();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first.get());

    // Destroying the current default hands the role to the surviving instance instead of leaving a
    // dangling default.
    first.reset();   // a second processor's editor keeps its fonts
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second.get());
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), OstrelLookAndFeel::getRegularTypeface());

    // With no instance left, the look-and-feel that was the default at the start comes back.
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

// Walks the default through a processor's life: unchanged by construction, switched by
// createEditor(), restored once the processor is gone.
TEST (OstrelLookAndFeelOwner, TheProcessorOwnsOneAndItsEditorFactoryMakesItTheFontDefault)
{
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    {
        QuendalProcessor processor;
        ASSERT_NE (processor.lookAndFeel, nullptr);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);

        // The caller owns the returned editor. Declared after the processor, it is destroyed
        // before it when the block ends.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), processor.lookAndFeel.get());
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), OstrelLookAndFeel::getRegularTypeface());
    }
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

TEST_F (OstrelLookAndFeelTest, ChoosesLabelFontsByTheLabelsName)
{
    juce::Label label;
    const auto given = juce::Font ("Serif", 20.0f, juce::Font::bold);
    label.setFont (given);

    // This name overrides the label's own font altogether: 20 high on "Serif" becomes the bold
    // embedded face at 27.
    label.setName ("pluginName");
    auto font = lnf.getLabelFont (label);
    EXPECT_EQ (font.getTypefacePtr(), OstrelLookAndFeel::getBoldTypeface());
    EXPECT_FLOAT_EQ (font.getHeight(), 27.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.01f);

    // The opposite case: the label's font comes back untouched, family included.
    label.setName ("ignoreFont");
    EXPECT_EQ (lnf.getLabelFont (label), given);

    // For other names the face follows the same exactly-bold rule as getTypefaceForFont, while the
    // label's size is kept.
    struct Row { int flags; bool bold; };
    for (const auto row : { Row { juce::Font::bold, true }, Row { juce::Font::plain, false },
                            Row { juce::Font::bold | juce::Font::italic, false } })
    {
        label.setName ("caption");
        label.setFont (juce::Font ("Serif", 20.0f, row.flags));
        font = lnf.getLabelFont (label);
        EXPECT_EQ (font.getTypefacePtr(), row.bold ? OstrelLookAndFeel::getBoldTypeface() : OstrelLookAndFeel::getRegularTypeface());
        // Sizes are compared in points because the face changes: two typefaces of equal point size
        // can have different heights in pixels.
        EXPECT_NEAR (font.getHeightInPoints(), label.getFont().getHeightInPoints(), 1.0e-3f);
    }
}

TEST_F (OstrelLookAndFeelTest, GivesComboBoxesTheirFontTextBoundsAndMenuOptionsByName)
{
    // The box's name selects the text height and the number of menu columns. An empty name and
    // "Model" get 14, the others 16, and only "NoiseType" spreads over two columns.
    struct Row { const char* name; float height; int columns; };
    const Row rows[] = { { "", 14.0f, 1 }, { "Model", 14.0f, 1 }, { "SpringType", 16.0f, 1 }, { "NoiseType", 16.0f, 2 },
                         { "Type", 16.0f, 1 }, { "MaterialSwitch", 16.0f, 1 } };

    for (const auto& row : rows)
    {
        juce::ComboBox box (row.name);
        box.setBounds (0, 0, 120, 30);
        juce::Label label;
        lnf.positionComboBoxText (box, label);
        // For a box of 120 x 30 the label starts at (1, 1), keeps the full width and loses 2 in
        // height: 30 - 2 = 28.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 120, 28));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), row.height) << row.name;
        EXPECT_EQ (lnf.getComboBoxFont (box).getTypefacePtr(), OstrelLookAndFeel::getRegularTypeface());

        const auto options = lnf.getOptionsForComboBoxPopupMenu (box, label);
        EXPECT_EQ (options.getTargetComponent(), &box);
        // The menu is at least as wide as the box it opens from.
        EXPECT_EQ (options.getMinimumWidth(), 120);
        EXPECT_EQ (options.getMaximumNumColumns(), row.columns) << row.name;
        EXPECT_EQ (options.getStandardItemHeight(), 28);
        // JUCE keeps item id 0 for "no item", so the menu opens with nothing scrolled into view or
        // preselected.
        EXPECT_EQ (options.getItemThatMustBeVisible(), 0);
        EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
    }
}

TEST_F (OstrelLookAndFeelTest, FillsAHighlightedItemWithTheDarkenedHighlightEvenWhenInactive)
{
    // Draws one item into a fresh transparent image. The flags after the area are, in order,
    // separator, active, highlighted, ticked and submenu; the last argument is the item's own text
    // colour.
    const auto drawItem = [this] (bool active, bool highlighted, const juce::Colour* textColour)
    {
        auto image = blank (200, 24);
        juce::Graphics g (image);
        lnf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, highlighted, false, false, "Item", {}, nullptr, textColour);
        return image;
    };
    // The text is looked for from x = 28 on, while the fill is sampled at x = 8, so neither check
    // sees the other's pixels.
    const juce::Rectangle<int> textArea (28, 0, 60, 24);
    const juce::Colour red (0xffff0000);

    // 0xc6 is the table's highlight 0xd2 darkened by the starting 0.06: 210 / 1.06 = 198.1, and
    // 198 is 0xc6.
    for (const bool active : { true, false })
        EXPECT_EQ (pixel (drawItem (active, true, nullptr), 8, 12).getARGB(), 0xffc6c6c6u) << active;

    // Highlighted, the text takes the table's highlighted text colour over the item's own.
    const auto text = darkest (drawItem (true, true, &red), textArea);
    // Text in the item's own red would never be darker than the 0xc6 fill in the red channel, so a
    // darker grey proves that the table's colour won.
    EXPECT_EQ (text.getRed(), text.getGreen());
    EXPECT_LT (text.getRed(), 0xc6);
    // Without highlight there is no fill at all, only the text on a transparent background.
    const auto plain = drawItem (true, false, &red);
    EXPECT_EQ (pixel (plain, 8, 12).getAlpha(), 0);
    EXPECT_GT (highestAlpha (plain, textArea), 200);

    // Inactive: the text at 0.3 of its opacity.
    const auto activeAlpha = (float) highestAlpha (drawItem (true, false, nullptr), textArea);
    const auto inactiveAlpha = (float) highestAlpha (drawItem (false, false, nullptr), textArea);
    // A ratio of the two peaks cancels out how fully the glyphs cover a pixel. At full coverage it
    // is 76 / 255 = 0.298.
    EXPECT_NEAR (inactiveAlpha / activeAlpha, 0.3f, 0.02f);
}

// In an item 9 high the line falls on row 4, with rows 3 and 5 empty. It is inset by 5 at both
// ends, so of 100 columns 5 to 94 are painted.
TEST_F (OstrelLookAndFeelTest, DrawsASeparatorOnePixelHighHalfWayDown)
{
    auto image = blank (100, 9);
    juce::Graphics g (image);
    lnf.drawPopupMenuItem (g, { 0, 0, 100, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr);

    // 0x4c is 76, or 0.3 of 255 rounded down.
    EXPECT_EQ (pixel (image, 50, 4).getAlpha(), 0x4c);
    // The tolerance covers premultiplied storage: 32 * 76 / 255 is about 9.5, and a stored 9 or 10
    // comes back as roughly 30 or 33.
    EXPECT_NEAR (pixel (image, 50, 4).getRed(), 0x20, 2);
    EXPECT_EQ (pixel (image, 5, 4).getAlpha(), 0x4c);
    EXPECT_EQ (pixel (image, 4, 4).getAlpha(), 0);
    EXPECT_EQ (pixel (image, 95, 4).getAlpha(), 0);
    EXPECT_EQ (pixel (image, 50, 3).getAlpha(), 0);
    EXPECT_EQ (pixel (image, 50, 5).getAlpha(), 0);
}

TEST_F (OstrelLookAndFeelTest, FillsTheMenuBackgroundWithTheHighlightColourAtTheMenuOpacity)
{
    // Half opacity is 127.5, which rounds to 128, and a negative opacity is treated as fully
    // transparent.
    for (const auto [opacity, alpha] : { std::pair { 1.0f, 255 }, std::pair { 0.5f, 128 }, std::pair { -1.0f, 0 } })
    {
        lnf.menuOpacity = opacity;
        auto image = blank (80, 40);
        juce::Graphics g (image);
        lnf.drawPopupMenuBackground (g, 80, 40);
        EXPECT_EQ (pixel (image, 40, 20).getAlpha(), alpha);
        // The exact colour is compared only when opaque, since lower alpha values lose precision
        // in premultiplied pixels.
        if (alpha == 255)
            EXPECT_EQ (pixel (image, 40, 20).getARGB(), 0xffd2d2d2u);
    }
}

TEST_F (OstrelLookAndFeelTest, DrawsATickRingOf10Point78AtXEquals2OnAToggle40High)
{
    // Records the rectangle handed to drawTickBox and then forwards to the real drawing, so a
    // single rendering serves both the geometry and the pixel checks.
    struct Recorder : OstrelLookAndFeel
    {
        void drawTickBox (juce::Graphics& g, juce::Component& c, float x, float y, float w, float h, bool ticked,
                          bool enabled, bool hi, bool down) override
        {
            args = { x, y, w, h };
            OstrelLookAndFeel::drawTickBox (g, c, x, y, w, h, ticked, enabled, hi, down);
        }
        juce::Rectangle<float> args;
    } recorder;

    juce::ToggleButton toggle ("Toggle");
    toggle.setBounds (0, 0, 120, 40);
    toggle.setLookAndFeel (&recorder);
    // args is filled in during painting, so the toggle has to be rendered before it is read.
    auto image = render (toggle);
    toggle.setLookAndFeel (nullptr);

    EXPECT_FLOAT_EQ (recorder.args.getX(), 4.0f);
    EXPECT_FLOAT_EQ (recorder.args.getWidth(), 15.4f);
    // The 15.4 box is centred on the toggle's height: (40 - 15.4) / 2 = 12.3.
    EXPECT_FLOAT_EQ (recorder.args.getY(), 12.3f);

    // The ring: d = 15.4 x 0.7 = 10.78 from x = 2, y = 12.3 + 0.5 + 2.31.
    const float d = 10.78f, left = 2.0f, top = 12.3f + 0.5f + (15.4f - d) * 0.5f;
    // The ring runs from x = 2 to 12.78, so the row through its middle should meet its edge at
    // columns 2 and 12. Columns 0 and 14 lie outside, and column 7 is next to the centre at 7.39.
    const int midY = juce::roundToInt (top + d * 0.5f);
    EXPECT_GT (pixel (image, 2, midY).getAlpha(), 60);                          // left edge
    EXPECT_GT (pixel (image, juce::roundToInt (left + d) - 1, midY).getAlpha(), 60);    // right edge
    EXPECT_EQ (pixel (image, 0, midY).getAlpha(), 0);
    EXPECT_EQ (pixel (image, 14, midY).getAlpha(), 0);
    EXPECT_EQ (pixel (image, 7, midY).getAlpha(), 0);                          // hollow while off

    // Only the toggle state changes between the two renderings, so the colour now found at the
    // centre comes from the tick.
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setLookAndFeel (&lnf);
    image = render (toggle);
    toggle.setLookAndFeel (nullptr);
    EXPECT_EQ (pixel (image, 7, midY).getARGB(), 0xff202020u);                  // the dot when on
}

TEST_F (OstrelLookAndFeelTest, PlacesTooltipsAwayFromThePointerInEachQuadrantAndInsideTheArea)
{
    const juce::Rectangle<int> area (0, 0, 1000, 600);
    // The tip's size depends on its text and font, so it is measured once and the expected
    // positions are worked out from it.
    const auto first = lnf.getTooltipBounds ("Tip", { 100, 100 }, area);
    const int w = first.getWidth(), h = first.getHeight();
    ASSERT_GT (w, 18);
    ASSERT_GT (h, 9);

    struct Row { juce::Point<int> pos; int x, y; };
    // The gap is 24 to the right or 12 to the left, and 6 above or below. For a tip 50 wide at x =
    // 900, the left edge is 900 - 50 - 12 = 838.
    const Row rows[] = {
        { { 100, 100 }, 124, 106 },             // upper left: right of and below the pointer
        { { 900, 100 }, 900 - w - 12, 106 },    // right half: to the left
        { { 100, 500 }, 124, 500 - h - 6 },     // lower half: above
        { { 900, 500 }, 900 - w - 12, 500 - h - 6 },
        { { 500, 300 }, 524, 306 },             // the centre counts as the upper left
    };

    for (const auto& row : rows)
        EXPECT_EQ (lnf.getTooltipBounds ("Tip", row.pos, area), juce::Rectangle<int> (row.x, row.y, w, h))
            << row.pos.toString();

    // Here the pointer is 5 from the right edge and the text is too long for the area, so the
    // bounds have to be limited to it.
    const juce::Rectangle<int> small (0, 0, 60, 30);
    const auto bounds = lnf.getTooltipBounds ("A much longer tip than fits", { 55, 2 }, small);
    EXPECT_TRUE (small.contains (bounds)) << bounds.toString();
}

TEST_F (OstrelLookAndFeelTest, HangsMenusFromTheTargetsParentOrTheOptionsParent)
{
    // Only the parent chain matters here, so the components get no bounds and are never shown.
    juce::Component editor, panel, knob, a, b, c, d, sw, fallback;
    panel.addChildComponent (knob);
    editor.addChildComponent (panel);

    using Options = juce::PopupMenu::Options;
    // A target's direct parent is the normal choice; the options' own parent steps in when there
    // is no target, or when the target has no parent, as with editor.
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (Options().withTargetComponent (&knob)), &panel);
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (Options().withParentComponent (&fallback)), &fallback);
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (Options().withTargetComponent (&editor).withParentComponent (&fallback)),
               &fallback);

    // A "MaterialSwitch" hangs its menu four levels up when there are four.
    sw.setName ("MaterialSwitch");
    c.addChildComponent (sw);
    b.addChildComponent (c);
    a.addChildComponent (b);
    // With just c, b and a above the switch there is no fourth level, so the direct parent is
    // used.
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (Options().withTargetComponent (&sw)), &c);
    // Adding d completes the chain: counting up from the switch gives c, b, a, d, and d is the
    // fourth.
    d.addChildComponent (a);
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (Options().withTargetComponent (&sw)), &d);
}

TEST_F (OstrelLookAndFeelTest, AMenuOpenedOnAKnobInAPanelBecomesAChildOfThePanel)
{
    juce::Component editor, panel, knob;
    editor.setBounds (0, 0, 1000, 330);
    panel.setBounds (100, 50, 400, 250);
    knob.setBounds (20, 20, 60, 60);
    panel.addAndMakeVisible (knob);
    editor.addAndMakeVisible (panel);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lnf);
    menu.addItem (1, "Lock");
    // The same parent rule as above, now exercised through a real menu: the options name only the
    // knob, yet the window has to end up in the panel.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&knob));

    ASSERT_NE (openMenu(), nullptr);
    EXPECT_EQ (openMenu()->getParentComponent(), &panel);
    // Closes the menu while the panel that holds it still exists; both the panel and the menu's
    // target are locals of this test.
    dismissMenus();
}

TEST_F (OstrelLookAndFeelTest, DrawsNoBackgroundOnATextButtonOnePixelWideOrHigh)
{
    // The 20 x 20 case is the control: it shows that the alpha check does detect a background when
    // one is drawn.
    for (const auto size : { juce::Point<int> (1, 20), juce::Point<int> (20, 1), juce::Point<int> (20, 20) })
    {
        juce::TextButton button;
        button.setSize (size.x, size.y);
        auto image = blank (size.x, size.y);
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::white, false, false);
        const bool drawn = highestAlpha (image, image.getBounds()) > 0;
        EXPECT_EQ (drawn, size.x > 1 && size.y > 1) << size.toString();
    }
}

TEST_F (OstrelLookAndFeelTest, LightensTheResizeCornerUnderTheMouse)
{
    // Without the icon there is nothing to draw, so the pixel checks would fail for an unrelated
    // reason.
    if (ostrel::artwork::makeIcon (ostrel::artwork::Icon::resizeCorner) == nullptr)
        GTEST_SKIP() << "the resize-corner icon is not embedded in this build";

    for (const bool over : { false, true })
    {
        auto image = blank (24, 24);
        juce::Graphics g (image);
        lnf.drawCornerResizer (g, 24, 24, over, false);
        // The bracket's bottom-right arm, well inside its stroke.
        EXPECT_EQ (pixel (image, 17, 17).getARGB(), over ? 0xffd3d3d3u : 0x4cd3d3d3u);
        EXPECT_EQ (pixel (image, 4, 4).getAlpha(), 0);
    }
}
