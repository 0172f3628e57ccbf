/*
 * Shows what a small XML feed announces, taking it from a cache file first and then from the
 * network. A check parses a recent cache on the calling thread and starts the worker, which
 * downloads the feed, vets it, replaces the cache and parses that file again. Both routes end in
 * takeFeed(), which rebuilds the list. One mutex guards the entries and the new-count; a second
 * guards the pointer to the running request, so that the destructor can cancel it.
 */
#include "PluginNotifications.h"
#include "../files/SafeFile.h"
#include "../files/OutsideXml.h"

namespace ostrel
{

namespace
{
    juce::StringArray versionParts (const juce::String& version)
    {
        juce::StringArray parts;

        if (version.isEmpty())
            return parts;

        for (int start = 0;;)
        {
            // Empty parts are kept and later read as 0, so "1..2" compares like "1.0.2".
            const int dot = version.indexOfChar (start, '.');
            parts.add (version.substring (start, dot < 0 ? version.length() : dot));

            if (dot < 0)
                return parts;

            start = dot + 1;
        }
    }

    // Leading blanks, an optional sign, then digits; saturates instead of overflowing,
    // since the text comes from the network.
    juce::int64 leadingInteger (const juce::String& text)
    {
        auto t = text.getCharPointer();
        while (t.isWhitespace())
            ++t;

        const bool negative = *t == '-';
        if (*t == '-' || *t == '+')
            ++t;

        juce::int64 value = 0;
        // Capping at each digit keeps value at or below 2147483647, so the next multiplication by
        // ten cannot overflow 64 bits.
        for (; t.isDigit(); ++t)
            value = juce::jmin ((juce::int64) std::numeric_limits<int>::max(), value * 10 + (*t - '0'));

        return negative ? -value : value;
    }

    juce::String accountLink()
    {
        return juce::String (makerWebAddress) + "/account/?source=pni";
    }
}

bool isNewerVersion (const juce::String& a, const juce::String& b)
{
    auto partsA = versionParts (a);
    auto partsB = versionParts (b);

    while (partsA.size() < partsB.size())  partsA.add ("0");
    while (partsB.size() < partsA.size())  partsB.add ("0");

    // The first differing part decides: "1.10" against "1.9.5" becomes 1,10,0 against 1,9,5, and
    // 10 > 9 makes a newer. Equal versions fall through to false.
    for (int i = 0; i < partsA.size(); ++i)
    {
        const auto x = leadingInteger (partsA[i]);
        const auto y = leadingInteger (partsB[i]);

        if (x != y)
            return x > y;
    }

    return false;
}

//==============================================================================
PluginNotifications::PluginNotifications (const juce::String& name)
    : juce::Thread ("KelvaroPN"),
      feedName (name)
{
}

PluginNotifications::~PluginNotifications()
{
    // The exit flag must be set before the lock is taken. fetchReply() checks it under the same
    // lock before publishing its stream, so either the request is cancelled here or it never
    // starts.
    signalThreadShouldExit();

    {
        // A stalled server must not hold up closing the plug-in: break the request off.
        const std::lock_guard<std::mutex> guard (streamLock);
        if (activeStream != nullptr)
            activeStream->cancel();
    }

    // Waits up to 6000 ms, which leaves two seconds beyond the connection timeout.
    stopThread (requestTimeoutMs + 2000);
}

juce::String PluginNotifications::getFeedAddress()
{
    return settings.getGlobalString (serverLocationKey) + feedName + ".kvn";
}

void PluginNotifications::checkNotifications()
{
    {
        // Cleared before the settings are read, so switched-off notifications leave an empty list.
        const std::lock_guard<std::mutex> guard (lock);
        entries.clear();
    }

    settings.loadGlobalStore();
    settings.loadProductStore();

    if (! settings.getGlobalBool (enabledKey, true))
        return;

    cachePath = settings.getNotificationsCacheFile();

    if (cachePath.isEmpty())
        return;

    const juce::File cache (cachePath);

    if (! cache.existsAsFile())
    {
        cache.create();
    }
    else
    {
        const auto ageMs = juce::Time::currentTimeMillis() - cache.getLastModificationTime().toMilliseconds();

        // An age of exactly 36 hours still counts as fresh. An older cache is not shown, but it
        // stays on disk until a good reply replaces it.
        if ((double) ageMs * 0.001 / 3600.0 <= freshCacheHours)
            parseCache();
    }

    // Without a configured server there is nothing to ask.
    if (settings.getGlobalString (serverLocationKey).isEmpty())
        return;

    // cachePath and feedAddress have to be set before the thread starts, because the worker reads
    // them without a lock.
    feedAddress = getFeedAddress();
    startThread();
}

void PluginNotifications::run()
{
    const auto reply = fetchReply();

    // Every failed fetch comes back as an empty text, which isFeedReply() refuses, so the cache
    // and the current entries stay as they are.
    if (threadShouldExit() || ! isFeedReply (reply))
        return;

    if (SafeFile::replaceWithText (juce::File (cachePath), reply, "\r\n"))
        parseCache();
}

bool PluginNotifications::isFeedReply (const juce::String& reply)
{
    // The word is looked for anywhere in the reply, in lower case only; even a well-formed feed
    // that contains it is refused.
    if (reply.isEmpty() || ! OutsideXml::isSafeToParse (reply) || reply.contains ("error"))
        return false;

    // Only a feed replaces the cache: a captive portal's or a proxy's page must not
    // wipe the last good reply.
    const auto feed = OutsideXml::parse (reply);
    return feed != nullptr && feed->getTagName().equalsIgnoreCase (feedRootTag);
}

juce::String PluginNotifications::fetchReply()
{
    juce::WebInputStream stream (juce::URL (feedAddress), true);
    stream.withConnectionTimeout (requestTimeoutMs).withNumRedirectsToFollow (5);

    {
        const std::lock_guard<std::mutex> guard (streamLock);
        if (threadShouldExit())
            return {};

        activeStream = &stream;
    }

    juce::MemoryOutputStream body;
    bool complete = false;

    if (stream.connect (nullptr) && ! threadShouldExit() && stream.getStatusCode() == 200)
    {
        char chunk[4096];

        while (! threadShouldExit())
        {
            const int n = stream.read (chunk, (int) sizeof (chunk));

            if (n <= 0)
            {
                // Zero or less can mean the end or a failure. Only a stream that is exhausted
                // without an error is complete; a reply cut short is dropped.
                complete = stream.isExhausted() && ! stream.isError();
                break;
            }

            // Leaving here keeps complete false, so a reply above 65536 bytes is discarded whole
            // rather than truncated.
            if (body.getDataSize() + (size_t) n > (size_t) maxReplyBytes)
                break;

            body.write (chunk, (size_t) n);
        }
    }

    {
        // The stream is a local of this function: the pointer must be cleared before it goes, or
        // the destructor could cancel a dead object.
        const std::lock_guard<std::mutex> guard (streamLock);
        activeStream = nullptr;
    }

    bool valid = false;
    const auto text = complete ? Utf8::decode (body.getData(), body.getDataSize(), valid) : juce::String();
    return valid ? text : juce::String();
}

void PluginNotifications::parseCache()
{
    juce::String text;

    // An unreadable or malformed cache is passed on as empty text, so old entries do not linger.
    if (cachePath.isEmpty() || ! Utf8::readFile (juce::File (cachePath), text))
        text = {};

    takeFeed (text);
}

void PluginNotifications::takeFeed (const juce::String& feedText)
{
    // Parsed as text, never as a file: the feed comes from the network, and a
    // document read from a file may pull in other files that it names.
    const auto feed = OutsideXml::parse (feedText);

    // Taken only after parsing, so readers of the list wait just for the rebuild.
    const std::lock_guard<std::mutex> guard (lock);
    entries.clear();
    entries.shrink_to_fit();

    if (feed == nullptr || ! feed->getTagName().equalsIgnoreCase (feedRootTag))
        return;

    const auto version = feed->getStringAttribute (feedVersionAttribute).substring (0, maxVersionLength);
    const auto id = feed->getStringAttribute (feedIdAttribute).substring (0, maxIdLength);

    // A missing version attribute reads as 0.0.0 and adds no entry, nor does "1.0.0" itself;
    // "1.0.1" does.
    if (! isNewerVersion (version, "1.0.0"))
        return;

    entries.push_back ({ "New Version Available: v." + version,
                         "Log in to your account to download the new version.",
                         accountLink(),
                         id });

    // The cache and the reply often carry the same id. Remembering it makes the second parse leave
    // the count alone, even after resetNewCount().
    if (id.contains (newMarkerWord) && ! id.equalsIgnoreCase (lastNewId))
    {
        newCount = 1;
        lastNewId = id;
    }
}

std::vector<Notification> PluginNotifications::getNotifications() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return entries;
}

int PluginNotifications::getNumNotifications() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) entries.size();
}

int PluginNotifications::getNewCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return newCount;
}

void PluginNotifications::resetNewCount()
{
    const std::lock_guard<std::mutex> guard (lock);
    newCount = 0;
}

} // namespace ostrel
