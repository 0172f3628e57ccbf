// The notification feed as a server (or whatever answers in its place) may send
// it: the bytes turned into text as the fetch does, the reply check that guards
// the cache, and the parse into the entry list.

#include "FuzzSupport.h"
#include "core/files/Utf8.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using Service = ostrel::PluginNotifications;
    using fuzzing::check;

    static Service service ("Quendal1");

    bool valid = false;
    const auto text = ostrel::Utf8::decode (data, size, valid);
    const bool accepted = Service::isFeedReply (text);

    service.takeFeed (text);
    const auto entries = service.getNotifications();

    check (entries.size() <= 1, "more than one entry from one feed");
    check (entries.empty() || accepted || text.contains ("error"), "an entry from a reply that is no feed");

    for (const auto& entry : entries)
    {
        check (entry.id.length() <= Service::maxIdLength, "an id longer than its cap");
        check (entry.title.length() <= 64 + Service::maxVersionLength, "a title longer than its cap");
    }

    // Versions come from the feed as they are; comparing halves of the text must be safe too.
    const auto half = text.length() / 2;
    juce::ignoreUnused (ostrel::isNewerVersion (text.substring (0, half), text.substring (half)));
    return 0;
}
