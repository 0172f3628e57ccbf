// What only a real screen shows: menus and windows of the look-and-feel as top-level
// windows of the desktop, under a window manager.

#include "support/UiTestFixture.h"
#include "ui/look/OstrelLookAndFeel.h"

// As a fixture member the look-and-feel outlives the menus and windows that the test bodies create
// as locals.
class LookAndFeelOnScreen : public testing_support::OnScreenUiTest
{
protected:
    ostrel::OstrelLookAndFeel lnf;
};

TEST_F (LookAndFeelOnScreen, AMenuWithoutAParentOpensAsADesktopWindowAndCanBePicked)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lnf);
    menu.addItem (1, "One");
    menu.addItem (2, "Two");

    // A dismissed menu reports 0, so -1 tells "callback not yet run" apart from that.
    int result = -1;
    menu.showMenuAsync (juce::PopupMenu::Options(), [&] (int r) { result = r; });

    auto* window = openMenu();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getParentComponent(), nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    // Showing a window is asynchronous under a window manager, so the message loop has to run
    // before the state can be trusted.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return window->isShowing(); }));
    EXPECT_EQ (menuTexts().joinIntoString ("|"), "One|Two");

    EXPECT_TRUE (chooseMenuItem ("Two"));
    EXPECT_EQ (result, 2);
}

TEST_F (LookAndFeelOnScreen, AWindowOnTheDesktopDrawsThroughTheLookAndFeel)
{
    juce::DocumentWindow window ("Quendal", juce::Colour (0xff2a2d30), juce::DocumentWindow::closeButton);
    window.setLookAndFeel (&lnf);
    window.setUsingNativeTitleBar (true);
    window.setResizable (true, true);
    window.setBounds (100, 100, 300, 200);
    window.setVisible (true);

    EXPECT_TRUE (runMessageLoopUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }));
    // Gives pending resize and paint messages time to arrive after the window has appeared.
    runMessageLoop (100);

    const auto image = render (window);
    // The centre of the 300 x 200 window, clear of borders and the resize corner, shows the plain
    // background colour.
    EXPECT_EQ (pixel (image, 150, 100), juce::Colour (0xff2a2d30));

    window.setLookAndFeel (nullptr);
}
