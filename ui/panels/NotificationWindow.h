#pragma once

#include "NotificationList.h"

namespace ostrel
{

struct Notification;

/** The overlay that lists the notifications: it covers the whole plug-in window,
    darkens it and hangs a light panel below the notifications button, with the rows
    in a scrolling view. Any click on the overlay outside the list fades it away; a
    click on a row opens the row's link and leaves the overlay open.

    The owner adds it as a hidden child over its whole area, calls setAnchor() once
    it knows where the button is, and for each showing clearNotifications(), then
    addNotification() per entry, then showNotifications(). Message thread only.
*/
class NotificationWindow : public juce::Component
{
public:
    static constexpr int panelWidth = 300;
    static constexpr int smallPanelHeight = 66;     // room for one row
    static constexpr int largePanelHeight = 130;    // room for two rows; more scroll
    static constexpr int scrollBarThickness = 12;
    static constexpr int panelDropBelowAnchor = 24;
    static constexpr int fadeMs = 35;

    static constexpr juce::uint32 shadeColour = 0x73000000;
    static constexpr juce::uint32 panelColour = 0xf2d2d2d2;
    static constexpr juce::uint32 panelOutlineColour = 0x73969696;

    /** The notices the notifications button shows instead of the service's entries. */
    static Notification notificationsOffNotice();
    static Notification emptyListNotice();

    NotificationWindow();
    ~NotificationWindow() override;

    /** The point the panel hangs from: its top-right corner lies 24 pixels below it. */
    void setAnchor (int x, int y);

    void clearNotifications();
    void addNotification (const juce::String& title, const juce::String& text,
                          const juce::String& link, const juce::String& id);
    void addNotification (const Notification&);

    /** Sizes the panel for the rows and fades the overlay in. */
    void showNotifications();

    /** The panel as painted: its width loses 10 pixels while no scroll bar can show. */
    juce::Rectangle<int> getPanelBounds() const;

    NotificationList& getList() noexcept          { return list; }
    juce::Viewport& getViewport() noexcept        { return viewport; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;
    int panelHeight = 72;
    int widthAdjustment = 0;
    int panelX = 1, panelY = 1;
    int clickCount = 0;
    int clickThreshold = 1;
    int anchorX = 0, anchorY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};

} // namespace ostrel
