#pragma once

#include "../settings/SettingsStore.h"
#include "../settings/SettingsKeys.h"

namespace ostrel
{

/** One entry of the notification list. */
struct Notification
{
    juce::String title;
    juce::String text;
    juce::String link;   // empty or "#" for none
    juce::String id;     // words inside it choose the entry's icon and whether it counts as new
};

/** True when version text a is newer than b: dotted parts compared as integers,
    the shorter list padded with zeros. */
bool isNewerVersion (const juce::String& a, const juce::String& b);

/** Fetches the product's notification feed once, on a thread of its own, keeps the
    last good reply in a cache file and turns it into the entries the editor shows.

    The feed is XML whose root (tag `feedRootTag`) carries the newest version in
    `feedVersionAttribute` and the announcement's id in `feedIdAttribute`; an id that
    holds `newMarkerWord` counts once as new. The server location is the maker-wide
    setting `serverLocationKey`: empty (the default) means no fetch at all.
*/
class PluginNotifications : private juce::Thread
{
public:
    static constexpr const char* feedRootTag = "KELVARO_FEED";
    static constexpr const char* feedVersionAttribute = "latestVersion";
    static constexpr const char* feedIdAttribute = "notificationId";
    static constexpr const char* newMarkerWord = "fresh";
    static constexpr const char* enabledKey = SettingsKeys::notificationsOn;
    static constexpr const char* serverLocationKey = SettingsKeys::notificationServer;

    static constexpr int requestTimeoutMs = 4000;
    static constexpr int maxReplyBytes = 64 * 1024;
    static constexpr int maxVersionLength = 32;
    static constexpr int maxIdLength = 128;
    static constexpr double freshCacheHours = 36.0;

    explicit PluginNotifications (const juce::String& feedName);
    ~PluginNotifications() override;

    /** Reads the settings, parses a fresh cache at once and starts the fetch. */
    void checkNotifications();

    /** Rebuilds the entry list from the cache file. */
    void parseCache();

    /** Rebuilds the entry list from a feed's text; anything that is not a feed empties it. */
    void takeFeed (const juce::String& feedText);

    /** True for a reply that may replace the cache: a feed, and no error page. */
    static bool isFeedReply (const juce::String& reply);

    std::vector<Notification> getNotifications() const;
    int getNumNotifications() const;
    int getNewCount() const;
    void resetNewCount();

    /** True while the fetch thread runs. */
    bool isFetching() const  { return isThreadRunning(); }

    /** Waits for the fetch to end; for callers that need its result. */
    bool waitForFetch (int timeoutMs)  { return waitForThreadToExit (timeoutMs); }

    /** The feed's address: the server location, the feed name and ".kvn". */
    juce::String getFeedAddress();

private:
    void run() override;
    juce::String fetchReply();

    const juce::String feedName;
    juce::String lastNewId;
    int newCount = 0;
    SettingsStore settings;
    std::vector<Notification> entries;
    mutable std::mutex lock;

    juce::String cachePath, feedAddress;
    std::mutex streamLock;
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};

/** The maker's web address; the product builds every link from it. */
inline constexpr const char* makerWebAddress = "https://www.kelvaro.com";

} // namespace ostrel
