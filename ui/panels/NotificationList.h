#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** The rows of the notification window: one 64-pixel row per notification, as wide
    as the list. Message thread only. */
class NotificationList : public juce::Component
{
public:
    static constexpr int rowHeight = 64;

    /** The words in a notification's id that choose its icon: the feed names its
        version announcements "update-...", the window's own notices "notice-...". */
    static constexpr const char* downloadIconWord = "update";
    static constexpr const char* faceIconWord = "notice";

    /** True for the only links a row opens: https addresses on the maker's own host.
        Anything else ("#", empty, another scheme or host, a host smuggled behind a user
        name) comes from a feed we do not control and opens nothing. */
    static bool isOpenableLink (const juce::String& link);

    /** One row: icon, bold title, body text and the link a click opens. */
    class NotificationEntry : public juce::Component
    {
    public:
        enum class IconKind { none, download, face, news };

        static constexpr juce::uint32 textColour = 0xff202020;
        static constexpr float cornerSize = 9.0f;

        NotificationEntry();
        ~NotificationEntry() override;

        void setContent (const juce::String& title, const juce::String& text,
                         const juce::String& link, const juce::String& id);

        void setLast (bool isLastRow);
        bool isLast() const noexcept                       { return last; }
        bool isHovered() const noexcept                    { return hover; }
        const juce::String& getLink() const noexcept       { return link; }
        const juce::AttributedString& getText() const noexcept  { return text; }
        IconKind getIconKind() const noexcept              { return iconKind; }
        juce::Drawable* getIcon() const noexcept           { return icon.get(); }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        bool last = true;
        bool hover = false;
        juce::AttributedString text;
        std::unique_ptr<juce::Drawable> icon;
        juce::String link;
        IconKind iconKind = IconKind::none;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    NotificationList();
    ~NotificationList() override;

    /** Appends a row and grows the list to hold it. */
    void addNotification (const juce::String& title, const juce::String& text,
                          const juce::String& link, const juce::String& id);

    /** Deletes every row, the last one first. */
    void clear();

    int getNumRows() const noexcept                    { return rows.size(); }
    NotificationEntry* getRow (int index) const noexcept  { return rows[index]; }

    /** Rows added before the list had its width get it here. */
    void resized() override;

private:
    juce::OwnedArray<NotificationEntry> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
};

} // namespace ostrel
