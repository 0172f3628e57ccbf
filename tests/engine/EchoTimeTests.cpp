/*
 * Checks how echo times turn into text and back, first through the free functions of EchoTime and
 * then through a processor's parameters. A normalised value reads either as a free time or, when
 * synced, as a note division, and the same text can be valid in one mode and unreadable in the
 * other. The last test flips the sync switches in sequence, so its expectations depend on the
 * order of the calls.
 */
#include <gtest/gtest.h>
#include "engine/EchoTime.h"
#include "engine/QuendalProcessor.h"

TEST (EchoTime, FreeTimesShowMillisecondsOrWholeSeconds)
{
    // The scale is logarithmic, 1 ms times 1000 to the power v: 0.5 gives 31.6 ms and 0.9 gives
    // 501.2 ms.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "1.0ms" }, { 0.40125f, "16.0ms" }, { 0.5f, "31.6ms" }, { 0.9f, "501.2ms" }, { 1.0f, "1.0sec" },
    };

    for (const auto& [v, text] : cases)
        EXPECT_EQ (EchoTime::toText (v, false), text) << v;
}

TEST (EchoTime, FreeTextsReadInTheUnitTheyName)
{
    // A bare number counts as milliseconds, so "0.5" falls below 1 ms and is held at 0, while "0.5
    // s" is 500 ms: log10 (500) / 3 = 0.89966.
    const std::pair<const char*, float> cases[] = {
        { "16", 0.40137f }, { "16.0ms", 0.40137f }, { "31.6", 0.49998f }, { "1000", 1.0f }, { "0.5", 0.0f },
        { "-3", 0.0f },     { " 16 ms ", 0.40137f }, { "5000", 1.0f },
        { "1.0sec", 1.0f }, { "0.5 s", 0.89966f },  { "250ms", 0.79930f },
    };

    for (const auto& [text, v] : cases)
        EXPECT_NEAR (EchoTime::fromText (text, false), v, 1.0e-4f) << text;

    // Every free text reads back to a value that shows the same text.
    for (float v = 0.0f; v <= 1.0f; v += 0.0625f)
    {
        // The text is rounded, so the value may shift slightly on the way back; the shown text
        // must not.
        const auto text = EchoTime::toText (v, false);
        EXPECT_EQ (EchoTime::toText (EchoTime::fromText (text, false), false), text);
    }
}

TEST (EchoTime, SyncedValuesShowTheNearestDivision)
{
    // 0.40125 is no exact step; it takes the name of 0.4, the nearest one.
    const std::pair<float, const char*> cases[] = {
        { 1.0f, "2 BAR" }, { 0.5f, "1/8" }, { 0.0f, "1/64T" }, { 0.4f, "1/8T" }, { 0.40125f, "1/8T" },
    };

    for (const auto& [v, text] : cases)
        EXPECT_EQ (EchoTime::toText (v, true), text) << v;

    // Outside 0..1 there is no division: the free text stands.
    EXPECT_EQ (EchoTime::toText (1.2f, true), EchoTime::toText (1.2f, false));
}

TEST (EchoTime, EachModeReadsOnlyItsOwnTexts)
{
    // NaN: the text changes nothing. Free, a division or a word is no time; synced,
    // a time or a name of no division is no division.
    const std::pair<const char*, bool> unreadable[] = {
        { "abc", false }, { "", false },    { "1/4", false }, { "16 bars", false }, { "ms", false }, { "nan", false },
        { "abc", true },  { "", true },     { "3/4", true },  { "16ms", true },     { "1/8 T", true },
    };

    // NaN compares unequal even to itself, hence isnan rather than a comparison.
    for (const auto& [text, synced] : unreadable)
        EXPECT_TRUE (std::isnan (EchoTime::fromText (text, synced))) << text << (synced ? " synced" : " free");
}

TEST (EchoTime, SyncedTextsReadAnyCase)
{
    EXPECT_FLOAT_EQ (EchoTime::fromText ("1/8T", true), 0.4f);
    EXPECT_FLOAT_EQ (EchoTime::fromText ("1/8t", true), 0.4f);
    EXPECT_FLOAT_EQ (EchoTime::fromText ("2 bar", true), 1.0f);

    for (int i = 0; i < EchoTime::numDivisions; ++i)
    {
        // Name and index must both survive the round trip for each entry of the table.
        const auto* name = EchoTime::divisions[(size_t) i].name;
        EXPECT_EQ (EchoTime::toText (EchoTime::fromText (name, true), true), name);
        EXPECT_EQ (EchoTime::divisionIndexFor (EchoTime::normalisedForDivision (i)), i);
    }
}

TEST (EchoTime, TheParameterTextFollowsItsLinesSyncSwitch)
{
    QuendalProcessor processor;
    auto* time = processor.floatParameter (QuendalParameters::echoATime);
    auto* sync = processor.boolParameter (QuendalParameters::echoASync);
    auto* otherSync = processor.boolParameter (QuendalParameters::echoBSync);

    const float stored = time->getValue();
    EXPECT_EQ (time->getCurrentValueAsText(), "16.0ms");

    otherSync->setValueNotifyingHost (1.0f);
    EXPECT_EQ (time->getCurrentValueAsText(), "16.0ms");

    sync->setValueNotifyingHost (1.0f);
    EXPECT_EQ (time->getCurrentValueAsText(), "1/8T");
    EXPECT_FLOAT_EQ (time->getValueForText ("1/4"), 0.65f);
    // Switching sync changes the reading alone, not the stored value.
    EXPECT_EQ (time->getValue(), stored);
    EXPECT_FALSE (time->readText ("16ms").has_value());

    sync->setValueNotifyingHost (0.0f);
    EXPECT_EQ (time->getCurrentValueAsText(), "16.0ms");
    EXPECT_FALSE (time->readText ("1/4").has_value());
    // Unreadable text falls back to the parameter's current value.
    EXPECT_EQ (time->getValueForText ("abc"), stored);
    // Line B's sync is still on from above, so it shows a division while line A is back to
    // milliseconds.
    EXPECT_EQ (processor.floatParameter (QuendalParameters::echoBTime)->getCurrentValueAsText(), "1/8T");
}
