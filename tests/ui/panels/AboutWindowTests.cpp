/*
 * Drives the about panel with simulated presses and reads back its bounds, texts, click count and
 * visibility, with two checks on rendered pixels. The fixture gives the window a known size and
 * waits out the fade-in before a test body starts. A press on the logo band raises a count that
 * opens the bubble and picks its text, a press on the bubble hides it, and a press elsewhere
 * closes the panel. Showing the panel again resets the count and the text, so the click tables
 * begin their rounds with it.
 */
#include "support/UiTestFixture.h"
#include "PanelTestSupport.h"

#include "ui/look/OstrelLookAndFeel.h"
#include "ui/panels/AboutWindow.h"

#include <regex>

using Line = AboutWindow::Line;
using namespace panel_tests;
using testing_support::UiTest;

namespace
{
// The centred 240 by 304 panel gets its origin from these: (1000 - 240) / 2 = 380 and (330 - 304)
// / 2 = 13. The expected positions below contain those two numbers, so a new size here means new
// numbers there.
constexpr int editorWidth = 1000, editorHeight = 330;

class AboutWindowTest : public UiTest
{
protected:
    // A fade-in that times out here is a fatal failure during construction, and googletest then
    // does not run the test body. The same timeout in a later showPanel call only leaves that
    // function, and the test goes on.
    explicit AboutWindowTest (int w = editorWidth, int h = editorHeight)
    {
        look.makeDefaultForFonts();
        about.setLookAndFeel (&look);
        about.setBounds (0, 0, w, h);
        showPanel();
    }

    ~AboutWindowTest() override  { about.setLookAndFeel (nullptr); }

    void showPanel()
    {
        about.setVisible (false);
        about.show();
        // The fade-in: a transparent panel ignores clicks.
        ASSERT_TRUE (runMessageLoopUntil ([this] { return about.getAlpha() == 1.0f; }));
    }

    juce::Point<int> panelPoint (int x, int y) const  { return about.getPanelBounds().getPosition() + juce::Point<int> (x, y); }

    void press (juce::Point<int> p)  { pressAt (about, p, { &about }); }

    /** Waits until the bubble the logo clicks opened has faded in. */
    bool bubbleShown()
    {
        return runMessageLoopUntil ([this] { return about.getBubble().isVisible() && about.getBubble().getAlpha() == 1.0f; });
    }

    void clickLogo (int times)
    {
        for (int i = 0; i < times; ++i)
            press (panelPoint (120, 35));
    }

    // Declared before about, so it is destroyed after the component that uses it.
    ostrel::OstrelLookAndFeel look;
    AboutWindow about;
};

class TightAboutWindowTest : public AboutWindowTest
{
protected:
    // Makes the window as large as the panel, which moves the panel's origin to (0, 0) and leaves
    // no area outside it.
    TightAboutWindowTest() : AboutWindowTest (AboutWindow::panelWidth, AboutWindow::panelHeight) {}
};
} // namespace

TEST_F (AboutWindowTest, LaysItsLinesOutInTheCentredPanel)
{
    EXPECT_EQ (about.getPanelBounds(), juce::Rectangle<int> (380, 13, 240, 304));

    // y is measured from the panel's top, and 13 is added when comparing: the version line at 93
    // is expected at 106. Labels may overlap, as the 22 pixel heading at 125 ends at 147 while its
    // credit starts at 141.
    struct Case { Line line; int y, height; float font; bool bold; juce::String text; };
    const Case cases[] = {
        { Line::productName,   73,  20, 16.0f, true,  "Quendal" },
        { Line::version,       93,  20, 12.0f, false, "Version 1.0.0 (build " + AboutWindow::getBuildId() + ")" },
        { Line::firstHeading,  125, 22, 14.0f, true,  "DSP & Code" },
        { Line::firstCredit,   141, 22, 14.0f, false, "Kelvaro DSP team" },
        { Line::secondHeading, 170, 22, 14.0f, true,  "Design" },
        { Line::secondCredit,  186, 22, 14.0f, false, "Kelvaro interface team" },
        { Line::thirdHeading,  215, 22, 14.0f, true,  "QA" },
        { Line::thirdCredit,   231, 22, 14.0f, false, "Kelvaro test team" },
    };

    for (const auto& c : cases)
    {
        const auto& label = about.getLine (c.line);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (380, 13 + c.y, 240, c.height)) << c.text;
        EXPECT_EQ (label.getText(), c.text);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.font) << c.text;
        EXPECT_EQ (label.getFont().isBold(), c.bold) << c.text;
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
        // The call overwrites both flags. A label that took clicks would receive a press on the
        // credits itself, and that press has to close the panel.
        bool self = true, children = true;
        label.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << c.text;
    }

    // Relative to the panel the bubble sits at (15, 78), centred by (240 - 210) / 2 = 15 and below
    // the logo band, which ends at 59.
    EXPECT_EQ (about.getBubble().getBounds(), juce::Rectangle<int> (395, 91, 210, 38));
    EXPECT_FALSE (about.getBubble().isVisible());
}

TEST_F (AboutWindowTest, TheBuildIsTheCommitOrTheDayOfTheBuild)
{
    const auto id = AboutWindow::getBuildId().toStdString();
    EXPECT_TRUE (std::regex_match (id, std::regex ("[0-9a-f]{7,40}|[0-9]{4}-[0-9]{2}-[0-9]{2}"))) << id;
}

TEST_F (AboutWindowTest, TheMakerLineIsTwoLinesInsideThePanel)
{
    const auto& maker = about.getLine (Line::maker);
    EXPECT_LE (maker.getBottom(), about.getPanelBounds().getBottom() - 2) << "above the panel's rim";
    EXPECT_EQ (maker.getY(), 13 + 268);

    const auto lines = juce::StringArray::fromLines (maker.getText());
    ASSERT_EQ (lines.size(), 2);
    const auto textArea = maker.getBorderSize().subtractedFrom (maker.getLocalBounds());
    EXPECT_GE ((float) textArea.getHeight(), 2.0f * maker.getFont().getHeight()) << "room for both lines";

    for (const auto& line : lines)
        EXPECT_LE (maker.getFont().getStringWidthFloat (line), (float) textArea.getWidth()) << line;

    // Dark text pixels only inside the panel's rim, none in its last rows or beyond.
    const auto image = render (about);
    const auto panel = about.getPanelBounds();
    int inkInMakerLine = 0;

    // Goes from row 281 down to 329 over the full window width, so text that spills out below or
    // beside the panel is met too.
    for (int y = maker.getY(); y < editorHeight; ++y)
        for (int x = 0; x < editorWidth; ++x)
        {
            const auto p = pixel (image, x, y);
            // The alpha matters because a fully transparent black pixel has brightness 0 and would
            // otherwise count as ink.
            if (p.getAlpha() > 200 && p.getBrightness() < 0.4f)
            {
                EXPECT_TRUE (panel.reduced (2).contains (x, y)) << x << ", " << y;
                if (y >= panel.getBottom() - 4)
                    return;   // one failure is enough to show it
                ++inkInMakerLine;
            }
        }

    EXPECT_GT (inkInMakerLine, 100) << "the maker line is drawn";
}

TEST_F (AboutWindowTest, LogoClicksShowTheBubbleAndChangeItsText)
{
    struct Case { int clicks; bool bubble; const char* text; };
    // The rows lie on both sides of each change: the bubble appears at 4, the text changes at 6,
    // 8, 10, 38 and 42, and 60 shows that the last one stays.
    const Case cases[] = {
        { 1,  false, "You are uncommonly curious!" },
        { 3,  false, "You are uncommonly curious!" },
        { 4,  true,  "You are uncommonly curious!" },
        { 5,  true,  "You are uncommonly curious!" },
        { 6,  true,  "Look behind you,\na Three-Headed Monkey!" },
        { 7,  true,  "Look behind you,\na Three-Headed Monkey!" },
        { 8,  true,  "Banana Hammock." },
        { 9,  true,  "Banana Hammock." },
        { 10, true,  "What happens if you\nclick it 42 times?" },
        { 37, true,  "What happens if you\nclick it 42 times?" },
        { 38, true,  "The answer is..." },
        { 41, true,  "The answer is..." },
        { 42, true,  "42" },
        { 60, true,  "42" },
    };

    for (const auto& c : cases)
    {
        // Resets the count; without it the second row would reach 1 + 3 = 4 clicks and show the
        // bubble too early.
        showPanel();
        clickLogo (c.clicks);

        EXPECT_EQ (about.getLogoClicks(), c.clicks);
        EXPECT_EQ (about.getBubble().isVisible(), c.bubble) << c.clicks << " clicks";
        EXPECT_EQ (about.getBubbleText(), juce::String (c.text)) << c.clicks << " clicks";
        EXPECT_TRUE (about.isVisible()) << "logo clicks never close the panel";
    }
}

TEST_F (AboutWindowTest, TheLogoBandCountsUpToAndWithItsEdges)
{
    struct Case { int x, y; bool logo; };
    // Both edges belong to the band, so it is 241 by 49 positions. A juce::Rectangle of 240 by 48
    // would miss x = 240 and y = 59, because its contains() excludes the right and bottom edges.
    // The panel covers only x 0 to 239, so x = 240 counts although it is one pixel beside it.
    const Case cases[] = {
        { 0,   11, true },   // top-left edge
        { 240, 59, true },   // bottom-right edge
        { 240, 11, true },
        { 0,   59, true },
        { 120, 35, true },
        { 120, 10, false },
        { 120, 60, false },
        { -1,  35, false },
        { 241, 35, false },
    };

    for (const auto& c : cases)
    {
        showPanel();
        press (panelPoint (c.x, c.y));
        EXPECT_EQ (about.getLogoClicks(), c.logo ? 1 : 0) << c.x << ", " << c.y;
        EXPECT_EQ (about.isVisible(), c.logo) << "any other click closes it: " << c.x << ", " << c.y;
    }
}

TEST_F (AboutWindowTest, AClickOutsideTheBandOrTheBubbleClosesIt)
{
    struct Case { const char* where; juce::Point<int> at; };
    // The first two points are in the window's coordinates, the others are relative to the panel.
    // The last one becomes (500, 108), inside the bubble's 395 to 605 by 91 to 129, and shows that
    // a hidden bubble keeps no click from the panel.
    const Case cases[] = {
        { "left of the panel", { 10, 10 } },
        { "right of the panel", { 900, 200 } },
        { "on the credits", panelPoint (120, 150) },
        { "on the maker line", panelPoint (120, 285) },
        { "on the panel's foot", panelPoint (120, 302) },
        { "where the hidden bubble would be", panelPoint (120, 95) },
    };

    for (const auto& c : cases)
    {
        showPanel();
        press (c.at);
        EXPECT_FALSE (about.isVisible()) << c.where;
    }
}

TEST_F (AboutWindowTest, ClickingTheBubbleHidesItAndKeepsThePanel)
{
    clickLogo (4);
    ASSERT_TRUE (bubbleShown());
    ASSERT_TRUE (about.getBubble().isVisible());

    press (about.getLocalPoint (&about.getBubble(), juce::Point<int> (20, 20)));

    EXPECT_FALSE (about.getBubble().isVisible());
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getLogoClicks(), 4);

    // It comes back only after the panel is shown again and the logo clicked four times.
    clickLogo (4);
    // These were the fifth to eighth clicks of the same showing: the bubble opens on reaching
    // four, not on the counts above it.
    EXPECT_FALSE (about.getBubble().isVisible());
    showPanel();
    clickLogo (3);
    EXPECT_FALSE (about.getBubble().isVisible());
    clickLogo (1);
    EXPECT_TRUE (about.getBubble().isVisible());
}

// With the panel filling its window, a point in the bubble's own coordinates would
// fall in the logo band if it were read as the panel's.
TEST_F (TightAboutWindowTest, ABubbleClickIsJudgedInTheBubblesOwnCoordinates)
{
    ASSERT_EQ (about.getPanelBounds().getPosition(), juce::Point<int> (0, 0));
    clickLogo (4);
    ASSERT_TRUE (bubbleShown());
    ASSERT_TRUE (about.getBubble().isVisible());

    struct Case { juce::Point<int> inBubble; };
    // Read as panel points, all three lie in the logo band, with y between 12 and 30 against its
    // 11 to 59, so a mix-up would raise the count from 4 to 5.
    for (const auto& c : { Case { { 20, 20 } }, Case { { 200, 30 } }, Case { { 5, 12 } } })
    {
        if (! about.getBubble().isVisible())
        {
            showPanel();
            clickLogo (4);
            ASSERT_TRUE (bubbleShown());
        }

        const int before = about.getLogoClicks();
        press (about.getLocalPoint (&about.getBubble(), c.inBubble));
        EXPECT_EQ (about.getLogoClicks(), before) << c.inBubble.toString();
        EXPECT_FALSE (about.getBubble().isVisible()) << c.inBubble.toString();
        EXPECT_TRUE (about.isVisible()) << c.inBubble.toString();
    }
}

TEST_F (AboutWindowTest, ShowingAgainStartsTheCountsAndTheTextAfresh)
{
    // Eight clicks leave a later text in place, so a missing reset of either the count or the text
    // would be seen.
    clickLogo (8);
    showPanel();
    EXPECT_EQ (about.getLogoClicks(), 0);
    EXPECT_EQ (about.getBubbleText(), juce::String ("You are uncommonly curious!"));
    press ({ 10, 10 });
    EXPECT_FALSE (about.isVisible()) << "one click outside closes it after every showing";
}

TEST_F (AboutWindowTest, RendersWithTheBubbleShown)
{
    {
        Backdrop plain (about, editorWidth, editorHeight);
        UiTest::writePng (render (plain, 2.0f), pictureFile ("about-panel"));
        plain.removeChildComponent (&about);
    }

    clickLogo (6);
    ASSERT_TRUE (bubbleShown());
    Backdrop backdrop (about, editorWidth, editorHeight);
    // At scale 2, window point (500, 250) is read at pixel (1000, 500).
    const auto image = render (backdrop, 2.0f);
    UiTest::writePng (image, pictureFile ("about-panel-bubble"));

    // The panel's fill at its middle, the backdrop beyond its edge.
    EXPECT_GT (pixel (image, 2 * 500, 2 * 250).getBrightness(), 0.75f);
    EXPECT_LT (pixel (image, 2 * 370, 2 * 160).getBrightness(), 0.5f);
}
