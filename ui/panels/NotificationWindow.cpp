/*
 * Lays out and fades an overlay that holds a panel and a scrolling list. Once the list is filled,
 * showNotifications() turns the row count into the panel's size and scroll bar, lays everything
 * out again and starts the fade. The panel's position, height and width adjustment are shared
 * state that paint() and getPanelBounds() read, so the layout has to be current before a repaint.
 */
#include "NotificationWindow.h"

#include "core/notifications/PluginNotifications.h"

namespace ostrel
{

namespace
{
    constexpr int viewportInset = 4;
    constexpr int viewportWidthLoss = 6;
    constexpr int viewportHeightLoss = 8;
    constexpr int listWidthLoss = 18;       // the list leaves room for the scroll bar
    constexpr int rowsWithoutScrollBar = 2;
    constexpr int narrowedBy = -10;
    constexpr float cornerSize = 9.0f;
}

Notification NotificationWindow::notificationsOffNotice()
{
    return { "Notifications are switched off",
             "Switch them on in the options menu to hear about new versions.",
             "#", "notice-off" };
}

Notification NotificationWindow::emptyListNotice()
{
    return { "No notifications",
             "Nothing new for now. New versions are announced here.",
             "#", "notice-empty" };
}

NotificationWindow::NotificationWindow()
{
    setAlwaysOnTop (true);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setScrollBarsShown (false, false);
    viewport.setViewedComponent (&list, false);
    addAndMakeVisible (viewport);
}

NotificationWindow::~NotificationWindow()
{
    // The list is declared after the viewport and so is destroyed before it; the view lets go of
    // it first.
    viewport.setViewedComponent (nullptr, false);
}

void NotificationWindow::setAnchor (int x, int y)
{
    anchorX = x;
    anchorY = y;
    resized();
}

void NotificationWindow::clearNotifications()
{
    list.clear();
    list.setSize (list.getWidth(), 0);
}

void NotificationWindow::addNotification (const juce::String& title, const juce::String& text,
                                          const juce::String& link, const juce::String& id)
{
    list.addNotification (title, text, link, id);
}

void NotificationWindow::addNotification (const Notification& n)
{
    addNotification (n.title, n.text, n.link, n.id);
}

void NotificationWindow::showNotifications()
{
    const int n = list.getNumRows();

    // 0 or 1 row gives the small panel and 2 the large one, both painted 290 wide; 3 or more give
    // the large one at 300 with a scroll bar.
    widthAdjustment = n <= rowsWithoutScrollBar ? narrowedBy : 0;
    panelHeight = n < rowsWithoutScrollBar ? smallPanelHeight : largePanelHeight;
    viewport.setScrollBarsShown (n > rowsWithoutScrollBar, false);

    // Called directly, because a new panel height does not change the overlay's own size and so
    // triggers no layout.
    resized();
    repaint();

    animator.fadeIn (this, fadeMs);
    clickCount = 0;
    clickThreshold = 1;
}

juce::Rectangle<int> NotificationWindow::getPanelBounds() const
{
    return { panelX, panelY, panelWidth + widthAdjustment, panelHeight };
}

void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    if (++clickCount < clickThreshold)
        return;

    if (getAlpha() > 0.0f)
    {
        // The fade runs on a snapshot that the animator adds to the parent, so the overlay itself
        // can be hidden at once.
        if (isShowing())
            animator.animateComponent (this, getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);

        setVisible (false);
    }
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (shadeColour));

    const juce::Rectangle<float> panel ((float) panelX + 0.5f, (float) panelY + 0.5f,
                                        (float) (panelWidth + widthAdjustment - 1), (float) (panelHeight - 1));
    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (juce::Colour (panelOutlineColour));
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);
}

void NotificationWindow::resized()
{
    panelX = anchorX - panelWidth;
    panelY = anchorY + panelDropBelowAnchor;

    // An anchor at (500, 30) puts the panel at (200, 54) and the view at (204, 58), 294 wide; less
    // the 12-pixel scroll bar that leaves 282, the list's width.
    viewport.setBounds (panelX + viewportInset, panelY + viewportInset,
                        panelWidth - viewportWidthLoss, panelHeight - viewportHeightLoss);

    // The view places the list at its own top-left corner and scrolls it from there.
    list.setSize (panelWidth - listWidthLoss, list.getNumRows() * NotificationList::rowHeight);
}

} // namespace ostrel
