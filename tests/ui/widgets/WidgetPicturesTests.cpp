// The widgets drawn with the product's artwork, as the faceplate will show them:
// written to /tmp for a look, probed at the places that matter.

#include "WidgetTestSupport.h"
#include "ui/look/Artwork.h"
#include "ui/window/FaceplateLayout.h"
#include "ui/widgets/OstrelBox.h"
#include "ui/widgets/OstrelButton.h"
#include "ui/widgets/OstrelKnob.h"
#include "ui/widgets/OstrelBubbleKnob.h"
#include "ui/widgets/OstrelBubbleEditValueKnob.h"

using namespace widget_tests;

namespace
{
    // Decodes one embedded PNG into an image. loadFrom gives back an invalid image when it cannot
    // decode the bytes, so a caller that depends on the picture has to test isValid() itself, as
    // the first test does for the knob strip.
    juce::Image pictureOf (ostrel::artwork::Picture p)
    {
        const auto png = ostrel::artwork::picture (p);
        return juce::ImageFileFormat::loadFrom (png.data, png.size);
    }

    // Gives the render a known dark ground, which the pixel probes rely on. The brightness of
    // 0xff2a2d31 is its largest channel, 0x31 / 255, about 0.19, so bare background stays below
    // both the 0.35 and the 0.6 threshold. A lighter fill would let the probes pass with nothing
    // drawn.
    struct DarkHost : WidgetHost
    {
        void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (0xff2a2d31)); }
    };
}

class WidgetPictures : public testing_support::UiTest {};

TEST_F (WidgetPictures, ALockedKnobWithItsBubblesABoxWithChevronsAndASwitchDrawAsOnTheFaceplate)
{
    auto amount = makePercent (0.25f);
    amount->setValue (0.5f);
    auto choice = makeChoice (3);
    auto toggle = makeSwitch (true);

    // The host is declared before the widgets and the parameters before both, so on leaving the
    // test the widgets are destroyed first, while their parent and parameters still exist.
    DarkHost host;
    ostrel::OstrelKnob knob, editedKnob;
    ostrel::OstrelBox box;
    ostrel::OstrelButton button;

    const auto large = QuendalFaceplate::stripSize (QuendalFaceplate::Strip::large);
    const auto strip = pictureOf (ostrel::artwork::Picture::largeKnobStrip);
    ASSERT_TRUE (strip.isValid());

    // Both knobs follow the same parameter and differ in position, so one picture shows the held
    // value bubble at x 40 and the open edit bubble at x 160.
    for (auto* k : { &knob, &editedKnob })
    {
        host.addAndMakeVisible (*k);
        k->setTextBoxMode (ostrel::OstrelKnob::TextBoxMode::valueBubble, &host);
        k->bubbleOffsetY = -7.0f;
        k->attachParameter (amount.get(), strip, large.frames, k == &knob ? 40 : 160, 40);
        k->placeLockBadge();
    }

    knob.setLocked (true);
    mouseDown (knob, { 30.0f, 30.0f });   // the value bubble fades in while held
    editedKnob.openEditBubble();

    host.addAndMakeVisible (box);
    // Item ids start at 1 because a JUCE combo box keeps id 0 for "nothing selected".
    for (int i = 0; i < 3; ++i)
        box.addItemWithImage (choice->getChoices()[i], i + 1, {});
    box.attachParameter (choice.get(), 40, 180, 160, 30);
    box.setArrows();
    letPressesThroughTheLabel (box);
    mouseEnter (box, { 80.0f, 15.0f });   // the chevrons fade in

    host.addAndMakeVisible (button);
    button.attachParameter (toggle.get(), pictureOf (ostrel::artwork::Picture::switchImageA),
                            pictureOf (ostrel::artwork::Picture::switchImageB), 280, 40);
    button.placeLockBadge (2);

    // The arrow may not exist yet while the loop spins, hence the null check before isVisible().
    ASSERT_TRUE (runMessageLoopUntil ([&] { return knob.getValueBubble()->isFullyShown()
                                                && box.getRightArrow() != nullptr && box.getRightArrow()->isVisible(); }, 1500));
    // isVisible() turns true whatever the arrow's alpha is, so the fade gets some more time before
    // the picture is taken.
    runMessageLoop (350);

    // Rendered at twice the size, so component coordinates are doubled before pixels are read.
    const auto image = render (host, 2.0f);
    writePng (image, juce::File ("/tmp/quendal-widgets.png"));

    // The badge: 13 pixels at the knob's corner plus 2, above the knob.
    const auto badge = knob.lockBadge.getBounds() * 2;
    EXPECT_EQ (knob.lockBadge.getBounds(), juce::Rectangle<int> (42, 42, 13, 13));
    // The badge's 13 x 13 square covers 26 x 26 = 676 pixels in the image, and more than 20 bright
    // ones are enough. The count shows that a symbol is there, not its exact shape.
    int badgePixels = 0;
    for (int y = badge.getY(); y < badge.getBottom(); ++y)
        for (int x = badge.getX(); x < badge.getRight(); ++x)
            badgePixels += pixel (image, x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (badgePixels, 20);

    // The chevrons in the box's arrow colour, at the hover alpha over the dark ground.
    const auto arrow = box.getRightArrow()->getBoundsInParent().translated (box.getX(), box.getY()) * 2;
    // One bright pixel on the arrow's middle row is enough, since the chevron's stroke has to
    // cross that row somewhere.
    bool arrowDrawn = false;
    for (int x = arrow.getX(); x < arrow.getRight(); ++x)
        arrowDrawn = arrowDrawn || pixel (image, x, arrow.getCentreY()).getBrightness() > 0.35f;
    EXPECT_TRUE (arrowDrawn);
    // Ends the press begun before the render, which had to stay down for the bubble to show.
    mouseUp (knob, { 30.0f, 30.0f });
}

TEST_F (WidgetPictures, TheLockSubmenuShowsItsPadlockBesideLock)
{
    auto amount = makePercent();
    DarkHost host;
    ostrel::OstrelKnob knob;
    host.addAndMakeVisible (knob);
    knob.attachParameter (amount.get(), makeFilmStrip (8, 80, 80), 8, 40, 40);
    knob.placeLockBadge();

    click (knob, { 20.0f, 20.0f }, rightButton);
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    auto* top = openMenu();
    // The keys move the highlight down twice and then open the submenu of the highlighted entry,
    // so this depends on the order of the knob's menu.
    top->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    top->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    top->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    // The submenu counts as open once openMenu() returns something other than the top menu.
    ASSERT_TRUE (runMessageLoopUntil ([top] { return openMenu() != top; }));
    EXPECT_EQ (menuTexts().joinIntoString ("|"), "Lock|---|Lock All|Unlock All");

    const auto image = render (*openMenu(), 2.0f);
    writePng (image, juce::File ("/tmp/quendal-widgets-lock-menu.png"));

    // The icon stands left of "Lock" in the label colour (0xff202020 on the light menu).
    const auto lockItem = menuItems()[0].bounds * 2;
    // The scan covers a square at the row's left end, as wide as the row is high. The label colour
    // has a brightness of 0x20 / 255, about 0.13, well under the 0.3 limit, while the light menu
    // ground lies above it.
    int darkIconPixels = 0;
    for (int y = lockItem.getY(); y < lockItem.getBottom(); ++y)
        for (int x = lockItem.getX(); x < lockItem.getX() + lockItem.getHeight(); ++x)
            darkIconPixels += pixel (image, x, y).getBrightness() < 0.3f ? 1 : 0;
    EXPECT_GT (darkIconPixels, 20);
    dismissMenus();
}
