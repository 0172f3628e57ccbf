/*
 * Checks the store that keeps two sets of attributes, one global and one per product, in XML files
 * below a base folder. Values set through the store stay in memory until a save reads the file
 * again, lays the store's own keys over what it finds and writes the result. Most tests therefore
 * plant a file, load or set something, save, and then look at the file itself. The others cover
 * what may stand in the way: damaged files, failing writes, links, a file in a folder's place and
 * a store without any base folder.
 */
#include <gtest/gtest.h>
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "support/TestDataRoot.h"
#include "support/WineSkip.h"
#include "support/HostileFiles.h"

using ostrel::SettingsStore;

namespace
{
    /** A symbolic link to a folder, as a user would make one. JUCE makes links on
        Windows only when built with MSVC, so there the system is asked directly. */
    bool makeFolderLink (const juce::File& target, const juce::File& link)
    {
       #if JUCE_WINDOWS
        using CreateLink = unsigned char (__stdcall*) (const wchar_t*, const wchar_t*, unsigned long);
        // The first flag says that the target is a folder, the second asks Windows to allow the
        // link without administrator rights in Developer Mode.
        constexpr unsigned long directoryLink = 0x1, withoutPrivilege = 0x2;

        // The library object has to stay alive until the call below is done, since the function
        // pointer leads into it.
        juce::DynamicLibrary kernel ("kernel32.dll");
        const auto create = reinterpret_cast<CreateLink> (kernel.getFunction ("CreateSymbolicLinkW"));

        // Windows takes the link first and the target second, the reverse of this helper's
        // parameters. The link is looked at afterwards because a reported success doesn't prove
        // that one was made.
        return create != nullptr
            && create (link.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                       directoryLink | withoutPrivilege) != 0
            && link.isSymbolicLink();
       #else
        // JUCE calls this on the target and passes the link to create; false leaves anything
        // already at that path in place.
        return target.createSymbolicLink (link, false);
       #endif
    }

    class SettingsStoreTest : public ::testing::Test
    {
    protected:
        juce::File settingsFolder() const   { return root.getFolder().getChildFile ("Kelvaro/Settings"); }
        juce::File productFile() const      { return settingsFolder().getChildFile ("Quendal.kvs"); }
        juce::File globalFile() const       { return settingsFolder().getChildFile ("Kelvaro.kvs"); }

        void writeProductFile (const juce::String& text) const
        {
            settingsFolder().createDirectory();
            ASSERT_TRUE (productFile().replaceWithText (text));
        }

        // Returns the names in stored order, so that tests can compare the order as well as the
        // set.
        static juce::StringArray attributeNames (const juce::XmlElement& e)
        {
            juce::StringArray names;
            for (int i = 0; i < e.getNumAttributes(); ++i)
                names.add (e.getAttributeName (i));
            return names;
        }

        // Members are built in this order. The store finds its folders below the root's folder, so
        // the root must exist before it and outlive it.
        testing_support::TestDataRoot root;
        SettingsStore store;
    };
}

TEST_F (SettingsStoreTest, FirstStartCreatesTheFoldersAndEmptyFiles)
{
    const auto base = root.getFolder().getChildFile ("Kelvaro");

    EXPECT_EQ (store.getSettingsFolder(), base.getChildFile ("Settings"));
    EXPECT_TRUE (base.getChildFile ("Settings").isDirectory());
    EXPECT_EQ (store.getPresetsFolder(), base.getChildFile ("Presets/Quendal"));
    EXPECT_EQ (store.getNewsFolder(), base.getChildFile ("Temp/News"));
    EXPECT_EQ (store.getNotificationsCacheFile(), base.getChildFile ("Temp/News/Quendal.kvn").getFullPathName());

    const auto& global = store.loadGlobalStore();
    EXPECT_EQ (global.getTagName(), "KELVARO_GLOBAL_SETTINGS");
    EXPECT_EQ (global.getNumAttributes(), 0);
    EXPECT_TRUE (globalFile().existsAsFile());
    // A fresh file has no bytes at all; the tag seen above comes from the store, not from the
    // disk.
    EXPECT_EQ (globalFile().getSize(), 0);

    EXPECT_EQ (store.loadProductStore().getTagName(), "Quendal_GLOBAL_SETTINGS");
    // Neither key has been set, so each call hands back the default it was given.
    EXPECT_TRUE (store.getGlobalBool (ostrel::SettingsKeys::notificationsOn, true));
    EXPECT_FALSE (store.getGlobalBool (ostrel::SettingsKeys::leftHandedMouse, false));
}

TEST_F (SettingsStoreTest, LoadSortsTheKeysIgnoringCaseKeepsAForeignTagAndDropsChildren)
{
    writeProductFile ("<OTHER b=\"1\" A=\"2\" c=\"3\"><child x=\"1\"/>text</OTHER>");
    // The file's order b, A, c becomes A, b, c on loading, and the child element and the text are
    // gone.
    EXPECT_EQ (attributeNames (store.loadProductStore()), juce::StringArray ({ "A", "b", "c" }));

    // Set after the load: appended until the next load sorts it in.
    store.setProductInt ("aa", 4);
    ASSERT_TRUE (store.saveProductStore());

    const auto saved = juce::parseXML (productFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "OTHER");
    EXPECT_EQ (saved->getNumChildElements(), 0);
    EXPECT_EQ (attributeNames (*saved), juce::StringArray ({ "A", "b", "c", "aa" }));
    EXPECT_EQ (attributeNames (store.loadProductStore()), juce::StringArray ({ "A", "aa", "b", "c" }));
}

TEST_F (SettingsStoreTest, WritesJucesTextFormat)
{
    // No load comes first: setting a value works on a store that has read nothing yet.
    store.setProductDouble (ostrel::SettingsKeys::windowSize, 1.0);
    store.setProductDouble (ostrel::SettingsKeys::brightness, 1.25);
    store.setProductInt (ostrel::SettingsKeys::panel, 1);
    store.setProductDouble ("AVeryLongKeyNameThatPushesTheLinePastItsWidth", 0.5);
    store.setProductDouble (ostrel::SettingsKeys::contrast, 0.0);
    ASSERT_TRUE (store.saveProductStore());

    // JUCE breaks a line only between attributes, once those already on it exceed its width. The
    // first three take 17 + 18 + 10 = 45 characters, so the long key still joins them; with its 52
    // they make 97, and Contrast moves to the next line. The 24 blanks match the length of the
    // opening bracket plus the tag name, which puts Contrast right below WindowSize.
    const auto expected = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                        "<Quendal_GLOBAL_SETTINGS WindowSize=\"1.0\" Brightness=\"1.25\" Panel=\"1\""
                                        " AVeryLongKeyNameThatPushesTheLinePastItsWidth=\"0.5\"\r\n")
                        + juce::String::repeatedString (" ", 24) + " Contrast=\"0.0\"/>\r\n";

    EXPECT_EQ (productFile().loadFileAsString(), expected);
}

TEST_F (SettingsStoreTest, ReadsBooleansAndNumbersByTheirRules)
{
    writeProductFile ("<Quendal_GLOBAL_SETTINGS zero=\"0\" one=\"1\" yes=\"yes\" no=\"no\" spacedTrue=\" True\""
                      " number=\"1.5\" word=\"abc\" inf=\"inf\" negInf=\"-inf\" nan=\"nan\" huge=\"1e999\"/>");
    store.loadProductStore();

    // Leading blanks and letter case don't matter for a yes or a true, and a missing key reads as
    // false.
    const std::pair<const char*, bool> booleans[] = {
        { "zero", false }, { "one", true }, { "yes", true }, { "no", false }, { "spacedTrue", true }, { "missing", false },
    };

    for (const auto& [key, expected] : booleans)
        EXPECT_EQ (store.getProductBool (key), expected) << key;

    // The default 7.0 differs from every stored value, so it shows when the fallback was used. A
    // word is present but has no number, which gives 0.0 and not the default; 1e999 overflows a
    // double to infinity and so counts as not finite.
    const std::pair<const char*, double> numbers[] = {
        { "number", 1.5 }, { "word", 0.0 }, { "missing", 7.0 },
        { "inf", 7.0 }, { "negInf", 7.0 }, { "nan", 7.0 }, { "huge", 7.0 },   // not finite: the default
    };

    for (const auto& [key, expected] : numbers)
        EXPECT_EQ (store.getProductDouble (key, 7.0), expected) << key;
}

TEST_F (SettingsStoreTest, ASaveNeverReplacesAFileItCouldNotRead)
{
    // Half a file, as a reader may meet one while someone else rewrites it.
    const juce::String damaged ("<Quendal_GLOBAL_SETTINGS WindowSize=\"1.5\" Bright");
    writeProductFile (damaged);

    // The damaged file loads as an empty store, which must not be taken for an empty file when
    // saving.
    EXPECT_EQ (store.loadProductStore().getNumAttributes(), 0);
    store.setProductInt (ostrel::SettingsKeys::panel, 1);

    EXPECT_FALSE (store.saveProductStore());
    EXPECT_EQ (productFile().loadFileAsString(), damaged);

    // The other writer has finished: the next save lays this store's key over its keys.
    writeProductFile ("<Quendal_GLOBAL_SETTINGS WindowSize=\"1.5\" Hand=\"7\"/>");
    // The refused save has not dropped Panel from memory, so no second set is needed. WindowSize
    // and Hand were never set here and come from the file.
    ASSERT_TRUE (store.saveProductStore());

    const auto saved = juce::parseXML (productFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("WindowSize"), "1.5");
    EXPECT_EQ (saved->getStringAttribute ("Hand"), "7");
    EXPECT_EQ (saved->getStringAttribute ("Panel"), "1");
}

TEST_F (SettingsStoreTest, AnInterruptedSaveNeverCostsThePreviousFile)
{
    using testsupport::WriteFault;

    for (const auto fault : { WriteFault::readOnlyFolder, WriteFault::fullDisk, WriteFault::shortWrite })
    {
        SCOPED_TRACE (testsupport::describe (fault));
        // Lives for one round only, so that the next round can prepare its file without the fault.
        testsupport::ScopedWriteFault scope (fault, settingsFolder());

        const juce::String previous ("<Quendal_GLOBAL_SETTINGS Panel=\"1\" WindowSize=\"1.5\"/>");
        writeProductFile (previous);
        store.loadProductStore();
        store.setProductDouble (ostrel::SettingsKeys::windowSize, 2.0);

        // Engaged only now, because the file above has to be written while writing still works.
        if (! scope.engage())
        {
            std::cout << "Not checked: this machine can't make " << testsupport::describe (fault) << "\n";
            continue;
        }

        // Listed after the fault is in place, so anything that making it adds to the folder is not
        // blamed on the save.
        const auto namesBefore = testsupport::namesIn (settingsFolder());
        EXPECT_FALSE (store.saveProductStore());
        EXPECT_EQ (productFile().loadFileAsString(), previous);
        EXPECT_EQ (testsupport::namesIn (settingsFolder()), namesBefore);
    }
}

// Unlike a damaged file, one that is empty or holds only white space has nothing to lose, so the
// save goes ahead.
TEST_F (SettingsStoreTest, AnEmptyOrBlankFileIsSimplyReplaced)
{
    for (const char* content : { "", " \r\n\t" })
    {
        writeProductFile (content);
        store.loadProductStore();
        store.setProductInt (ostrel::SettingsKeys::panel, 1);
        ASSERT_TRUE (store.saveProductStore());
        EXPECT_TRUE (productFile().loadFileAsString().contains ("Panel=\"1\""));
    }
}

TEST_F (SettingsStoreTest, TheServerKeyIsEmptyAndUnwrittenUntilSet)
{
    EXPECT_EQ (store.getGlobalString (ostrel::SettingsKeys::notificationServer), "");

    store.setGlobalInt (ostrel::SettingsKeys::notificationsOn, 0);
    ASSERT_TRUE (store.saveGlobalStore());
    EXPECT_FALSE (globalFile().loadFileAsString().contains (ostrel::SettingsKeys::notificationServer));

    store.setGlobalString (ostrel::SettingsKeys::notificationServer, "http://feeds.example/");
    ASSERT_TRUE (store.saveGlobalStore());

    // A second store has none of the first one's memory and must get both values from the disk.
    // The stored 0 wins over the default true.
    SettingsStore other;
    EXPECT_EQ (other.getGlobalString (ostrel::SettingsKeys::notificationServer), "http://feeds.example/");
    EXPECT_FALSE (other.getGlobalBool (ostrel::SettingsKeys::notificationsOn, true));
}

TEST_F (SettingsStoreTest, ALinkedBaseFolderLeadsToItsTarget)
{
    QUENDAL_SKIP_UNDER_WINE ("Wine 8 answers CreateSymbolicLinkW with success but makes no link");

    // The link takes the place of the base folder before the store has made one. The store itself
    // was built earlier, so it has to find the link when it is used.
    const auto target = root.getFolder().getChildFile ("elsewhere");
    ASSERT_TRUE (target.createDirectory());

   #if JUCE_WINDOWS
    if (! makeFolderLink (target, root.getFolder().getChildFile ("Kelvaro")))
        GTEST_SKIP() << "Windows lets only administrators, or anyone in Developer Mode, make symbolic links";
   #else
    ASSERT_TRUE (makeFolderLink (target, root.getFolder().getChildFile ("Kelvaro")));
   #endif

    store.setProductInt (ostrel::SettingsKeys::panel, 1);
    ASSERT_TRUE (store.saveProductStore());

    EXPECT_EQ (store.getBaseFolder(), target);
    EXPECT_TRUE (target.getChildFile ("Settings/Quendal.kvs").existsAsFile());
}

TEST_F (SettingsStoreTest, AFileWhereAFolderBelongsIsLeftAlone)
{
    // The parent must be a real folder, or the file that blocks the settings folder could not be
    // created.
    root.getFolder().getChildFile ("Kelvaro").createDirectory();
    ASSERT_TRUE (settingsFolder().replaceWithText ("not a folder"));

    store.setProductInt (ostrel::SettingsKeys::panel, 1);
    EXPECT_FALSE (store.saveProductStore());
    EXPECT_EQ (settingsFolder().loadFileAsString(), "not a folder");
    EXPECT_EQ (store.loadProductStore().getNumAttributes(), 0);
}

TEST (SettingsStoreWithoutRoot, KeepsNoFilesAnywhere)
{
    // Braces are needed here: with round brackets C++ would read this line as the declaration of a
    // function.
    SettingsStore store { juce::File() };
    // An empty base joined carelessly with the folder name would end up at the top of the file
    // system. Where such a folder exists already, finding it proves nothing, so the last check is
    // left out.
    const bool rootFolderExisted = juce::File ("/Kelvaro").exists();

    EXPECT_EQ (store.getBaseFolder(), juce::File());
    EXPECT_EQ (store.getPresetsFolder(), juce::File());
    EXPECT_EQ (store.getNewsFolder(), juce::File());
    EXPECT_EQ (store.getProductSettingsFile(), "");
    EXPECT_EQ (store.getNotificationsCacheFile(), "");

    EXPECT_EQ (store.loadGlobalStore().getTagName(), "KELVARO_GLOBAL_SETTINGS");
    // Without a base the store still works as memory: values can be set and read back, and only
    // the saves report failure.
    store.setProductDouble (ostrel::SettingsKeys::windowSize, 2.0);
    EXPECT_EQ (store.getProductDouble (ostrel::SettingsKeys::windowSize, 1.0), 2.0);
    EXPECT_FALSE (store.saveProductStore());
    EXPECT_FALSE (store.saveGlobalStore());

    if (! rootFolderExisted)
        EXPECT_FALSE (juce::File ("/Kelvaro").exists());
}
