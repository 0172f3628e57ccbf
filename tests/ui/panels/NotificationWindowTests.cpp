/*
 * Checks the notification overlay from the outside: panel size, row layout, fade, clicks, links,
 * icons, hover and the count badge. The window tests share a fixture whose fill() clears the
 * window, adds rows, shows it and waits until it is opaque, because a press on a still transparent
 * window closes nothing. The row tests build a list or a single entry by hand, without a window.
 * Where a press could open a link, a scoped fake stands in for the platform services, so a URL is
 * recorded instead of reaching a browser.
 */
#include "support/RecordingPlatformServices.h"
#include "support/UiTestFixture.h"
#include "PanelTestSupport.h"

#include "core/notifications/PluginNotifications.h"
#include "ui/look/OstrelLookAndFeel.h"
#include "ui/panels/NotificationWindow.h"
#include "ui/panels/OstrelTopNotificationAmount.h"

using ostrel::NotificationList;
using ostrel::NotificationWindow;
using Entry = ostrel::NotificationList::NotificationEntry;
using namespace panel_tests;
using testing_support::ScopedPlatformServices;
using testing_support::UiTest;

namespace
{
constexpr int windowWidth = 1000, windowHeight = 330;
const juce::Point<int> topBarAnchor { 913, 15 };   // the notifications button + (19, 3)

class NotificationEntryTest : public UiTest {};

class NotificationWindowTest : public UiTest
{
protected:
    NotificationWindowTest()
    {
        look.makeDefaultForFonts();   // as the editor does: the rows' fonts name no typeface
        window.setLookAndFeel (&look);
        window.setBounds (0, 0, windowWidth, windowHeight);
        window.setAnchor (topBarAnchor.x, topBarAnchor.y);
    }

    // Gives the window exactly this many rows and shows it. The ids go round in threes, so fill
    // (3) holds an update, a notice and a news row, one for each icon; fill (0) shows an empty
    // list.
    void fill (int rows)
    {
        window.clearNotifications();
        for (int i = 0; i < rows; ++i)
            window.addNotification ("New Version Available: v.1." + juce::String (i) + ".0",
                                    "Log in to your account to download the new version.",
                                    juce::String (ostrel::makerWebAddress) + "/account/?source=pni",
                                    i % 3 == 0 ? "update-fresh-" + juce::String (i) : (i % 3 == 1 ? "notice" : "news"));
        window.showNotifications();
        // The 35 ms fade-in; a click on a transparent overlay does nothing.
        EXPECT_TRUE (runMessageLoopUntil ([this] { return window.getAlpha() == 1.0f; }));
    }

    ~NotificationWindowTest() override  { window.setLookAndFeel (nullptr); }

    // Declared before the window, so it is built first and destroyed last; the destructor above
    // detaches it while both still exist.
    ostrel::OstrelLookAndFeel look;
    NotificationWindow window;
};
} // namespace

TEST_F (NotificationWindowTest, SizesThePanelForTheRowsItHolds)
{
    // The height follows the rows, counted as at least one and at most two, at 64 pixels each plus
    // 2: 66 for none or one, 130 from two on. The third row brings the scroll bar, and the panel
    // grows by 10 pixels.
    struct Case { int rows; int paintedWidth; int height; bool scrollBar; };
    const Case cases[] = {
        { 0, 290, 66, false },
        { 1, 290, 66, false },
        { 2, 290, 130, false },
        { 3, 300, 130, true },
        { 7, 300, 130, true },
    };

    for (const auto& c : cases)
    {
        fill (c.rows);
        SCOPED_TRACE ("rows " + std::to_string (c.rows));

        const auto panel = window.getPanelBounds();
        // The left edge stays at 913 - 300 = 613, so the right edge moves with the width: 903
        // without the scroll bar, 913 with it.
        EXPECT_EQ (panel.getRight(), topBarAnchor.x - 300 + c.paintedWidth);
        EXPECT_EQ (panel.getPosition(), juce::Point<int> (topBarAnchor.x - 300, topBarAnchor.y + 24));
        EXPECT_EQ (panel.getHeight(), c.height);
        EXPECT_EQ (window.getViewport().getVerticalScrollBar().isVisible(), c.scrollBar);
        EXPECT_FALSE (window.getViewport().getHorizontalScrollBar().isVisible());
        EXPECT_EQ (window.getViewport().getScrollBarThickness(), 12);
        EXPECT_EQ (window.getList().getHeight(), c.rows * 64);
        EXPECT_EQ (window.getList().getWidth(), 282);

        // The painted panel ends where its width says: panel inside, shade beyond.
        Backdrop backdrop (window, windowWidth, windowHeight);
        // The window is see-through around the panel, so it is drawn over an opaque backdrop; the
        // brightness beyond the edge is then that of the shade lying on it.
        const auto image = render (backdrop);
        const int y = panel.getY() + 40;
        EXPECT_GT (pixel (image, panel.getRight() - 2, y).getBrightness(), 0.75f)
            << pixel (image, panel.getRight() - 2, y).toDisplayString (true);
        EXPECT_LT (pixel (image, panel.getRight() + 2, y).getBrightness(), 0.3f);
        EXPECT_TRUE (window.isVisible());
        UiTest::writePng (image, pictureFile ("notification-window-" + juce::String (c.rows)));
    }
}

TEST_F (NotificationWindowTest, RowsStackDownTheListAndOnlyTheLastHasNoSeparator)
{
    fill (3);
    auto& list = window.getList();
    ASSERT_EQ (list.getNumRows(), 3);

    const auto image = render (list);

    for (int i = 0; i < 3; ++i)
    {
        auto* row = list.getRow (i);
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, i * 64, 282, 64));
        EXPECT_EQ (row->isLast(), i == 2);

        // A one-pixel line centred on y = 61 covers rows 60 and 61 by half each.
        for (int y : { i * 64 + 60, i * 64 + 61 })
        {
            // x = 3 lies left of the icon, which starts at 5. Half coverage leaves the line at
            // about half alpha, so the colour is compared with alpha set to full, and the alpha is
            // checked apart against 0x70, a little below half.
            const auto separator = pixel (image, 3, y);
            if (i < 2)
            {
                EXPECT_TRUE (near (separator.withAlpha (1.0f), juce::Colour (0xff202020), 4)) << separator.toDisplayString (true);
                EXPECT_GT (separator.getAlpha(), 0x70);
            }
            else
            {
                EXPECT_LT (separator.getAlpha(), 20);
            }
        }
    }
}

TEST_F (NotificationWindowTest, AShowingStartsFromAClearedList)
{
    // fill() clears first, so the second call must leave one row and not four. That row must also
    // be marked as last, and the list must shrink from 192 to 64 pixels.
    fill (3);
    fill (1);
    EXPECT_EQ (window.getList().getNumRows(), 1);
    EXPECT_TRUE (window.getList().getRow (0)->isLast());
    EXPECT_EQ (window.getList().getHeight(), 64);
}

TEST_F (NotificationWindowTest, AClickOnTheShadeClosesItAndAClickOnARowDoesNot)
{
    ScopedPlatformServices services;

    struct Case { const char* what; juce::Point<int> at; bool staysOpen; };
    // The panel for one row, worked out from the anchor: x = 913 - 300, y = 15 + 24. Only its
    // position and bottom edge are used below.
    const auto panel = juce::Rectangle<int> (613, 39, 300, 66);
    // The last case presses (614, 40), inside the panel but outside the list: it is the row that
    // keeps the window open, not the panel as a whole.
    const Case cases[] = {
        { "a row", panel.getPosition() + juce::Point<int> (40, 20), true },
        { "the shade beside the panel", { 100, 100 }, false },
        { "the shade below the panel", { 700, panel.getBottom() + 10 }, false },
        { "the panel's rim outside the list", panel.getPosition() + juce::Point<int> (1, 1), false },
    };

    for (const auto& c : cases)
    {
        // Refilled for each case, because a press that closes the window leaves it hidden for the
        // next one.
        fill (1);
        pressAt (window, c.at);
        EXPECT_EQ (window.isVisible(), c.staysOpen) << c.what;
    }
}

TEST_F (NotificationWindowTest, FadesInAndIgnoresClicksWhileStillTransparent)
{
    EXPECT_FALSE (window.isVisible()) << "hidden until the first showing";

    // Shown by hand here, since fill() would wait for the fade to end and the transparent state
    // could not be seen.
    window.addNotification (NotificationWindow::emptyListNotice());
    window.showNotifications();
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getAlpha(), 0.0f);

    pressAt (window, { 100, 100 });
    EXPECT_TRUE (window.isVisible()) << "a click before the fade has begun closes nothing";

    EXPECT_TRUE (runMessageLoopUntil ([this] { return window.getAlpha() == 1.0f; }, 500));
    pressAt (window, { 100, 100 });
    EXPECT_FALSE (window.isVisible());
}

TEST_F (NotificationWindowTest, FixedNoticesOpenNothingAndShowTheFace)
{
    ScopedPlatformServices services;

    for (const auto& notice : { NotificationWindow::notificationsOffNotice(), NotificationWindow::emptyListNotice() })
    {
        window.clearNotifications();
        window.addNotification (notice);
        window.showNotifications();

        auto* row = window.getList().getRow (0);
        EXPECT_EQ (row->getIconKind(), Entry::IconKind::face) << notice.title;
        EXPECT_EQ (row->getLink(), "#");
        EXPECT_EQ (row->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
        pressAt (window, window.getLocalPoint (row, juce::Point<int> (40, 20)));
    }

    EXPECT_TRUE (services->urls.empty());
}

TEST_F (NotificationEntryTest, OpensOnlyHttpsLinksOnTheMakersOwnHost)
{
    ScopedPlatformServices services;

    struct Case { const char* link; bool opens; };
    // A link opens only when its scheme is https and its host is exactly the maker's, both in any
    // letter case, followed by the end, a path or a query. A longer or shorter host name, a user
    // name, a port, a dot after the host, a backslash or white space gets it refused.
    const Case cases[] = {
        { "https://www.kelvaro.com/account/?source=pni", true },
        { "https://www.kelvaro.com", true },
        { "HTTPS://WWW.Kelvaro.COM/news#today", true },
        { "https://www.kelvaro.com?x=1", true },
        { "", false },
        { "#", false },
        { "http://www.kelvaro.com/account/", false },
        { "ftp://www.kelvaro.com/", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "https://kelvaro.com/", false },
        { "https://www.kelvaro.com.example.net/", false },
        { "https://example.net/?www.kelvaro.com", false },
        { "https://www.kelvaro.com@example.net/", false },
        { "https://user@www.kelvaro.com/", false },
        { "https://www.kelvaro.com:8443/", false },
        { "https://www.kelvaro.com./", false },
        { "https://www.kelvaro.com\\@example.net/", false },
        { "https://www.kelvaro.com/ account", false },
        { "https://www.kelvaro.com/\naccount", false },
        { " https://www.kelvaro.com/", false },
    };

    for (const auto& c : cases)
    {
        services->urls.clear();
        NotificationList list;
        list.setSize (282, 0);
        list.addNotification ("Title", "Text", c.link, "news");
        auto* row = list.getRow (0);

        click (*row, { 40.0f, 20.0f });

        EXPECT_EQ (services->urls.size(), c.opens ? 1u : 0u) << "[" << c.link << "]";
        if (c.opens && services->urls.size() == 1)
        {
            EXPECT_TRUE (services->urls[0].toString (true).startsWithIgnoreCase ("https://www.kelvaro.com"))
                << services->urls[0].toString (true);
        }

        // The cursor must agree with the click: the hand shows only over a row that opens
        // something.
        const auto expectedCursor = c.opens ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
        EXPECT_EQ (row->getMouseCursor(), juce::MouseCursor (expectedCursor)) << "[" << c.link << "]";
    }
}

TEST_F (NotificationEntryTest, PicksItsIconByTheWordsInTheId)
{
    struct Case { const char* id; Entry::IconKind icon; };
    // The word update wins over notice wherever it stands, so notice-update gets the download
    // icon. Without either word, as with the empty id, the icon is news; the match is
    // case-sensitive, so UPDATE counts as neither.
    const Case cases[] = {
        { "update-fresh-120", Entry::IconKind::download },
        { "notice-update", Entry::IconKind::download },
        { "notice-off", Entry::IconKind::face },
        { "fresh-news", Entry::IconKind::news },
        { "", Entry::IconKind::news },
        { "UPDATE", Entry::IconKind::news },
    };

    for (const auto& c : cases)
    {
        Entry row;
        row.setSize (282, 64);
        row.setContent ("Title", "Text", "#", c.id);
        EXPECT_EQ (row.getIconKind(), c.icon) << c.id;

        auto* icon = row.getIcon();
        ASSERT_NE (icon, nullptr);
        EXPECT_EQ (icon->getParentComponent(), &row);
        // The icon's canvas, centred and kept in proportion, fills (5, 5, 15, 15) along its longer side.
        const auto fitted = icon->getDrawableBounds().transformedBy (icon->getTransform());
        EXPECT_TRUE (juce::Rectangle<float> (4.99f, 4.99f, 15.02f, 15.02f).contains (fitted)) << c.id << " " << fitted.toString();
        // The longer side must reach 15, so an icon that is merely small enough to fit fails.
        EXPECT_NEAR (juce::jmax (fitted.getWidth(), fitted.getHeight()), 15.0f, 0.01f) << c.id;
        EXPECT_NEAR (fitted.getCentreX(), 12.5f, 0.01f) << c.id;
        EXPECT_NEAR (fitted.getCentreY(), 12.5f, 0.01f) << c.id;
    }

    // A new content replaces the icon rather than piling one on another.
    Entry row;
    row.setContent ("a", "b", "#", "update");
    row.setContent ("a", "b", "#", "notice");
    // The icon is the row's only child component, so one child means the old icon is gone; any
    // other child added to the row would change this count.
    EXPECT_EQ (row.getNumChildComponents(), 1);
}

TEST_F (NotificationEntryTest, HoverFillsTheRowWithTheBrightenedMenuHighlight)
{
    ostrel::OstrelLookAndFeel look;   // its menu highlight is 0xffd2d2d2

    Entry row;
    row.setLookAndFeel (&look);
    row.setSize (282, 64);
    row.setContent ("Title", "Text", "#", "news");

    const auto e = eventAt (row, {}, {});

    EXPECT_LT (pixel (row.createComponentSnapshot (row.getLocalBounds()), 3, 40).getAlpha(), 10);

    row.mouseEnter (e);
    EXPECT_TRUE (row.isHovered());
    const auto lit = pixel (row.createComponentSnapshot (row.getLocalBounds()), 3, 40);
    // 0xd5 is three steps lighter than the look's 0xd2, and alpha 242 of 255 is about 95 % opaque.
    EXPECT_TRUE (near (lit, juce::Colour ((juce::uint8) 0xd5, (juce::uint8) 0xd5, (juce::uint8) 0xd5, (juce::uint8) 242), 3)) << lit.toDisplayString (true);
    // The row is 64 high, so the fill ends at 58 and y = 60 must stay clear. A separator would
    // cross the same pixel; this row, outside a list, draws none.
    EXPECT_LT (pixel (row.createComponentSnapshot (row.getLocalBounds()), 3, 60).getAlpha(), 10)
        << "the highlight stops 6 pixels above the row's bottom";

    row.mouseExit (e);
    EXPECT_FALSE (row.isHovered());
    row.setLookAndFeel (nullptr);
}

TEST (OstrelTopNotificationAmount, ShowsTheCountOnlyWhenThereIsOne)
{
    struct Case { int count; bool drawn; };
    const Case cases[] = { { -1, false }, { 0, false }, { 1, true }, { 12, true } };

    for (const auto& c : cases)
    {
        ostrel::OstrelTopNotificationAmount badge;
        badge.setBounds (906, 9, 11, 16);
        badge.setCount (c.count);
        const auto image = badge.createComponentSnapshot (badge.getLocalBounds());

        // The number is told from the box by its green: the box has 0x4f, which is 79, far below
        // the 180 asked for. Blended edge pixels may fall into neither count but still add to any.
        int red = 0, light = 0, any = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                any += p.getAlpha() > 0;
                red += near (p, juce::Colour (0xffe74f47), 4);
                light += p.getAlpha() > 200 && p.getGreen() > 180;
            }

        SCOPED_TRACE ("count " + std::to_string (c.count));
        if (c.drawn)
        {
            EXPECT_GT (red, 60);
            EXPECT_GT (light, 3) << "the number is written on the red";
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the box leaves a pixel free all round";
        }
        else
        {
            EXPECT_EQ (any, 0);
        }

        // Both start as true, so the checks fail unless the badge reports false; clicks then pass
        // through to whatever lies beneath.
        bool self = true, children = true;
        badge.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        if (c.count == 1)
            UiTest::writePng (badge.createComponentSnapshot (badge.getLocalBounds(), true, 8.0f), pictureFile ("notification-badge-1"));
    }
}
