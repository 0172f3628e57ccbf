/*
 * Runs the notification service against a small local HTTP server and a data root of the test's
 * own, then checks both the cache file and the list parsed from it. The settings go to disk first,
 * a service is then built by feed name alone, and a check may show the cached feed at once while a
 * fetch runs beside it. Tests of a fetch wait for it to end before they read the results. The
 * others leave the server out and feed the parser by writing the cache file themselves.
 */
#include <gtest/gtest.h>
#include "core/notifications/PluginNotifications.h"
#include "support/HostileFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestDataRoot.h"
#include "support/WaitFor.h"
#include "support/WineSkip.h"

using ostrel::PluginNotifications;

namespace
{
    // The service asks for this name in the request path: /feeds/Quendal1.kvn.
    const juce::String feedName = "Quendal1";

    // Both values go into the attributes unescaped, so they must hold no quote, ampersand or
    // opening bracket. The line breaks are bare \n, which lets a test see them converted.
    juce::String feed (const juce::String& version, const juce::String& id)
    {
        return "<?xml version=\"1.0\"?>\n<KELVARO_FEED latestVersion=\"" + version
             + "\" notificationId=\"" + id + "\">\n  <note/>\n</KELVARO_FEED>\n";
    }

    // A data root of its own, with the maker-wide settings a test needs.
    struct NotificationFixture : public ::testing::Test
    {
        // Declared before the store, so it is set up before the store is built and outlives it.
        testing_support::TestDataRoot root;
        ostrel::SettingsStore store;

        // Call it before building a service: the service gets only a feed name, so these values
        // can reach it only through the saved settings.
        void configure (const juce::String& serverLocation, bool enabled = true)
        {
            store.loadGlobalStore();
            store.setGlobalInt (PluginNotifications::enabledKey, enabled ? 1 : 0);
            store.setGlobalString (PluginNotifications::serverLocationKey, serverLocation);
            store.saveGlobalStore();
        }

        juce::File cache()  { return juce::File (store.getNotificationsCacheFile()); }

        void writeCache (const juce::String& text, double hoursAgo)
        {
            ASSERT_TRUE (cache().replaceWithText (text));
            // Set after the write, which would itself renew the time. An age of 0 leaves the file
            // as good as new.
            cache().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (hoursAgo));
        }

        static void check (PluginNotifications& service)
        {
            service.checkNotifications();
            // A failed assertion leaves only this helper, so the calling test still goes on to its
            // own checks.
            ASSERT_TRUE (service.waitForFetch (10000));
        }
    };
}

TEST (IsNewerVersion, ComparesDottedPartsAsNumbers)
{
    // As text "2" would sort after "10" and "1.9.9" after "1.10.0"; as numbers 2 < 10 and 10 > 9.
    // "1.0" equals "1.0.0", a fourth part of 1 makes a version newer, and "v2" doesn't count as 2.
    const std::tuple<const char*, const char*, bool> cases[] = {
        { "1.0.1", "1.0.0", true },    { "1.0", "1.0.0", false },     { "1.0.0.1", "1.0.0", true },
        { "2", "10", false },          { "1.10.0", "1.9.9", true },   { "", "1.0.0", false },
        { "1.0.0", "1.0.0", false },   { "1..1", "1.0.0", true },     { "v2", "1.0.0", false },
        { " 2.0", "1.9", true },       { "1.0.0", "", true },        { "0.0.1", "", true },
    };

    for (const auto& [a, b, newer] : cases)
        EXPECT_EQ (ostrel::isNewerVersion (a, b), newer) << a << " vs " << b;
}

TEST_F (NotificationFixture, AGoodFeedFillsTheCacheWithWindowsLineBreaksAndTheList)
{
    LocalHttpServer server (200, feed ("1.2.0", "fresh-release-12"));
    ASSERT_TRUE (server.isListening());
    configure (server.getLocation());

    PluginNotifications service (feedName);
    check (service);

    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (server.getLastRequestLine(), "POST /feeds/Quendal1.kvn HTTP/1.1");

    const auto cached = cache().loadFileAsString();
    EXPECT_TRUE (cached.contains ("\r\n  <note/>\r\n"));
    // With the \r\n pairs taken out, a \n still there would be one that was not converted.
    EXPECT_FALSE (cached.replace ("\r\n", "").containsChar ('\n'));

    const auto entries = service.getNotifications();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].title, "New Version Available: v.1.2.0");
    EXPECT_EQ (entries[0].text, "Log in to your account to download the new version.");
    EXPECT_EQ (entries[0].link, juce::String (ostrel::makerWebAddress) + "/account/?source=pni");
    EXPECT_EQ (entries[0].id, "fresh-release-12");
    EXPECT_EQ (service.getNewCount(), 1);
}

TEST_F (NotificationFixture, RepliesThatAreNotAGoodFeedKeepTheOldCache)
{
    // Already has the cache's line breaks, so the file read back can be compared with this very
    // string.
    const auto good = feed ("1.1.0", "fresh-a").replace ("\n", "\r\n");

    struct Reply { int status; juce::String body; };
    // Neither the status nor the body is enough alone: the 500 carries a good feed, and the
    // sign-in page comes with a 200. The first reply differs from a good feed only by its id, the
    // last by its 70000 spaces. Version 9.0.0 would show in the title if one got through.
    const Reply replies[] = {
        { 200, feed ("9.0.0", "an error occurred") },
        { 404, "<html><body>Not found</body></html>" },
        { 200, "<html><head><title>Sign in to the network</title></head></html>" },
        { 500, feed ("9.0.0", "fresh-b") },
        { 200, "<KELVARO_FEED latestVersion=\"9.0.0\"" + juce::String::repeatedString (" ", 70000) + "/>" },
    };

    for (const auto& reply : replies)
    {
        // Written anew for each reply, so that one round can't affect the next.
        writeCache (good, 1.0);
        LocalHttpServer server (reply.status, reply.body);
        configure (server.getLocation());

        PluginNotifications service (feedName);
        check (service);

        // Shows that the reply was really asked for; an unreached server would leave the cache
        // unchanged too.
        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (cache().loadFileAsString(), good) << reply.status << " " << reply.body.substring (0, 40);
        ASSERT_EQ (service.getNumNotifications(), 1);
        EXPECT_EQ (service.getNotifications()[0].title, "New Version Available: v.1.1.0");
    }
}

TEST_F (NotificationFixture, AFeedThatDeclaresEntitiesIsRefusedFromTheServerAndFromTheCache)
{
    // Declared entities may name a file of this machine, name themselves or multiply:
    // whichever copy holds them, the server's reply or the cache at start, none is read.
    const auto secret = root.getFolder().getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("PRIVATE-WORDS"));

    auto replies = testsupport::documentsDeclaringADtd (feed ("1.2.0", "fresh-b"));
    // Read with its entities, this one would carry the secret file's words into the notification
    // id.
    replies.push_back ({ "an entity read from a file",
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE KELVARO_FEED [\n"
                         "  <!ENTITY % private SYSTEM \"" + secret.getFullPathName() + "\">\n"
                         "  <!ENTITY leak %private; >\n]>\n"
                         "<KELVARO_FEED latestVersion=\"1.2.0\" notificationId=\"fresh-&leak;\"/>\n" });

    const auto good = feed ("1.1.0", "fresh-a").replace ("\n", "\r\n");

    for (const auto& [what, reply] : replies)
    {
        SCOPED_TRACE (what);
        writeCache (good, 1.0);
        LocalHttpServer server (200, reply);
        configure (server.getLocation());

        PluginNotifications service (feedName);
        check (service);

        EXPECT_EQ (cache().loadFileAsString(), good);
        ASSERT_EQ (service.getNumNotifications(), 1);
        EXPECT_EQ (service.getNotifications()[0].id, "fresh-a");

        // Now the same text is the cache itself. A new service starts with no list from the fetch
        // above, and parseCache runs without a fetch.
        writeCache (reply, 1.0);
        PluginNotifications restarted (feedName);
        restarted.parseCache();
        EXPECT_EQ (restarted.getNumNotifications(), 0);
    }
}

TEST_F (NotificationFixture, AClosedPortChangesNothing)
{
    int port = 0;
    {
        juce::StreamingSocket probe;
        // Port 0 lets the system pick a free port. The probe closes at the end of this block, so
        // the number is known but nothing listens there.
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        port = probe.getBoundPort();
    }

    const auto good = feed ("1.1.0", "fresh-a").replace ("\n", "\r\n");
    writeCache (good, 2.0);
    configure ("http://127.0.0.1:" + juce::String (port) + "/");

    PluginNotifications service (feedName);
    check (service);

    EXPECT_EQ (cache().loadFileAsString(), good);
    EXPECT_EQ (service.getNumNotifications(), 1);
}

TEST_F (NotificationFixture, OnlyAFreshCacheIsParsedAtOnceButTheFetchRunsEitherWay)
{
    // The age limit lies between these two values.
    for (const auto [hoursAgo, parsed] : { std::pair { 35.0, true }, std::pair { 37.0, false } })
    {
        LocalHttpServer server (200, feed ("1.0.0", "nothing-new"));
        configure (server.getLocation());
        writeCache (feed ("1.5.0", "fresh-x"), hoursAgo);

        PluginNotifications service (feedName);
        service.checkNotifications();
        // Read before the wait, so an entry here comes from the cached 1.5.0 and not from the
        // server's 1.0.0.
        EXPECT_EQ (service.getNumNotifications(), parsed ? 1 : 0) << hoursAgo;

        ASSERT_TRUE (service.waitForFetch (10000));
        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (service.getNumNotifications(), 0);   // the new feed announces nothing newer
    }
}

TEST_F (NotificationFixture, SwitchedOffOrWithoutAServerNothingIsFetched)
{
    LocalHttpServer server (200, feed ("1.2.0", "fresh"));

    // The server location is good, so only the switch can hold the fetch back.
    configure (server.getLocation(), false);
    {
        PluginNotifications service (feedName);
        service.checkNotifications();
        EXPECT_FALSE (service.isFetching());
        EXPECT_FALSE (juce::File (store.getNewsFolder().getChildFile ("Quendal.kvn")).exists());
    }

    // Switched on again by the default argument; now only the empty location prevents a fetch.
    configure ({});
    {
        PluginNotifications service (feedName);
        service.checkNotifications();
        EXPECT_FALSE (service.isFetching());
        EXPECT_TRUE (cache().existsAsFile());
    }

    // Gives a stray request time to arrive before the count is read.
    juce::Thread::sleep (50);
    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST_F (NotificationFixture, ClosingNeverHangsOnAStalledServer)
{
    // Windows' WinINet returns from a blocked request once another thread closes its
    // handle, which is how the service breaks a fetch off; Wine's waits on.
    QUENDAL_SKIP_UNDER_WINE ("Wine 8's WinINet does not break off a blocked request when its handle is closed");

    LocalHttpServer server (200, {}, LocalHttpServer::Mode::stall);
    configure (server.getLocation());

    auto service = std::make_unique<PluginNotifications> (feedName);
    service->checkNotifications();

    // The service must be closed in the middle of a request, so wait until the server has seen it.
    // A wait that runs out is caught by the next assertion.
    testsupport::waitFor ([&] { return server.getRequestCount() != 0; });
    ASSERT_EQ (server.getRequestCount(), 1);
    EXPECT_TRUE (service->isFetching());

    const auto start = juce::Time::getMillisecondCounter();
    service.reset();
    // Closing in less than the request's own timeout shows that the fetch was broken off, not
    // waited out. The unsigned difference stays right when the counter wraps.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) PluginNotifications::requestTimeoutMs);
}

TEST_F (NotificationFixture, ANewIdCountsOnceAndFeedTextsAreCapped)
{
    // Without a server no fetch can overwrite the cache texts written below.
    configure ({});
    PluginNotifications service (feedName);

    writeCache (feed ("1.2.0", "fresh-1"), 0.0);
    service.checkNotifications();
    EXPECT_EQ (service.getNewCount(), 1);

    service.resetNewCount();
    // The same file again: its id is already known, so the count stays at 0 after the reset.
    service.parseCache();
    EXPECT_EQ (service.getNewCount(), 0);

    writeCache (feed ("1.2.0", "FRESH-1"), 0.0);   // the same id in other letters
    service.parseCache();
    EXPECT_EQ (service.getNewCount(), 0);

    writeCache (feed ("1.3.0", "fresh-2"), 0.0);
    service.parseCache();
    EXPECT_EQ (service.getNewCount(), 1);

    // This id is listed but not counted as new, unlike "fresh-1" and "fresh-2".
    writeCache (feed ("1.4.0", "plain-note"), 0.0);
    service.resetNewCount();
    service.parseCache();
    EXPECT_EQ (service.getNewCount(), 0);
    EXPECT_EQ (service.getNumNotifications(), 1);

    // The version has 102 characters and is cut to 32 in the title; the id has 500 and is cut to
    // 128.
    writeCache (feed ("2." + juce::String::repeatedString ("1", 100), juce::String::repeatedString ("x", 500)), 0.0);
    service.parseCache();
    ASSERT_EQ (service.getNumNotifications(), 1);
    EXPECT_EQ (service.getNotifications()[0].title.length(), juce::String ("New Version Available: v.").length() + 32);
    EXPECT_EQ (service.getNotifications()[0].id.length(), 128);

    // Another root element is no feed, even with a newer version, and parsing it also clears the
    // entry listed before.
    writeCache ("<OTHER latestVersion=\"3.0\"/>", 0.0);
    service.parseCache();
    EXPECT_EQ (service.getNumNotifications(), 0);
}
