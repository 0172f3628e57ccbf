/*
 * Covers the ways a parameter state gets in and out: preset files, the clipboard, the host's state
 * block and the Init preset read at start. A preset file passes a byte signature test first, then
 * the input level is dipped, then the XML is parsed, and the tests tell these stages apart by
 * looking at the level and the values. Saves are checked for keeping the previous file when a
 * write fails, and path checks for keeping overwrites and deletes within the presets folder.
 * Damaged input must change no parameter, whichever way it comes in.
 */
#include "StateTestSupport.h"
#include "core/state/Presets.h"
#include "core/state/StateXml.h"
#include "support/HostileFiles.h"

using namespace state_tests;
namespace Presets = ostrel::Presets;

namespace
{
    class PresetFiles : public StateTest
    {
    protected:
        void setSomeValues (float drive, float coil, float sync, float mix)
        {
            setNormalised (processor, Index::drive, drive);
            setNormalised (processor, Index::coilMode, coil);
            setNormalised (processor, Index::echoASync, sync);
            setNormalised (processor, Index::mix, mix);
        }

        juce::File writeFile (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            auto file = root.getFolder().getChildFile (name);
            // juce::FileOutputStream appends to a file that exists, so without the delete a reused
            // name would keep its old bytes in front. Opening the stream also creates the file,
            // even when there is nothing to write.
            file.deleteFile();
            juce::FileOutputStream out (file);

            if (! bytes.isEmpty())   // an empty block has no bytes to point at
                out.write (bytes.getData(), bytes.getSize());

            // The stream closes as the function ends, so the bytes are flushed by the time the
            // caller opens the file.
            return file;
        }

        juce::File writeFile (const juce::String& name, const juce::String& text) const
        {
            // The byte count leaves out the closing zero, so an empty string really makes an empty
            // file.
            return writeFile (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }
    };

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
        {
            // Taking ints and casting here lets a list hold values above 0x7f without a narrowing
            // error.
            const auto b = (char) v;
            block.append (&b, 1);
        }
        return block;
    }
}

TEST_F (PresetFiles, ASavedPresetLoadsBackAndSparesTheLockedParameters)
{
    setSomeValues (0.25f, 4.0f / 9.0f, 1.0f, 0.3f);
    const auto saved = allValues (processor);
    const auto file = presetsFolder().getChildFile ("Leads/Bright/First.kvp");   // folders that don't exist yet

    ASSERT_EQ (processor.savePresetFile (file), "");
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Quendal_SETTINGS "));

    // Moves the four values away from the saved ones, so the load has something to restore; Drive
    // is then locked at 0.9.
    setSomeValues (0.9f, 1.0f / 9.0f, 0.0f, 0.8f);
    lock (processor, { "Drive" });

    processor.loadPresetFile (file.getFullPathName());

    EXPECT_EQ (processor.shared.getCurrentPreset(), file.getFullPathName());
    EXPECT_FLOAT_EQ (normalised (processor, Index::drive), 0.9f);

    // Comparing the full set of values also shows that the load touched nothing beyond the four
    // set above, and that the lock spared Drive alone.
    auto expected = saved;
    expected[(size_t) Index::drive] = 0.9f;
    EXPECT_EQ (allValues (processor), expected);
}

TEST_F (PresetFiles, TheSignatureTestComparesBytes)
{
    struct Case { const char* what; juce::MemoryBlock content; juce::MemoryBlock signature; bool passes; };

    const juce::MemoryBlock quendal ("Quendal_", 8);
    // The padding places the signature at the edge of the first 4096 bytes: 4088 + 8 ends exactly
    // there and passes, while 4090 + 8 = 4098 has its last two bytes beyond and fails.
    const juce::String padding = juce::String::repeatedString ("x", 4090);

    const Case cases[] = {
        { "the bytes",                   juce::MemoryBlock ("<Quendal_SETTINGS/>", 19), quendal, true },
        { "bytes whose hex runs match",  bytes ({ 0x06, 0x04, 0x06, 0x01, 0x06, 0x0c, 0x05, 0x0f, 0x05, 0x03 }),
                                         Presets::loadSignature(), false },
        { "a byte above 0x7f",           juce::MemoryBlock ("caf\xc3\xa9", 5), juce::MemoryBlock ("\xc3\xa9", 2), true },
        { "ending at byte 4096",         juce::MemoryBlock ((padding.substring (2) + "Quendal_").toRawUTF8(), 4096), quendal, true },
        { "reaching past byte 4096",     juce::MemoryBlock ((padding + "Quendal_").toRawUTF8(), 4098), quendal, false },
        { "an empty signature",          juce::MemoryBlock ("anything", 8), {}, false },
        { "an empty file",               {}, quendal, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Presets::passesSignature (writeFile ("signature.bin", c.content), c.signature), c.passes) << c.what;

    // A missing file and a folder both count as "no signature" rather than as an error.
    EXPECT_FALSE (Presets::passesSignature (root.getFolder().getChildFile ("missing.kvp"), quendal));
    EXPECT_FALSE (Presets::passesSignature (root.getFolder(), quendal));
}

TEST_F (PresetFiles, SomethingThatIsNoPresetChangesOnlyTheCurrentPreset)
{
    setSomeValues (0.5f, 2.0f / 9.0f, 1.0f, 0.5f);
    const auto before = allValues (processor);

    // None of these gets past the signature test, whether because there is no file, because it is
    // empty or because its bytes differ.
    const juce::String paths[] = {
        root.getFolder().getChildFile ("missing.kvp").getFullPathName(),
        writeFile ("empty.kvp", juce::String()).getFullPathName(),
        writeFile ("foreign.kvp", "<Other_SETTINGS Drive=\"0.9\"/>").getFullPathName(),
        writeFile ("hexlike.kvp", bytes ({ 0x06, 0x04, 0x06, 0x01, 0x06, 0x0c, 0x05, 0x0f, 0x05, 0x03 })).getFullPathName(),
        "relative/path.kvp",
        "",
    };

    for (const auto& path : paths)
    {
        processor.loadPresetFile (path);

        // The path becomes the current preset even though nothing was loaded from it.
        EXPECT_EQ (processor.shared.getCurrentPreset(), path);
        EXPECT_EQ (allValues (processor), before) << path;
        // The signature test comes before the dip, so a refused file causes no gap in the sound.
        EXPECT_TRUE (inputLevelUntouched (processor)) << path;
    }

    // Signed but unreadable: the level dips, the values stay.
    processor.loadPresetFile (writeFile ("broken.kvp", "<Quendal_SETTINGS Drive=\"0.9").getFullPathName());
    // The signature test looks at bytes, not at whether the XML is whole, so this cut element gets
    // through it and fails at the parse, after the dip.
    EXPECT_EQ (allValues (processor), before);
    EXPECT_EQ (processor.shared.getInputLevel(), 0.0f);
}

TEST_F (PresetFiles, AnEditedPresetFallsBackPerParameter)
{
    setNormalised (processor, Index::mix, 0.2f);
    const auto file = presetsFolder().getChildFile ("Edited.kvp");
    ASSERT_EQ (processor.savePresetFile (file), "");

    auto element = juce::parseXML (file);
    // One attribute gets a text that names no choice and another disappears; the remaining ones
    // stay valid.
    element->setAttribute ("CoilMode", "NOT A MODE");
    element->removeAttribute ("Mix");
    ASSERT_TRUE (element->writeTo (file));

    // Moved to a different position first, so that a fallback which merely kept the current value
    // would be noticed.
    setNormalised (processor, Index::coilMode, 3.0f / 9.0f);
    processor.loadPresetFile (file.getFullPathName());

    EXPECT_EQ (processor.parameter (Index::coilMode)->getCurrentValueAsText(), "SERIAL");
    // Mix held 0.2 before the load, so 1.0 is its default and not a leftover.
    EXPECT_FLOAT_EQ (normalised (processor, Index::mix), 1.0f);
}

TEST_F (PresetFiles, AFailedSaveReportsItsErrorEvenOverAnOlderGoodFile)
{
    // A name so long that the temporary file beside it cannot be made: the
    // write fails while the older preset stays readable.
    const auto target = presetsFolder().getChildFile (juce::String::repeatedString ("p", 246) + ".kvp");
    const auto good = presetsFolder().getChildFile ("Good.kvp");
    ASSERT_EQ (processor.savePresetFile (good), "");

    juce::MemoryBlock older;
    ASSERT_TRUE (good.loadFileAsData (older));
    {
        // Written through a plain stream, because savePresetFile is expected to fail for this
        // name. With its extension the name has 250 characters, close to the 255 that common file
        // systems allow.
        juce::FileOutputStream out (target);
        ASSERT_TRUE (out.openedOk());
        out.write (older.getData(), older.getSize());
    }
    // The older file is a good preset. A save that judged its success by checking the target
    // afterwards would find this one and report no error.
    ASSERT_TRUE (Presets::passesSignature (target, Presets::saveSignature()));

    // A message that isn't empty means failure; "" means the file was saved.
    EXPECT_NE (processor.savePresetFile (target), "");
    EXPECT_NE (processor.savePresetFile (presetsFolder()), "");   // a folder is no preset file
    EXPECT_NE (processor.savePresetFile (juce::File()), "");
}

TEST_F (PresetFiles, AnInterruptedSaveNeverCostsThePreviousFile)
{
    using testsupport::WriteFault;

    for (const auto fault : { WriteFault::readOnlyFolder, WriteFault::fullDisk, WriteFault::shortWrite })
    {
        SCOPED_TRACE (testsupport::describe (fault));
        // A folder per fault keeps the leftovers of one round out of the next.
        const auto folder = presetsFolder().getChildFile ("Fault" + juce::String ((int) fault));
        testsupport::ScopedWriteFault scope (fault, folder);

        setNormalised (processor, Index::drive, 0.25f);
        const auto previous = folder.getChildFile ("Previous.kvp");
        // Saved before the fault is engaged, so there is a complete file to lose.
        ASSERT_EQ (processor.savePresetFile (previous), "");

        juce::MemoryBlock before;
        ASSERT_TRUE (previous.loadFileAsData (before));

        setNormalised (processor, Index::drive, 0.75f);

        // Some machines can't produce a given fault, for instance for lack of rights, so that
        // round is reported and skipped instead of failing.
        if (! scope.engage())
        {
            std::cout << "Not checked: this machine can't make " << testsupport::describe (fault) << "\n";
            continue;
        }

        // Listed after the fault is in place, so files the fault itself may need aren't mistaken
        // for remains of a save.
        const auto namesBefore = testsupport::namesIn (folder);
        // Both paths of a save are tried: replacing an existing preset and creating a new one.
        EXPECT_NE (processor.savePresetFile (previous), "");
        EXPECT_NE (processor.savePresetFile (folder.getChildFile ("New.kvp")), "");

        juce::MemoryBlock after;
        EXPECT_TRUE (previous.loadFileAsData (after));
        EXPECT_TRUE (after == before) << after.getSize() << " bytes instead of " << before.getSize();
        EXPECT_EQ (testsupport::namesIn (folder), namesBefore);   // nothing half-written beside it

        // Intact bytes should also load: Drive returns from 0.75 to the 0.25 of the first save.
        processor.loadPresetFile (previous.getFullPathName());
        EXPECT_FLOAT_EQ (normalised (processor, Index::drive), 0.25f);
    }
}

TEST_F (PresetFiles, CopyAndPasteCarryEveryParameterLockedOnesIncluded)
{
    ostrel::MemoryClipboard clipboard;
    setSomeValues (0.25f, 4.0f / 9.0f, 1.0f, 0.3f);
    const auto copied = allValues (processor);

    processor.copyStateToClipboard (clipboard);
    EXPECT_TRUE (clipboard.getText().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Quendal_SETTINGS "));

    // Locks protect against a preset file but not against a paste, so both locked values come back
    // as copied.
    lock (processor, { "Drive", "Mix" });
    setSomeValues (0.9f, 0.0f, 0.0f, 0.9f);
    processor.pasteStateFromClipboard (clipboard);
    EXPECT_EQ (allValues (processor), copied);

    clipboard.copyText ("just some words");
    // Raised to full first, so the zero read below can come only from this paste. Unlike a refused
    // preset file, refused clipboard text still dips the level.
    processor.shared.setInputLevelFull();
    processor.pasteStateFromClipboard (clipboard);
    EXPECT_EQ (allValues (processor), copied);
    EXPECT_EQ (processor.shared.getInputLevel(), 0.0f);
}

TEST_F (PresetFiles, OnlyAPresetFileInsideThePresetsFolderMayBeOverwrittenOrDeleted)
{
    const auto folder = processor.settings.getPresetsFolder();
    // A folder with a preset's name has the right place and extension, yet must be refused for not
    // being a file.
    presetsFolder().getChildFile ("d.kvp").createDirectory();

    struct Case { juce::String path; bool accepted; };

    // Lead.kvp is accepted although it doesn't exist, and the extension may be in capitals. The
    // paths with ".." begin with the presets folder as text but lead out of it, so comparing the
    // start of the string would not do.
    const Case cases[] = {
        { folder.getChildFile ("Lead.kvp").getFullPathName(),            true },
        { folder.getFullPathName() + "/Bass/Deep.KVP",                   true },
        { folder.getFullPathName() + "/../../Settings/Quendal.kvp",      false },
        { folder.getFullPathName() + "/../Other/Lead.kvp",               false },
        { folder.getChildFile ("Notes.txt").getFullPathName(),           false },
        { folder.getChildFile ("d.kvp").getFullPathName(),               false },
        { folder.getFullPathName(),                                      false },
        { "/etc/passwd",                                                 false },
        { "Lead.kvp",                                                    false },
        { "C:\\Users\\Public\\Documents\\Kelvaro\\Presets\\Quendal\\Lead.kvp", false },
        { "",                                                            false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Presets::presetFileInFolder (c.path, folder) != juce::File(), c.accepted) << c.path;

        // The same path also arrives through the host's state, where it is kept as plain text. The
        // check is made when the path is turned into a file, so getCurrentPreset may return a path
        // that currentPresetFile refuses.
        auto state = savedHostState (processor);
        state->setAttribute ("Preset", c.path);
        restoreHostState (processor, *state);

        EXPECT_EQ (processor.shared.getCurrentPreset(), c.path);
        EXPECT_EQ (Presets::currentPresetFile (processor) != juce::File(), c.accepted) << c.path;
    }

    // Without a presets folder nothing can lie inside it, so even a good path is refused.
    EXPECT_EQ (Presets::presetFileInFolder (folder.getChildFile ("Lead.kvp").getFullPathName(), juce::File()), juce::File());
}

//==============================================================================
namespace
{
    // Doesn't build on StateTest: the Init file is read while a processor is being constructed, so
    // the tests write it first and create the processor afterwards.
    class InitPreset : public ::testing::Test
    {
    protected:
        juce::File initFile() const  { return root.getFolder().getChildFile ("Kelvaro/Presets/Quendal/Init.kvp"); }

        static void expectBuiltInDefaults (QuendalProcessor& p)
        {
            for (int i = 0; i < QuendalParameters::numParameters; ++i)
            {
                const auto index = (Index) i;
                const auto* param = p.parameter (index);
                EXPECT_FLOAT_EQ (param->getValue(), param->getDefaultValue()) << param->getName (50);

                // A toggle also has a ramp with a target of its own, which must agree with the
                // parameter or the sound would start in another state than the one shown.
                if (QuendalParameters::table[(size_t) i].type == QuendalParameters::Type::toggle)
                {
                    auto& ramp = p.boolParameter (index)->ramp;
                    // Takes over a target that is still waiting, so the value read next is the
                    // latest one.
                    ramp.takePendingTarget();
                    EXPECT_EQ (ramp.getTargetValue(), param->getValue()) << param->getName (50) << "'s ramp";
                }
            }

            // The loop compares a value with its own default and would pass if an Init file had
            // changed both. This fixed number would catch that for Mix.
            EXPECT_EQ (p.parameter (Index::mix)->getDefaultValue(), 1.0f);
            EXPECT_EQ (p.shared.getCurrentPreset(), "Init ");
        }

        testing_support::TestDataRoot root;
    };
}

TEST_F (InitPreset, WithoutOneEveryParameterStartsAtItsBuiltInDefault)
{
    QuendalProcessor processor;
    expectBuiltInDefaults (processor);
}

TEST_F (InitPreset, ItsValuesBecomeTheStartingValuesAndTheDefaults)
{
    {
        // The inner scope ends the author before the processor under test is built, so the file is
        // the link between them.
        QuendalProcessor author;
        setNormalised (author, Index::drive, 0.25f);
        setNormalised (author, Index::coilMode, 2.0f / 9.0f);
        setNormalised (author, Index::echoASync, 1.0f);
        setNormalised (author, Index::input, 0.8f);
        ASSERT_EQ (author.savePresetFile (initFile()), "");
    }

    QuendalProcessor processor;
    EXPECT_EQ (processor.shared.getCurrentPreset(), initFile().getFullPathName());

    const std::pair<Index, float> expected[] = {
        { Index::drive, 0.25f }, { Index::coilMode, 2.0f / 9.0f }, { Index::echoASync, 1.0f },
        { Index::input, 0.8f }, { Index::mix, 1.0f },
    };

    // Both are checked because the Init preset does more than set values: it replaces the defaults
    // that a later reset or an incomplete state falls back to.
    for (const auto& [index, value] : expected)
    {
        EXPECT_NEAR (normalised (processor, index), value, 1.0e-6f) << (int) index;
        EXPECT_NEAR (processor.parameter (index)->getDefaultValue(), value, 1.0e-6f) << (int) index;
    }

    // A later state without "Drive" now returns it to the Init preset's value.
    auto state = processor.createStateXml();
    // A missing attribute means "use the default", which is now 0.25, so the 0.9 set here must not
    // survive.
    state->removeAttribute ("Drive");
    setNormalised (processor, Index::drive, 0.9f);
    processor.applyStateXml (state.get(), false);
    EXPECT_FLOAT_EQ (normalised (processor, Index::drive), 0.25f);
}

TEST_F (InitPreset, ADamagedOrForeignOneFallsBackToTheBuiltInDefaults)
{
    // The values differ from the built-in ones, so a part applied before the damage was noticed
    // would show up.
    const char* contents[] = {
        "<Quendal_SETTINGS Drive=\"0.5\" EchoASync=\"1",        // signed, but cut short
        "<Quendal_SETTINGSX Drive=\"0.5\" EchoASync=\"1\"/>",    // signed, another tag
        "<Other_SETTINGS Drive=\"0.5\" EchoASync=\"1\"/>",       // not signed
    };

    for (const auto* content : contents)
    {
        initFile().getParentDirectory().createDirectory();
        // Has to be on disk before the next line of the loop constructs the processor.
        ASSERT_TRUE (initFile().replaceWithText (content));

        QuendalProcessor processor;
        SCOPED_TRACE (content);
        expectBuiltInDefaults (processor);
    }
}

TEST_F (PresetFiles, AStateCutShortChangesNothingThroughAnyWayIn)
{
    // Another instance's state, every value moved, with its locks and preset.
    QuendalProcessor author;

    // Alternating 0.3 and 0.7 gives neighbouring parameters different values, so a partly applied
    // state can't easily go unnoticed.
    for (int i = 0; i < QuendalParameters::numParameters; ++i)
        setNormalised (author, (Index) i, i % 2 == 0 ? 0.3f : 0.7f);

    lock (author, { "Drive", "DSPBypass" });
    const auto text = ostrel::StateXml::create (author)->toString();
    juce::MemoryBlock hostState;
    author.getStateInformation (hostState);

    // The receiving processor's own values, preset, locks and counter, to be compared after the
    // cuts.
    const auto before = allValues (processor);
    const auto preset = processor.shared.getCurrentPreset();
    const auto locks = processor.shared.getLockedParametersText();
    const auto counter = processor.shared.getSaveCounter();
    ostrel::MemoryClipboard clipboard;
    const auto file = root.getFolder().getChildFile ("cut.kvp");

    struct Way
    {
        const char* name;
        std::function<bool (int cut)> load;   // true when the way says it loaded
        int length;
    };

    // The entries differ in their source but share one contract: load the first cut characters or
    // bytes and say whether that worked. length is where the content is complete, so the loop
    // stops just short of it.
    const Way ways[] {
        { "preset file", [&] (int cut)
            {
                file.replaceWithText (text.substring (0, cut));
                // For a file, the result tells whether a state was applied, not whether the path
                // was accepted.
                return Presets::loadPresetFile (processor, file.getFullPathName());
            }, text.trimEnd().length() },   // the line ending after the element is no part of it
        { "paste", [&] (int cut)
            {
                clipboard.copyText (text.substring (0, cut));
                return Presets::pasteState (processor, clipboard);
            }, text.trimEnd().length() },
        { "host state", [&] (int cut)
            {
                // The cut is passed as the block's size. setStateInformation returns nothing, so
                // this way reports false and relies on the comparison of values.
                processor.setStateInformation (hostState.getData(), cut);
                return false;
            }, (int) hostState.getSize() - 1 },   // the last byte is the text's closing zero
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);

        // Tries each shorter length from 0 up, so a cut inside a tag, a name, a quoted value or
        // the closing bracket is included.
        for (int cut = 0; cut < way.length; ++cut)
        {
            EXPECT_FALSE (way.load (cut)) << cut;
            // Stops at the first change, since later cuts would be compared with values that no
            // longer match anyway.
            ASSERT_EQ (allValues (processor), before) << "cut at " << cut << " of " << way.length;
        }

        // The preset path becomes current in any case; the host state's fields never.
        processor.shared.setCurrentPreset (preset);
        EXPECT_EQ (processor.shared.getLockedParametersText(), locks);
        EXPECT_EQ (processor.shared.getSaveCounter(), counter);
    }

    // A host state whose header announces 2 GB of text.
    auto announcing = hostState;
    const juce::uint32 twoGigabytes = 0x7fffffff;
    // JUCE's binary XML block has four bytes of marker and then the length of the text, so offset
    // 4 is the length field. The real size passed on stays the same, which means the header
    // promises far more than the block holds.
    std::memcpy (juce::addBytesToPointer (announcing.getData(), 4), &twoGigabytes, sizeof (twoGigabytes));
    processor.setStateInformation (announcing.getData(), (int) announcing.getSize());
    EXPECT_EQ (allValues (processor), before);
    EXPECT_EQ (processor.shared.getLockedParametersText(), locks);

    // Whole, it loads.
    clipboard.copyText (text);
    // The control for the loops above: the same text, uncut, is accepted, so the refusals came
    // from the cuts and not from the content.
    EXPECT_TRUE (Presets::pasteState (processor, clipboard));
    EXPECT_EQ (normalised (processor, Index::drive), normalised (author, Index::drive));
    EXPECT_EQ (normalised (processor, Index::mix), normalised (author, Index::mix));
}
