// Text from outside that JUCE's parser must never see: text that isn't UTF-8 (its
// walk steps past the end) and processing instructions inside a document (its
// parser loops for ever). Both came from fuzzing; every way in is tried here.

#include "core/state/StateTestSupport.h"
#include "core/files/OutsideXml.h"
#include "core/notifications/PluginNotifications.h"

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

TEST_F (StateTest, NeitherKindReachesTheParserThroughAnyWayIn)
{
    setNormalised (processor, Index::drive, 0.25f);
    ostrel::MemoryClipboard clipboard;

    const std::pair<const char*, const juce::String*> kinds[] = { { "broken UTF-8", &brokenUtf8 },
                                                                   { "an instruction inside", &instructionInside } };

    for (const auto& [kind, textPointer] : kinds)
    {
        SCOPED_TRACE (kind);
        const auto& text = *textPointer;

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
        EXPECT_FALSE (ostrel::PluginNotifications::isFeedReply ("<KELVARO_FEED latestVersion=\"2.0\"><?x?>t</KELVARO_FEED>"));
    }
}
