/*
 * Checks the two XML settings files, one shared and one for the product: what a new processor
 * takes from them, how values out of range or not finite are handled, and what a save leaves in
 * place. The fixture points the data root at a test folder, and files are written there before the
 * processor is built, because it reads them while starting. Saving is tested against a file that
 * changed after that first read.
 */
#include <gtest/gtest.h>
#include "core/settings/GlobalSettings.h"
#include "core/settings/SettingsKeys.h"
#include "engine/QuendalProcessor.h"
#include "support/TestDataRoot.h"

namespace
{
    class GlobalSettingsTest : public ::testing::Test
    {
    protected:
        juce::File settingsFile (const char* name) const
        {
            return root.getFolder().getChildFile ("Kelvaro/Settings").getChildFile (name);
        }

        // Creates the folder first, since a new test root has none. A failed assertion leaves just
        // this helper, not the test that called it.
        void write (const char* name, const juce::String& text) const
        {
            settingsFile (name).getParentDirectory().createDirectory();
            ASSERT_TRUE (settingsFile (name).replaceWithText (text));
        }

        // GoogleTest builds a new fixture for each test, so the root is in place before a test
        // body creates its processor.
        testing_support::TestDataRoot root;
    };
}

TEST_F (GlobalSettingsTest, ANewProcessorWithoutFilesStartsWithTheDefaults)
{
    QuendalProcessor processor;

    EXPECT_EQ (processor.shared.getWindowScale(), 1.0);
    EXPECT_EQ (processor.shared.getArtwork().brightness, 0.0f);
    EXPECT_EQ (processor.shared.getArtwork().contrast, 0.0f);
    EXPECT_FALSE (processor.leftHandedMouse);
    EXPECT_FALSE (processor.gpuDrawing);
    EXPECT_FALSE (processor.loadModelOnAudioThread);
    EXPECT_FALSE (processor.panel);

    // Building a processor is enough to put both files on disk.
    EXPECT_TRUE (settingsFile ("Kelvaro.kvs").existsAsFile());
    EXPECT_TRUE (settingsFile ("Quendal.kvs").existsAsFile());
}

TEST_F (GlobalSettingsTest, TheProcessorReadsBothFilesAndClampsWhatItFinds)
{
    write ("Kelvaro.kvs", "<KELVARO_GLOBAL_SETTINGS KV-LHMouse=\"1\" KV-AccelerateGUI=\"1\"/>");
    write ("Quendal.kvs", "<Quendal_GLOBAL_SETTINGS WindowSize=\"3\" Brightness=\"-0.9\" Contrast=\"0.3\""
                          " LoadIRinAudioThread=\"1\" Panel=\"yes\"/>");

    QuendalProcessor processor;

    EXPECT_TRUE (processor.leftHandedMouse);
    EXPECT_TRUE (processor.gpuDrawing);
    // The scale stops at 2.0 and the image values at 0.5 either way, so 3 becomes 2.0 and -0.9
    // becomes -0.5. "yes" counts as true for Panel.
    EXPECT_EQ (processor.shared.getWindowScale(), 2.0);
    EXPECT_EQ (processor.shared.getArtwork().brightness, -0.5f);
    EXPECT_EQ (processor.shared.getArtwork().contrast, 0.3f);
    EXPECT_TRUE (processor.loadModelOnAudioThread);
    EXPECT_TRUE (processor.panel);
}

TEST_F (GlobalSettingsTest, ScaleAndImageValuesAreClampedAndNonFiniteOnesReadAsDefaults)
{
    struct Case { const char* text; double scale; float brightness; };

    // One text goes into both attributes. "inf" gives the defaults 1.0 and 0.0, not the upper
    // limits, while "abc" reads as 0, which the scale raises to 0.5 and the brightness keeps.
    const Case cases[] = {
        { "0.1",  0.5, 0.1f },
        { "3",    2.0, 0.5f },
        { "-0.9", 0.5, -0.5f },
        { "inf",  1.0, 0.0f },
        { "-inf", 1.0, 0.0f },
        { "nan",  1.0, 0.0f },
        { "abc",  0.5, 0.0f },   // no leading number reads as 0
    };

    for (const auto& c : cases)
    {
        write ("Quendal.kvs", juce::String ("<Quendal_GLOBAL_SETTINGS WindowSize=\"") + c.text
                                  + "\" Brightness=\"" + c.text + "\"/>");

        // Reads through the store alone; no processor is needed for this part.
        ostrel::SettingsStore store;
        const auto read = ostrel::GlobalSettings::read (store);

        EXPECT_EQ (read.windowScale, c.scale) << c.text;
        EXPECT_FLOAT_EQ (read.brightness, c.brightness) << c.text;
    }
}

TEST_F (GlobalSettingsTest, SavingKeepsOtherKeysAndWritesTheFiveProductKeysInOrder)
{
    write ("Quendal.kvs", "<Quendal_GLOBAL_SETTINGS ByHand=\"x\" LoadIRinAudioThread=\"1\"/>");

    QuendalProcessor processor;
    processor.shared.setBrightness (0.2f);
    // Held at 2.0 when set, which is why the file later shows "2.0" and not 7.
    processor.shared.setWindowScale (7.0);
    processor.panel = true;

    // Written meanwhile by another instance.
    write ("Quendal.kvs", "<Quendal_GLOBAL_SETTINGS ByHand=\"x\" LoadIRinAudioThread=\"1\" Other=\"y\"/>");

    // "Other" was added after the processor read the file, so the save has to merge with what is
    // on disk now rather than write back its earlier copy.
    ASSERT_TRUE (processor.saveGlobalSettings());

    const auto saved = juce::parseXML (settingsFile ("Quendal.kvs"));
    ASSERT_NE (saved, nullptr);

    juce::StringArray names;
    for (int i = 0; i < saved->getNumAttributes(); ++i)
        names.add (saved->getAttributeName (i));

    // Keys already in the file keep their places and missing ones are appended.
    // LoadIRinAudioThread therefore stays second, ahead of the four that this save adds.
    EXPECT_EQ (names, juce::StringArray ({ "ByHand", "LoadIRinAudioThread", "Other",
                                           "WindowSize", "Brightness", "Contrast", "Panel" }));
    EXPECT_EQ (saved->getStringAttribute ("LoadIRinAudioThread"), "1");
    EXPECT_EQ (saved->getStringAttribute ("WindowSize"), "2.0");
    EXPECT_FLOAT_EQ ((float) saved->getDoubleAttribute ("Brightness"), 0.2f);
    EXPECT_EQ (saved->getStringAttribute ("Panel"), "1");
}
