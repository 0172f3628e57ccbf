/*
 * Checks how the folder that holds the user's data is chosen: an override variable comes first,
 * then the platform's own place, and a path that is relative or a bare root counts as no answer.
 * An empty juce::File stands for "no root", and the last test shows that a processor still starts
 * in that case. The tests change environment variables of the whole process, so they hold them in
 * scope objects.
 */
#include <gtest/gtest.h>
#include "core/settings/DataRoot.h"
#include "engine/QuendalProcessor.h"
#include "support/TestDataRoot.h"

using namespace ostrel;

#if ! JUCE_WINDOWS
TEST (DataRoot, PosixRootIsTheUsersDataFolderAndNeverTheFilesystemRoot)
{
    struct Case { const char* xdg; const char* home; const char* expected; };

    // XDG_DATA_HOME is taken as it is, while HOME gets "/.local/share" added. "/" is refused for
    // both before that addition, so the result is empty and not "/.local/share".
    const Case cases[] = {
        { "/data/u",     "/home/u", "/data/u" },
        { "",            "/home/u", "/home/u/.local/share" },
        { "relative/x",  "/home/u", "/home/u/.local/share" },   // a relative XDG value is ignored
        { "",            "",        "" },
        { "/",           "",        "" },
        { "",            "/",       "" },
        { "  ",          "relative", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DataRoot::posixDataHome (c.xdg, c.home).getFullPathName(), juce::String (c.expected))
            << "XDG_DATA_HOME '" << c.xdg << "', HOME '" << c.home << "'";
}
#endif

#if JUCE_WINDOWS
TEST (DataRoot, WindowsRootIsTheShellsCommonDocumentsFolder)
{
    // Clears the override so that a setting on the test machine can't decide the result.
    const testing_support::ScopedEnvironment noOverride (DataRoot::overrideVariable, {});

    // JUCE asks the shell for the same folder by a path of its own.
    const auto shared = juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
    ASSERT_NE (shared, juce::File());
    EXPECT_TRUE (shared.isDirectory()) << shared.getFullPathName();

    EXPECT_EQ (DataRoot::platformFolder(), shared);
    EXPECT_EQ (DataRoot::get(), shared);
}

TEST (DataRoot, WindowsDrivesAndRelativePathsAreNoRoot)
{
    struct Case { const char* path; const char* expected; };

    // Forward slashes are turned into backslashes, and a bare drive is refused as a root just like
    // "/" elsewhere.
    const Case cases[] = {
        { "C:\\Data\\Kv",  "C:\\Data\\Kv" },
        { "C:/Data/Kv",    "C:\\Data\\Kv" },
        { "C:\\",          "" },
        { "D:\\",          "" },
        { "Data\\Kv",      "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DataRoot::usableRoot (c.path).getFullPathName(), juce::String (c.expected)) << c.path;
}
#endif

TEST (DataRoot, TheOverrideWinsOnlyWithAnAbsolutePathBelowTheRoot)
{
    const testing_support::TestDataRoot scope;
    EXPECT_EQ (DataRoot::get(), scope.getFolder());

    for (const char* unusable : { "relative/folder", "/" })
    {
        // The variable is set but unusable, so get() must fall through to the platform's folder as
        // if there were no override.
        testing_support::setEnvironment (DataRoot::overrideVariable, unusable);
        EXPECT_EQ (DataRoot::get(), DataRoot::platformFolder()) << unusable;
        EXPECT_NE (DataRoot::get().getFullPathName(), "/") << unusable;
    }
}

#if ! JUCE_WINDOWS
TEST (DataRoot, WithoutAnyRootAProcessorStartsWithDefaultsAndKeepsNoFiles)
{
    // With the override and both sources of the platform folder cleared, nothing is left to build
    // a path from.
    const testing_support::ScopedEnvironment noOverride (DataRoot::overrideVariable, {}),
                                             noXdg ("XDG_DATA_HOME", {}),
                                             noHome ("HOME", {});
    ASSERT_EQ (DataRoot::get(), juce::File());

    // Remembered first, so that a folder already on the machine isn't blamed on this run.
    const bool rootFolderExisted = juce::File ("/Kelvaro").exists();

    QuendalProcessor processor;
    EXPECT_EQ (processor.shared.getWindowScale(), 1.0);
    // Saving reports failure instead of falling back to a path at the filesystem root.
    EXPECT_FALSE (processor.saveGlobalSettings());
    EXPECT_EQ (processor.settings.getPresetsFolder(), juce::File());

    for (auto* p : processor.getParameters())
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (50);

    if (! rootFolderExisted)
        EXPECT_FALSE (juce::File ("/Kelvaro").exists());
}
#endif
