// The seven small components: the bubble, the clickable label and image, the
// loading overlay and the four rounded panels.

#include "support/UiTestFixture.h"
#include "ui/components/OstrelBubble.h"
#include "ui/components/OstrelLabel.h"
#include "ui/components/ImageComponentClick.h"
#include "ui/components/LoadingOverlay.h"
#include "ui/components/RoundedBox.h"
#include "ui/components/OstrelTopBox.h"
#include "ui/components/RoundedBoxBack.h"
#include "ui/components/RoundedBoxFront.h"
#include "ui/look/OstrelLookAndFeel.h"

using testing_support::UiTest;

namespace
{
    // A change message sent asynchronously arrives through the message loop, and several sent
    // close together may merge into one callback. So count tells deliveries, not sends, and is
    // read only after the loop has run.
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override  { ++count; }
        int count = 0;
    };

    constexpr int fadeDoneMs = ostrel::OstrelBubble::fadeMilliseconds + 200;

    /** The red channel of the darkest pixel of a region. */
    int darkest (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starting at the brightest value makes an empty area return 255. The area must lie inside
        // the image: JUCE reads a pixel outside it as transparent black, which would pass for dark
        // ink.
        int found = 255;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                found = juce::jmin (found, (int) image.getPixelAt (x, y).getRed());
        return found;
    }
}

class SmallComponents : public UiTest
{
protected:
    // Google Test builds a new fixture for each test, and this member outlives the components
    // local to a test body.
    ostrel::OstrelLookAndFeel lnf;
};

TEST_F (SmallComponents, ABubbleStartsHiddenAndTransparentAndIgnoresHideThen)
{
    ostrel::OstrelBubble bubble;
    ChangeCounter changes;
    bubble.addChangeListener (&changes);

    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 0.0f);
    EXPECT_TRUE (bubble.isAlwaysOnTop());
    // Derived once, from the height it had then (none): arrow at the bottom edge.
    EXPECT_EQ (bubble.bodyArea, juce::Rectangle<float> (0.5f, 0.5f, 100.0f, 20.0f));
    EXPECT_EQ (bubble.arrowTip, juce::Point<float> (12.5f, -10.0f));

    // Hiding a hidden bubble must not notify. The short run gives a wrongly posted message the
    // chance to arrive; without it the count would be 0 either way.
    bubble.hide();
    runMessageLoop (50);
    EXPECT_EQ (changes.count, 0);
    // Locals are destroyed in reverse order, so the counter dies before the bubble, which would be
    // left with a dangling listener pointer.
    bubble.removeChangeListener (&changes);
}

TEST_F (SmallComponents, ABubbleFadesInAndAClickOnItFadesItOut)
{
    juce::Component parent;
    parent.setBounds (0, 0, 300, 100);
    ostrel::OstrelBubble bubble;
    bubble.setBounds (10, 10, 120, 30);
    parent.addChildComponent (bubble);
    ChangeCounter changes;
    bubble.addChangeListener (&changes);

    bubble.show();
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return bubble.getAlpha() == 1.0f; }, 2000));
    // The alpha can reach 1 while the change message is still queued; the marker runs behind it,
    // so the count is settled afterwards.
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (changes.count, 1);

    // Sent to the parent, the click must find the bubble by its bounds: (20, 20) here is (10, 10)
    // inside the bubble.
    click (parent, { 20.0f, 20.0f });
    EXPECT_FALSE (bubble.isVisible());
    // A fixed run, unlike waiting for the count to reach 2, would also let a surplus third
    // notification show up.
    runMessageLoop (fadeDoneMs);
    EXPECT_EQ (changes.count, 2);
    bubble.removeChangeListener (&changes);
}

TEST_F (SmallComponents, ABubbleWithoutAnArrowIsARoundedBoxInTheLookAndFeelsColours)
{
    ostrel::OstrelBubble bubble;
    bubble.setLookAndFeel (&lnf);
    bubble.setBounds (0, 0, 160, 30);
    bubble.setFont (ostrel::OstrelLookAndFeel::regularFont (16.0f));
    bubble.setText ("Kelvaro DSP team");
    const auto image = render (bubble);
    bubble.setLookAndFeel (nullptr);

    EXPECT_EQ (pixel (image, 3, 15).getAlpha(), 0xf2);                 // the body
    // The snapshot holds premultiplied colour, so reading it back may be off by one: red 210 at
    // alpha 242 is stored as about 199, which divides back to about 209.7.
    EXPECT_NEAR (pixel (image, 3, 15).getRed(), 0xd2, 1);
    EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0);                     // outside the rounded corner
    EXPECT_LT (pixel (image, 80, 15).getRed(), 0xd2);                  // some text in the middle
}

TEST_F (SmallComponents, ALabelCallsItsFunctionOnEveryPressAndShowsTheHand)
{
    OstrelLabel plain, clickable;
    plain.setBounds (0, 0, 80, 20);
    clickable.setBounds (0, 0, 80, 20);

    mouseEnter (plain, { 5.0f, 5.0f });
    mouseDown (plain, { 5.0f, 5.0f });
    EXPECT_EQ (plain.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    int calls = 0;
    clickable.onClick = [&] { ++calls; };
    mouseEnter (clickable, { 5.0f, 5.0f });
    EXPECT_EQ (clickable.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // Each click is a press and a release, so a total of 2 after two clicks also shows that the
    // release doesn't call the function again.
    click (clickable, { 5.0f, 5.0f });
    click (clickable, { 6.0f, 5.0f });
    EXPECT_EQ (calls, 2);
}

TEST_F (SmallComponents, AnImageCallsItsFunctionWhenPressed)
{
    ostrel::ImageComponentClick image;
    image.setBounds (0, 0, 40, 40);
    mouseDown (image, { 1.0f, 1.0f });   // nothing set: nothing happens

    int calls = 0;
    image.onClick = [&] { ++calls; };
    // Only a press is sent, so the call can't come from a release, and the right button counts as
    // well as the left.
    mouseDown (image, { 1.0f, 1.0f }, rightButton);
    EXPECT_EQ (calls, 1);
}

TEST_F (SmallComponents, TheOverlaysDotsGrowToThreeAndStartAgain)
{
    ostrel::LoadingOverlay overlay;
    EXPECT_TRUE (overlay.isAlwaysOnTop());

    juce::StringArray seen;
    for (int tick = 0; tick < 5; ++tick)
    {
        overlay.timerCallback();
        seen.add (overlay.getDots());
    }
    // The fourth tick clears the dots, which shows as the two adjacent bars; the fifth starts
    // again with one.
    EXPECT_EQ (seen.joinIntoString ("|"), ".|..|...||.");
}

TEST_F (SmallComponents, TheOverlayVeilsTheEditorAndFramesItWithDashes)
{
    // Ties the constants to the colours they derive from: brightening takes 0x20 (32) to 255 - 223
    // / 1.15, about 61 or 0x3d, and 0.55 * 255 gives an alpha of about 140 or 0x8c.
    EXPECT_EQ (juce::Colour (0xff202020).brighter (0.15f).getARGB(), ostrel::LoadingOverlay::inkArgb);
    EXPECT_EQ (juce::Colour (0xffc9c9c9).withAlpha (0.55f).getARGB(), ostrel::LoadingOverlay::veilArgb);

    ostrel::LoadingOverlay overlay;
    overlay.setBounds (0, 0, 1000, 330);
    const auto image = render (overlay);

    EXPECT_EQ (pixel (image, 300, 40).getAlpha(), 0x8c);               // the veil
    EXPECT_NEAR (pixel (image, 300, 40).getRed(), 0xc9, 1);
    EXPECT_EQ (pixel (image, 12, 7).getARGB(), 0xff3d3d3du);            // a dash of the top edge
    EXPECT_EQ (pixel (image, 25, 7).getAlpha(), 0x8c);                  // the gap after it
    EXPECT_EQ (pixel (image, 7, 100).getAlpha(), 255);                  // the left edge is dashed too
    // The darkest pixel of a region is used because the exact place of a glyph depends on the
    // font. The limit of 128 lies between the ink (61) and the veil (201).
    EXPECT_LT (darkest (image, { 300, 140, 250, 50 }), 0x80);           // the caption left of the middle
}

TEST_F (SmallComponents, APanelTenPixelsHighIsFilledSevenHighAndOutlinedAtEightAndSeven)
{
    // The middle column keeps clear of the rounded corners, so each sample depends on its row
    // alone.
    constexpr int w = 40, h = 10, x = w / 2;
    const juce::Colour fill (ostrel::RoundedBox::defaultFillArgb), edge (ostrel::RoundedBox::defaultEdgeArgb);

    ostrel::RoundedBox box;
    ostrel::OstrelTopBox top;
    ostrel::RoundedBoxBack back;
    ostrel::RoundedBoxFront front;

    struct Row { juce::Component* panel; bool filled, outlined; };
    for (const auto& row : { Row { &box, true, true }, Row { &top, true, true }, Row { &back, true, false },
                             Row { &front, false, true } })
    {
        row.panel->setSize (w, h);
        const auto image = render (*row.panel);
        // The dereferenced pointer gives the panel's dynamic type, so a failure names the panel
        // being checked.
        SCOPED_TRACE (typeid (*row.panel).name());

        // Both start as true so that the false expected below must have been written by the call.
        bool takesClicks = true, childrenTakeClicks = true;
        row.panel->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        EXPECT_FALSE (takesClicks);
        EXPECT_FALSE (childrenTakeClicks);
        // The first outline covers half the row, alpha about 128; the second covers half of what
        // is left, about 64 more, giving 192. The fill doesn't reach this row, hence 0 for the
        // panel without outlines.
        EXPECT_EQ (pixel (image, x, 0).getAlpha(), row.outlined ? 192 : 0);   // two half-covered outlines
        EXPECT_EQ (pixel (image, x, 4).getARGB(), row.filled ? fill.getARGB() : 0u);

        if (row.outlined)
        {
            // The black outline's lower edge runs along y = 8, the edge outline's along y = 9:
            // the bottom row shows the lighter edge alone, half covered.
            EXPECT_NEAR (pixel (image, x, 9).getAlpha(), 128, 3);
            // Half coverage lowers only the alpha: getPixelAt() undoes the premultiplication, so
            // the red is still the edge colour's.
            EXPECT_NEAR (pixel (image, x, 9).getRed(), edge.getRed(), 2);
            EXPECT_LT (pixel (image, x, 8).getRed(), edge.getRed());
        }
        else
        {
            // Row 7 spans y = 7 to 8 and is still wholly filled, so it has the exact colour; row 8
            // is the first empty one.
            EXPECT_EQ (pixel (image, x, 7).getARGB(), fill.getARGB());   // the fill ends at y = 8
            EXPECT_EQ (pixel (image, x, 8).getAlpha(), 0);
            EXPECT_EQ (pixel (image, x, 9).getAlpha(), 0);
        }
    }
}
