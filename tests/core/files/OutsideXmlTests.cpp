// Text from outside that JUCE's parser must never see: text that isn't UTF-8 (its
// walk steps past the end), processing instructions inside a document (its parser
// loops for ever) and declared entities (it expands them without a limit). Every
// way in is tried here.

#include "core/state/StateTestSupport.h"
#include "core/files/OutsideXml.h"
#include "core/notifications/PluginNotifications.h"
#include "support/HostileFiles.h"

using namespace state_tests;

namespace
{
    // A lead byte whose continuation bytes are missing, right before the end.
    const juce::String brokenUtf8 = juce::String::fromUTF8 ("<Quendal_SETTINGS Drive=\"0.7\" x=\"\xf0", 34);

    // JUCE's parser never returns from this one.
    const juce::String instructionInside = "<Quendal_SETTINGS Drive=\"0.7\"><?x?>text</Quendal_SETTINGS>";
}

TEST (Utf8, AcceptsWellFormedTextOnly)
{
    const std::pair<const char*, bool> cases[] = {
        { "plain", true },             { "caf\xc3\xa9", true },          { "\xe2\x82\xac 5", true },
        { "\xf0\x9f\x8e\xb5", true },  { "\xc3", false },                { "\xe2\x82", false },
        { "\xf0\x9f\x8e", false },     { "\x80 stray", false },          { "\xc0\xaf overlong", false },
        { "\xed\xa0\x80 half", false },{ "\xf5\x80\x80\x80 big", false }, { "\xff", false },
    };

    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ (ostrel::Utf8::isValid (bytes, std::strlen (bytes)), valid) << juce::String::toHexString (bytes, (int) std::strlen (bytes));
}

TEST (OutsideXml, RefusesBrokenTextAndInstructionsButKeepsTheDeclaration)
{
    EXPECT_NE (ostrel::OutsideXml::parse ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a b=\"1\"/>"), nullptr);
    EXPECT_NE (ostrel::OutsideXml::parse ("  <a>caf\xc3\xa9</a>"), nullptr);
    EXPECT_EQ (ostrel::OutsideXml::parse (instructionInside), nullptr);
    EXPECT_EQ (ostrel::OutsideXml::parse ("<?xml version=\"1.0\"?><a/><?x?>"), nullptr);
    EXPECT_EQ (ostrel::OutsideXml::parse ("<?xml version=\"1.0\""), nullptr);
    EXPECT_EQ (ostrel::OutsideXml::parse (brokenUtf8), nullptr);
    EXPECT_EQ (ostrel::OutsideXml::parse ("<a>t&#x</a>"), nullptr);
    EXPECT_EQ (ostrel::OutsideXml::parse ("<a>t&#x"), nullptr);
    EXPECT_EQ (ostrel::OutsideXml::parse ("<a b=\"&amp\"/>"), nullptr);
    EXPECT_NE (ostrel::OutsideXml::parse ("<a b=\"&amp;&#65;&#x42;\">&lt;</a>"), nullptr);
}

TEST (OutsideXml, RefusesEveryDocumentThatDeclaresADtdOrAnEntity)
{
    const char* const refused[] {
        "<!DOCTYPE a [<!ENTITY a \"&a;\">]><a>&a;</a>",
        "<?xml version=\"1.0\"?>\n<!doctype a>\n<a/>",
        "<a><!ENTITY b \"x\"></a>",
        "<a b=\"1\"/>\n<!DOCTYPE a>",
    };

    for (const char* text : refused)
        EXPECT_EQ (ostrel::OutsideXml::parse (text), nullptr) << text;

    for (const auto& [what, text] : testsupport::documentsDeclaringADtd ("<a b=\"1\">t</a>"))
        EXPECT_EQ (ostrel::OutsideXml::parse (text), nullptr) << what;

    // Comments and escaped brackets stay readable.
    EXPECT_NE (ostrel::OutsideXml::parse ("<!-- saved --><a b=\"&lt;!DOCTYPE\"/>"), nullptr);
}

TEST_F (StateTest, NoRefusedKindReachesTheParserThroughAnyWayIn)
{
    setNormalised (processor, Index::drive, 0.25f);
    ostrel::MemoryClipboard clipboard;

    // Each would set Drive if it were read.
    std::vector<testsupport::HostileXml> kinds { { "broken UTF-8", brokenUtf8 }, { "an instruction inside", instructionInside } };

    for (auto& kind : testsupport::documentsDeclaringADtd ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quendal_SETTINGS Drive=\"0.7\"/>\n"))
        kinds.push_back (kind);

    for (const auto& [kind, text] : kinds)
    {
        SCOPED_TRACE (kind);

        // Host state, in JUCE's binary wrapper as a host hands it back.
        juce::MemoryOutputStream wrapped;
        wrapped.writeInt (0x21324356);
        wrapped.writeInt ((int) std::strlen (text.toRawUTF8()));
        wrapped.write (text.toRawUTF8(), std::strlen (text.toRawUTF8()));
        wrapped.writeByte (0);
        processor.setStateInformation (wrapped.getData(), (int) wrapped.getDataSize());

        clipboard.copyText (text);
        processor.pasteStateFromClipboard (clipboard);

        const auto preset = presetsFolder().getChildFile ("Outside.kvp");
        preset.getParentDirectory().createDirectory();
        ASSERT_TRUE (preset.replaceWithData (text.toRawUTF8(), std::strlen (text.toRawUTF8())));
        processor.loadPresetFile (preset.getFullPathName());

        EXPECT_FLOAT_EQ (normalised (processor, Index::drive), 0.25f);

        // A settings file that holds it counts as unreadable: a save leaves it alone.
        const auto settings = root.getFolder().getChildFile ("Kelvaro/Settings/Quendal.kvs");
        ASSERT_TRUE (settings.replaceWithData (text.toRawUTF8(), std::strlen (text.toRawUTF8())));
        ostrel::SettingsStore store;
        store.loadProductStore();
        store.setProductInt ("Panel", 1);
        EXPECT_FALSE (store.saveProductStore());

        // A feed reply that holds it is no feed.
        const auto feed = text.replace ("Quendal_SETTINGS", "KELVARO_FEED").replace ("Drive=", "latestVersion=");
        EXPECT_FALSE (ostrel::PluginNotifications::isFeedReply (feed)) << feed;
    }
}
