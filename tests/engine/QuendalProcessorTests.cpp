/*
 * Exercises a QuendalProcessor purely through its parameters and saved state: no test here
 * prepares it or renders a block. A table fixes the parameter list, then host-style value changes
 * are followed into the restart requests and the changed flag, and finally state is saved from one
 * processor and loaded into another. Each test builds its own processors, so no state passes
 * between tests. Restart requests and the changed flag are cleared by reading them, so the order
 * of the checks matters.
 */
#include <gtest/gtest.h>
#include "engine/QuendalProcessor.h"

using Index = QuendalParameters::Index;

// Walks the processor's parameters and the table in step, so a row's position is its host index
// and its Index value at once. Inserting or moving a parameter shifts every later row.
TEST (QuendalProcessorLayout, OffersThe33ParametersInHostOrderWithTheirClassesAndDefaultTexts)
{
    // F, C and B stand for the float, choice and bool parameter classes that the casts below look
    // for.
    enum Kind { F, C, B };
    struct Row { const char* name; const char* id; Kind kind; const char* defaultText; };

    const Row rows[] = {
        { "Echo A Time", "EchoATime", F, "16.0ms" },           { "Echo A Feedback", "EchoAFeedback", F, "0%" },
        { "Echo A Volume", "EchoAVolume", F, "100%" },         { "Echo A Sync", "EchoASync", B, "off" },
        { "Echo A Enable", "EchoAEnable", B, "on" },           { "Echo B Time", "EchoBTime", F, "14.0ms" },
        { "Echo B Feedback", "EchoBFeedback", F, "0%" },       { "Echo B Volume", "EchoBVolume", F, "100%" },
        { "Echo B Sync", "EchoBSync", B, "off" },              { "Echo B Enable", "EchoBEnable", B, "on" },
        { "Model", "Model", C, "QUENDAL" },                    { "Coil Mode", "CoilMode", C, "SERIAL" },
        { "HighPass", "HighPass", F, "12.00Hz" },              { "Drive", "Drive", F, "0%" },
        { "Direct", "Direct", B, "off" },                      { "Send", "Send", B, "on" },
        { "Echo A Modulation Amount", "EchoAModulationAmount", F, "0%" },
        { "Echo A Modulation Speed", "EchoAModulationSpeed", F, "0.10Hz" },
        { "Echo B Modulation Amount", "EchoBModulationAmount", F, "0%" },
        { "Echo B Modulation Speed", "EchoBModulationSpeed", F, "0.10Hz" },
        { "Echo A Comb Filter", "EchoACombFilter", F, "0%" },  { "Echo B Comb Filter", "EchoBCombFilter", F, "0%" },
        { "Echo A Noise", "EchoANoise", F, "0%" },             { "Echo A Noise Env", "EchoANoiseEnv", B, "off" },
        { "Echo B Noise", "EchoBNoise", F, "0%" },             { "Echo B Noise Env", "EchoBNoiseEnv", B, "off" },
        { "Echo A Phase", "EchoAPhase", B, "INVERTED" },       { "Echo B Phase", "EchoBPhase", B, "INVERTED" },
        { "Input", "Input", F, "0.0 dB" },                     { "Output", "Output", F, "0.0 dB" },
        { "Mix", "Mix", F, "100%" },                           { "Soft Clip", "SoftClip", B, "on" },
        { "DSPBypass", "DSPBypass", B, "on" },
    };

    QuendalProcessor processor;
    const auto& params = processor.getParameters();
    // Must stop the test on a mismatch, since the loop runs to params.size() and would read past
    // the end of rows.
    ASSERT_EQ (params.size(), (int) std::size (rows));

    for (int i = 0; i < params.size(); ++i)
    {
        // The host's list holds base-class pointers; the ID is only reachable through
        // RangedAudioParameter.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), rows[i].name);
        EXPECT_EQ (p->getParameterID(), rows[i].id);
        EXPECT_EQ (p->getCurrentValueAsText(), rows[i].defaultText) << rows[i].name;
        // The typed lookup has to return the very same object as the host's list, not merely an
        // equal one.
        EXPECT_EQ (processor.parameter ((Index) i), p);

        // A dynamic_cast to the wrong class gives null, so a row passes only if the object has the
        // class its kind names.
        const bool classMatches = rows[i].kind == F ? dynamic_cast<ostrel::OstrelParameterFloat*> (p) != nullptr
                                : rows[i].kind == C ? dynamic_cast<ostrel::OstrelParameterChoice*> (p) != nullptr
                                                    : dynamic_cast<ostrel::OstrelParameterBool*> (p) != nullptr;
        EXPECT_TRUE (classMatches) << rows[i].name;
    }

    for (auto index : { Index::model, Index::coilMode })
    {
        const auto& choices = processor.choiceParameter (index)->getChoices();
        // Ten choices make one step 1/9 of the normalised range, which is why other tests set
        // choice n as n / 9.
        EXPECT_EQ (choices.size(), 10);
        EXPECT_EQ (choices[9], "NA");
    }

    EXPECT_EQ (processor.choiceParameter (Index::model)->getChoices()[1], "GARDEN HOSE");
    EXPECT_EQ (processor.choiceParameter (Index::coilMode)->getChoices()[4], "MID/SIDE");
    EXPECT_NEAR (processor.floatParameter (Index::highPass)->getPhysicalValue(), 12.0f, 1.0e-4f);
    // The text shows decibels but the physical value is a linear gain: 0 dB is 10^(0/20) = 1.
    EXPECT_NEAR (processor.floatParameter (Index::input)->getPhysicalValue(), 1.0f, 1.0e-6f);
}

TEST (QuendalProcessorCallback, EnableOnRequestsARestartEveryTimeAndOtherChangesOnlyRaiseTheFlag)
{
    QuendalProcessor processor;
    // Empties both lines' requests and the flag first, so that nothing left from construction can
    // satisfy the checks below.
    processor.takeRestartRequest (0);
    processor.takeRestartRequest (1);
    processor.parametersChanged = false;

    auto* enableA = processor.parameter (Index::echoAEnable);
    enableA->setValueNotifyingHost (1.0f);   // already on: a host re-sending "on" still clears the line
    EXPECT_TRUE (processor.takeRestartRequest (0));
    EXPECT_FALSE (processor.takeRestartRequest (1));
    EXPECT_TRUE (processor.parametersChanged.exchange (false));

    enableA->setValueNotifyingHost (0.0f);
    // Switching off asks for no restart; it also shows that the take above used up the earlier
    // request.
    EXPECT_FALSE (processor.takeRestartRequest (0));

    // A sync switch, a choice and a time of the other line: none of them may be mistaken for an
    // Enable.
    for (auto index : { Index::echoASync, Index::model, Index::echoBTime })
    {
        processor.parameter (index)->setValueNotifyingHost (0.9f);
        EXPECT_TRUE (processor.parametersChanged.exchange (false));
        EXPECT_FALSE (processor.takeRestartRequest (0));
        EXPECT_FALSE (processor.takeRestartRequest (1));
    }

    processor.parameter (Index::echoBEnable)->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (processor.takeRestartRequest (1));
}

// Two saves from one processor, a restore into a second and a save from that one show that the
// save count travels within the state.
TEST (QuendalProcessorState, RoundTripsEveryParameterAndCountsSaves)
{
    QuendalProcessor source;
    source.floatParameter (Index::drive)->setValueNotifyingHost (0.3f);
    // Choice 2 of 0 to 9, "PING PONG" in the saved text; like the drive, it is moved off its
    // default so that a restore that did nothing would fail.
    source.choiceParameter (Index::coilMode)->setValueNotifyingHost (2.0f / 9.0f);
    source.boolParameter (Index::echoAPhase)->setValueNotifyingHost (0.0f);

    juce::MemoryBlock first, second;
    source.getStateInformation (first);
    source.getStateInformation (second);

    auto xml = juce::AudioProcessor::getXmlFromBinary (second.getData(), (int) second.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Quendal_SETTINGS");
    // The count includes the save being written: the first would hold 1, the second holds 2.
    EXPECT_EQ (xml->getIntAttribute ("Parameter"), 2);
    EXPECT_EQ (xml->getStringAttribute ("CoilMode"), "PING PONG");
    EXPECT_EQ (xml->getStringAttribute ("Version"), "1.0.0");
    // Attributes keep their insertion order, so the first parameter must be written before the
    // count and the version.
    EXPECT_EQ (xml->getAttributeName (0), "EchoATime");

    QuendalProcessor restored;
    restored.setStateInformation (second.getData(), (int) second.getSize());

    for (int i = 0; i < QuendalParameters::numParameters; ++i)
        EXPECT_NEAR (restored.parameter ((Index) i)->getValue(), source.parameter ((Index) i)->getValue(), 1.0e-6f) << i;

    juce::MemoryBlock third;
    restored.getStateInformation (third);
    // The restored processor continues from the loaded count of 2 rather than starting again at 1.
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (third.getData(), (int) third.getSize())->getIntAttribute ("Parameter"), 3);
}
