/*
 * Pins down how the processor's state is written to XML and read back, mostly by editing a saved
 * element and watching what a restore makes of it. Some tests go through the host's binary block,
 * which also carries the locks, the preset and the save counter; others call createStateXml() and
 * applyStateXml() directly, where the parameters and the input level are what counts. HostEar
 * listens in where the announced values must match the values set.
 */
#include "StateTestSupport.h"
#include "core/state/StateXml.h"

using namespace state_tests;

namespace
{
    class HostState : public StateTest {};

    /** Records the values that the host is told, per parameter index. */
    struct HostEar : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override  { heard[index] = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::map<int, float> heard;
    };
}

TEST_F (HostState, TheElementCarriesEveryParameterInHostOrderThenTheVersion)
{
    // A choice is stored as its text, not its number: the position 4/9 must come out as MID/SIDE,
    // while Drive stays a plain 0.25.
    setNormalised (processor, Index::coilMode, 4.0f / 9.0f);
    setNormalised (processor, Index::drive, 0.25f);

    const auto element = processor.createStateXml();
    ASSERT_EQ (element->getTagName(), "Quendal_SETTINGS");
    ASSERT_EQ (element->getNumAttributes(), QuendalParameters::numParameters + 1);

    // Attribute names are the table names without their spaces, so "Echo A Feedback" becomes
    // EchoAFeedback. Lock lists keep the spaces.
    for (int i = 0; i < QuendalParameters::numParameters; ++i)
        EXPECT_EQ (element->getAttributeName (i), juce::String (QuendalParameters::table[(size_t) i].name).removeCharacters (" "));

    EXPECT_EQ (element->getAttributeName (QuendalParameters::numParameters), "Version");
    EXPECT_EQ (element->getStringAttribute ("Version"), "1.0.0");
    EXPECT_EQ (element->getStringAttribute ("CoilMode"), "MID/SIDE");
    EXPECT_EQ (element->getStringAttribute ("Model"), "QUENDAL");
    EXPECT_EQ (element->getStringAttribute ("Drive"), "0.25");
}

TEST_F (HostState, CarriesTheLocksThePresetAndAGrowingSaveCounter)
{
    auto first = savedHostState (processor);
    ASSERT_NE (first, nullptr);

    // Counted from the end, because the host's block adds these three after the attributes that
    // come from the parameters.
    const int n = first->getNumAttributes();
    EXPECT_EQ (first->getAttributeName (n - 3), "ParameterLock");
    EXPECT_EQ (first->getAttributeName (n - 2), "Preset");
    EXPECT_EQ (first->getAttributeName (n - 1), "Parameter");
    EXPECT_EQ (first->getStringAttribute ("ParameterLock"), "");
    EXPECT_EQ (first->getIntAttribute ("Parameter"), 1);
    EXPECT_EQ (savedHostState (processor)->getIntAttribute ("Parameter"), 2);

    struct Case { const char* locks; juce::StringArray expected; };
    const Case cases[] = {
        { "Echo A Feedback|DSPBypass", { "Echo A Feedback", "DSPBypass" } },
        { "",                          {} },
        { "Drive||Mix",                { "Drive", "", "Mix" } },   // an empty piece stays
    };

    for (const auto& c : cases)
    {
        // The third save of this processor in the first case, so the counter stands at 3. The
        // restored processor takes that number over, and its own next save writes 4.
        auto state = savedHostState (processor);
        state->setAttribute ("ParameterLock", c.locks);
        state->setAttribute ("Preset", "/somewhere/Lead.kvp");

        QuendalProcessor restored;
        restoreHostState (restored, *state);

        // The text is split at each bar, and an empty text gives an empty list, not a list with
        // one empty name. The text itself must come back unchanged.
        EXPECT_EQ (restored.shared.getLockedParameters(), c.expected) << c.locks;
        EXPECT_EQ (restored.shared.getLockedParametersText(), c.locks);
        EXPECT_EQ (restored.shared.getCurrentPreset(), "/somewhere/Lead.kvp");

        const auto again = savedHostState (restored);
        EXPECT_EQ (again->getStringAttribute ("ParameterLock"), c.locks);
        EXPECT_EQ (again->getIntAttribute ("Parameter"), state->getIntAttribute ("Parameter") + 1);
    }
}

// A lock does not hold against the host's own restore: Drive is locked, yet the stored 0.75 gets
// through.
TEST_F (HostState, RestoresLockedParametersToo)
{
    lock (processor, { "Drive" });
    auto state = savedHostState (processor);
    state->setAttribute ("Drive", 0.75);

    restoreHostState (processor, *state);
    EXPECT_FLOAT_EQ (normalised (processor, Index::drive), 0.75f);
}

TEST_F (HostState, DataThatIsNotThisProductsStateChangesNothing)
{
    lock (processor, { "Mix" });
    setNormalised (processor, Index::drive, 0.5f);

    // A complete, well-formed state in which just the tag is foreign. Its locks, preset, counter
    // and Drive all differ from what the processor holds, so any one that slipped through would
    // show.
    auto foreign = savedHostState (processor);
    foreign->setTagName ("Other_SETTINGS");
    foreign->setAttribute ("ParameterLock", "Drive");
    foreign->setAttribute ("Preset", "/theirs.kvp");
    foreign->setAttribute ("Parameter", 41);
    foreign->setAttribute ("Drive", 0.9);
    processor.shared.restore ("/mine.kvp", 5, { "Mix" });   // the save above counted

    // The text is 18 bytes without its terminator; the last block has size zero.
    juce::MemoryBlock foreignBlock, garbage ("not a state at all", 18), empty;
    juce::AudioProcessor::copyXmlToBinary (*foreign, foreignBlock);

    for (const auto* block : { &foreignBlock, &garbage, &empty })
    {
        processor.setStateInformation (block->getData(), (int) block->getSize());

        EXPECT_EQ (processor.shared.getLockedParameters(), juce::StringArray ("Mix"));
        EXPECT_EQ (processor.shared.getLockedParametersText(), "Mix");
        EXPECT_EQ (processor.shared.getCurrentPreset(), "/mine.kvp");
        EXPECT_EQ (processor.shared.getSaveCounter(), 5);
        EXPECT_FLOAT_EQ (normalised (processor, Index::drive), 0.5f);
        // applyStateXml() dips the input even for an element it does not know, so an untouched
        // level shows that the data was turned away before it got that far.
        EXPECT_TRUE (inputLevelUntouched (processor));
    }
}

TEST_F (HostState, TheTagIsComparedIgnoringCase)
{
    auto state = savedHostState (processor);
    state->setTagName ("QUENDAL_settings");
    state->setAttribute ("Drive", 0.5);

    restoreHostState (processor, *state);
    EXPECT_FLOAT_EQ (normalised (processor, Index::drive), 0.5f);
}

TEST_F (HostState, StoredValuesAreReadSafelyAndTheHostHearsWhatWasSet)
{
    struct Case { Index index; const char* text; float expected; };

    // Text that is no number reads as 0, but nan and inf fall back to the default, 1.0 for Mix.
    // Finite numbers are limited, -5 to 0 and 7 to 1, and a switch keeps a value in between, such
    // as 0.25, without rounding.
    const Case cases[] = {
        { Index::coilMode,   "bogus", 0.0f },   // not one of the choices: the first
        { Index::coilMode,   nullptr, 0.0f },   // missing: the default
        { Index::drive,      "abc",   0.0f },
        { Index::mix,        "nan",   1.0f },   // not a number: the default
        { Index::mix,        "inf",   1.0f },
        { Index::mix,        "-5",    0.0f },
        { Index::mix,        nullptr, 1.0f },
        { Index::echoASync,  "7",     1.0f },   // switches stay within 0..1
        { Index::echoAEnable, "-3",   0.0f },
        { Index::echoASync,  "0.25",  0.25f },
    };

    HostEar ear;
    processor.addListener (&ear);

    for (const auto& c : cases)
    {
        // No case expects 0.6, so a parameter that the state failed to touch cannot pass. The
        // attribute's name is looked up by index, which relies on the elements being in host
        // order.
        setNormalised (processor, c.index, 0.6f);
        auto state = processor.createStateXml();
        const auto id = state->getAttributeName ((int) c.index);

        if (c.text == nullptr)
            state->removeAttribute (id);
        else
            state->setAttribute (id, c.text);

        // Setting 0.6 was announced too; forget it, so that what remains was heard during the
        // apply.
        ear.heard.clear();
        processor.applyStateXml (state.get(), false);

        EXPECT_FLOAT_EQ (normalised (processor, c.index), c.expected) << id << " = " << (c.text ? c.text : "(missing)");
        EXPECT_FLOAT_EQ (ear.heard[(int) c.index], c.expected) << id;
    }

    // The processor belongs to the fixture and outlives the listener, so it must let go of it
    // here.
    processor.removeListener (&ear);
}

TEST_F (HostState, ApplyingAnyElementDipsTheInputAndRampsItBack)
{
    const auto state = processor.createStateXml();
    const juce::XmlElement foreign ("Other_SETTINGS");

    const juce::XmlElement* const elements[] = { state.get(), &foreign, nullptr };
    constexpr int rampLength = 7200;   // 0.15 s at 48 kHz

    for (const auto* element : elements)
    {
        processor.shared.prepareInputLevel (48000.0, 0.15);
        processor.applyStateXml (element, false);

        // The drop to zero is immediate; only the way back is ramped.
        EXPECT_EQ (processor.shared.getInputLevel(), 0.0f);
        EXPECT_EQ (processor.shared.getInputLevelTarget(), 1.0f);

        // Buffers of ones turn the output into the gain itself, sample by sample.
        std::vector<float> left (rampLength, 1.0f), right (rampLength, 1.0f);
        processor.applyLevelRamp (left.data(), right.data(), rampLength);

        // The ramp takes its full length, no less: sample 7198 is still below full level and
        // sample 7199 is exactly 1.
        EXPECT_LT (left[rampLength - 2], 1.0f);
        EXPECT_EQ (left[rampLength - 1], 1.0f);
    }
}
