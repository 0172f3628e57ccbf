/*
 * Checks the rules behind saving, deleting and the logo links without opening a window. The
 * fixture lays out a presets folder and a second folder beside it under one temporary root, and
 * tables of paths are run through functions that return a file, a text or a yes or no. An empty
 * juce::File is the answer for "nothing to do". The link table is checked on its own, without the
 * fixture.
 */
#include <gtest/gtest.h>
#include "support/TestDataRoot.h"
#include "ui/window/QuendalPresetActions.h"

namespace
{
    class PresetActionsTest : public ::testing::Test
    {
    protected:
        PresetActionsTest()
        {
            presets.createDirectory();
            outside.createDirectory();
        }

        juce::File make (const juce::File& folder, const juce::String& relativePath) const
        {
            const auto file = folder.getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            // A bare root element is enough: the cases below are told apart by path and kind of
            // file, and one with just this content counts as deletable.
            EXPECT_TRUE (file.replaceWithText ("<Quendal_SETTINGS/>"));
            return file;
        }

        testing_support::TestDataRoot root;
        // Built from root, so root has to stay declared above both folders; members are
        // initialised in order of declaration.
        juce::File presets = root.getFolder().getChildFile ("Presets");
        juce::File outside = root.getFolder().getChildFile ("Elsewhere");
    };
}

TEST_F (PresetActionsTest, SaveOffersToOverwriteOnlyAPresetInsideThePresetsFolder)
{
    const auto own = make (presets, "Sub/Lead.kvp");
    const auto foreign = make (outside, "Pad.kvp");
    const auto factory = make (presets, "Factory/Bass.kvp");
    const auto text = make (presets, "notes.txt");

    // Only the first case offers the current file itself. A preset from outside or from Factory
    // keeps its name but moves to the top of the presets folder, notes.txt gains a second
    // extension, the space after "Init " is dropped, and an empty path offers the folder.
    const struct { juce::String current; juce::File offered; } cases[] = {
        { own.getFullPathName(),     own },
        { foreign.getFullPathName(), presets.getChildFile ("Pad.kvp") },
        { factory.getFullPathName(), presets.getChildFile ("Bass.kvp") },
        { text.getFullPathName(),    presets.getChildFile ("notes.txt.kvp") },
        { "Init ",                   presets.getChildFile ("Init.kvp") },
        { "",                        presets },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QuendalPresetActions::suggestedSaveFile (presets, c.current), c.offered) << c.current;
}

TEST_F (PresetActionsTest, ANameTypedWithoutTheExtensionGetsItAppended)
{
    using QuendalPresetActions::presetFileToSave;

    EXPECT_EQ (presetFileToSave (presets.getChildFile ("Pad")), presets.getChildFile ("Pad.kvp"));
    // Only .kvp counts as the extension, so ".v2" is part of the name and is kept: Pad.v2 becomes
    // Pad.v2.kvp, not Pad.kvp.
    EXPECT_EQ (presetFileToSave (presets.getChildFile ("Pad.v2")), presets.getChildFile ("Pad.v2.kvp"));
    EXPECT_EQ (presetFileToSave (presets.getChildFile ("Pad.kvp")), presets.getChildFile ("Pad.kvp"));
    // The extension is matched without regard to case, so no second one is added.
    EXPECT_EQ (presetFileToSave (presets.getChildFile ("Pad.KVP")), presets.getChildFile ("Pad.KVP"));
    // A cancelled dialog's empty file must stay empty rather than turn into a file called ".kvp".
    EXPECT_EQ (presetFileToSave (juce::File()), juce::File());
}

TEST_F (PresetActionsTest, DeleteTakesOnlyARegularPresetFileReallyInsideTheFolder)
{
    const auto own = make (presets, "Sub/Lead.kvp");
    const auto foreign = make (outside, "Pad.kvp");
    // A regular preset file that can also be reached through the linked folder made below, so its
    // path looks as if it lay inside the presets folder.
    make (outside, "Linked/Deep.kvp");
    const auto text = make (presets, "notes.txt");
    presets.getChildFile ("Folder.kvp").createDirectory();
    ASSERT_TRUE (foreign.createSymbolicLink (presets.getChildFile ("Link.kvp"), true));
    ASSERT_TRUE (outside.getChildFile ("Linked").createSymbolicLink (presets.getChildFile ("Linked"), true));

    // The path's text does not decide: "/../" leads out of the folder, and both a linked file and
    // a file under a linked folder are refused. A folder with a preset's name, a missing file, the
    // presets folder itself and names that are no path are refused as well.
    const struct { juce::String path; bool deletable; } cases[] = {
        { own.getFullPathName(),                                   true },
        { foreign.getFullPathName(),                               false },
        { presets.getFullPathName() + "/../Elsewhere/Pad.kvp",     false },
        { text.getFullPathName(),                                  false },
        { presets.getChildFile ("Folder.kvp").getFullPathName(),   false },
        { presets.getChildFile ("Link.kvp").getFullPathName(),     false },
        { presets.getChildFile ("Linked/Deep.kvp").getFullPathName(), false },
        { presets.getChildFile ("Missing.kvp").getFullPathName(),  false },
        { presets.getFullPathName(),                               false },
        { "",                                                      false },
        { "Init ",                                                 false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QuendalPresetActions::deletablePresetFile (c.path, presets) != juce::File(), c.deletable) << c.path;
}

TEST_F (PresetActionsTest, TheDeleteQuestionNamesThePresetOrNothing)
{
    EXPECT_EQ (QuendalPresetActions::deleteQuestion (presets.getChildFile ("Sub/Lead.kvp").getFullPathName()),
               "Are you sure you want to delete Lead?");
    EXPECT_EQ (QuendalPresetActions::deleteQuestion (""), "Are you sure you want to delete ?");
}

TEST (PresetActionsLinks, TheLogoMenuOpensOnlyFixedHttpsPagesOfTheMakersSite)
{
    for (const auto& link : QuendalPresetActions::logoLinks)
    {
        const juce::URL url (link.address);
        EXPECT_EQ (url.getScheme(), "https") << link.address;
        EXPECT_EQ (url.getDomain(), "www.kelvaro.com") << link.address;
        EXPECT_TRUE (QuendalPresetActions::isLogoLink (link.address));
    }

    // The match is on the whole address, case included. The first entry merely begins like a
    // listed page and the fourth merely begins with the right host name; a test on prefixes would
    // let both through.
    for (auto other : { "https://www.kelvaro.com/discord/../../etc", "http://www.kelvaro.com/", "file:///etc/passwd",
                        "https://www.kelvaro.com.example.org/", "", "HTTPS://WWW.KELVARO.COM/" })
        EXPECT_FALSE (QuendalPresetActions::isLogoLink (other)) << other;
}
