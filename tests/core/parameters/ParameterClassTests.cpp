/*
 * Covers the float, choice and bool parameter classes: how they form IDs, report changes, clamp
 * input, convert text and feed their ramps. Values arrive normalised through setValue, are held to
 * 0 to 1, with NaN replaced by the default, and are then stored and passed on to a callback or
 * ramp. The float ramp carries physical units, the bool ramp the stored value itself. Tests that
 * read a ramp first reset it to a few steps, so that its end is reached within a known number of
 * reads.
 */
#include <gtest/gtest.h>
#include "core/parameters/OstrelParameterFloat.h"
#include "core/parameters/OstrelParameterChoice.h"
#include "core/parameters/OstrelParameterBool.h"

using namespace ostrel;

namespace
{
    // Records each callback as a name and value pair, in order of arrival.
    struct CallbackLog
    {
        std::vector<std::pair<juce::String, float>> calls;
        ParameterChangeCallback callback()
        {
            // The lambda keeps a pointer to this log, so the log must stay in place and outlive
            // the parameter that holds the callback.
            return [this] (const juce::String& name, float value) { calls.emplace_back (name, value); };
        }
    };

    juce::StringArray tenChoices()
    {
        // The repeated NA entries from index 3 on let the text lookup show that the first match
        // wins.
        return { "QUENDAL", "GARDEN HOSE", "CORRUGATED", "NA", "NA", "NA", "NA", "NA", "NA", "NA" };
    }
}

TEST (ParameterIds, AreTheNameWithoutBlanks)
{
    OstrelParameterBool env ({ "Echo A Noise Env", 1 }, false, {}, { "off", "on" });
    OstrelParameterFloat amount ({ "Echo A Modulation Amount", 1 }, 0.0f, {}, 0, 0.0f, 1.0f);
    OstrelParameterBool bypass ({ "DSPBypass", 1 }, true, {}, { "off", "on" });

    // Blanks are removed for the ID alone; the display name keeps them.
    EXPECT_EQ (env.getParameterID(), "EchoANoiseEnv");
    EXPECT_EQ (env.getName (100), "Echo A Noise Env");
    EXPECT_EQ (amount.getParameterID(), "EchoAModulationAmount");
    EXPECT_EQ (bypass.getParameterID(), "DSPBypass");
    EXPECT_EQ (bypass.getVersionHint(), 1);
}

TEST (ParameterCallbacks, FloatConstructionCallsTwiceTheOthersNeverAndNamesAreCutTo50)
{
    // Declared before the parameters and so destroyed after them, which keeps the captured
    // pointers valid.
    CallbackLog floats, choices, switches;
    // Sixty characters, ten more than the callback passes on.
    const juce::String longName = juce::String::repeatedString ("abcdefghij", 6);

    OstrelParameterFloat f ({ longName, 1 }, 0.5f, floats.callback(), 0, 0.0f, 1.0f);
    OstrelParameterChoice c ({ "Model", 1 }, 0.0f, choices.callback(), tenChoices());
    OstrelParameterBool b ({ "Send", 1 }, true, switches.callback(), { "off", "on" });

    ASSERT_EQ (floats.calls.size(), 2u);
    EXPECT_EQ (floats.calls[0].first, longName.substring (0, 50));
    EXPECT_FLOAT_EQ (floats.calls[1].second, 0.5f);
    EXPECT_TRUE (choices.calls.empty());
    EXPECT_TRUE (switches.calls.empty());

    // Construction was silent for the switch, so this setter accounts for the single logged call.
    b.setValue (0.0f);
    ASSERT_EQ (switches.calls.size(), 1u);
    EXPECT_EQ (switches.calls[0], std::make_pair (juce::String ("Send"), 0.0f));
}

TEST (ParameterChoice, MapsNormalisedValuesToIndicesRoundingHalvesToEven)
{
    OstrelParameterChoice model ({ "Model", 1 }, 0.0f, {}, tenChoices());
    EXPECT_EQ (model.getNumSteps(), 10);

    // A value is clamped, multiplied by 9 and rounded: 0.95 gives 8.55 and index 9, while 0.5
    // gives 4.5 and goes to the even index 4. Rounding halves up would select 5.
    const std::pair<float, int> cases[] = { { 0.5f, 4 }, { 0.95f, 9 }, { 0.0f, 0 }, { 1.0f, 9 }, { -3.0f, 0 }, { 7.0f, 9 } };

    for (const auto& [normalised, index] : cases)
    {
        model.setValue (normalised);
        EXPECT_EQ (model.getIndex(), index) << normalised;
        // The stored value is the one of the chosen index, not the one sent: after 0.5 it reads
        // 4/9.
        EXPECT_FLOAT_EQ (model.getValue(), (float) index / 9.0f);
    }
}

TEST (ParameterChoice, ParsesCaseSensitivelyFallingBackToTheFirstChoice)
{
    OstrelParameterChoice model ({ "Model", 1 }, 0.0f, {}, tenChoices());

    EXPECT_FLOAT_EQ (model.getValueForText ("GARDEN HOSE"), 1.0f / 9.0f);
    // An unknown text and the first choice both read as 0, so a caller cannot tell them apart by
    // the result.
    EXPECT_FLOAT_EQ (model.getValueForText ("garden hose"), 0.0f);
    EXPECT_FLOAT_EQ (model.getValueForText ("NA"), 3.0f / 9.0f);
    EXPECT_EQ (model.getText (2.0f / 9.0f, 0), "CORRUGATED");
}

TEST (ParameterBool, ParsesWordsStateTextsAndIntegers)
{
    OstrelParameterBool phase ({ "Echo A Phase", 1 }, true, {}, { "NORMAL", "INVERTED" });

    // State texts and known words match in either case. Other text is read as an integer, where
    // anything but 0 is on, so 2 and -3 count even with a leading blank.
    for (auto* on : { "inverted", "INVERTED", "Yes", "2", "on", "Enabled", " -3" })
        EXPECT_EQ (phase.getValueForText (on), 1.0f) << on;

    // "abc" holds no number, reads as 0 and therefore means off.
    for (auto* off : { "normal", "No", "abc", "0", "", "disable" })
        EXPECT_EQ (phase.getValueForText (off), 0.0f) << off;

    EXPECT_EQ (phase.getText (1.0f, 0), "INVERTED");
    EXPECT_EQ (phase.getText (0.49f, 0), "NORMAL");
}

TEST (ParameterBool, StoresInBetweenValuesAndRampsTowardsThem)
{
    OstrelParameterBool send ({ "Send", 1 }, true, {}, { "off", "on" });
    EXPECT_EQ (send.getValue(), 1.0f);
    EXPECT_EQ (send.ramp.getNextValue(), 0.01f);   // the ramp follows from the first setter on

    send.setValue (0.7f);
    EXPECT_EQ (send.getValue(), 0.7f);
    EXPECT_EQ (send.getCurrentValueAsText(), "on");

    // One read into the walk from 0.01 to 0.7, so the value must lie strictly between the two.
    const float first = send.ramp.getNextValue();
    EXPECT_GT (first, 0.01f);
    EXPECT_LT (first, 0.7f);
}

TEST (ParameterBool, ClampsOutsideValuesBeforeTheyDriveTheGainRamp)
{
    // Each pair is the value sent and the value that must be stored.
    const std::pair<float, float> cases[] = {
        { 5.0f, 1.0f }, { -2.0f, 0.0f }, { std::numeric_limits<float>::infinity(), 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f /* the default */ },
    };

    for (const auto& [sent, stored] : cases)
    {
        OstrelParameterBool send ({ "Send", 1 }, true, {}, { "off", "on" });
        // Four steps, so the four reads below finish the walk and the fifth shows the value it
        // holds.
        send.ramp.reset (4.0, 1.0);
        send.setValue (sent);
        EXPECT_EQ (send.getValue(), stored) << sent;

        for (int i = 0; i < 4; ++i)
            send.ramp.getNextValue();

        EXPECT_EQ (send.ramp.getNextValue(), stored) << sent;
    }
}

TEST (ParameterFloat, ClampsNormalisedValuesAndRampsInPhysicalUnits)
{
    OstrelParameterFloat input ({ "Input", 1 }, 0.5f, {}, OstrelParameterFloat::gainDecibelsInf, 0.0f, 4.0f);
    // Normalised 0.5 is unity gain on the 0 to 4 gain curve.
    EXPECT_FLOAT_EQ (input.getPhysicalValue(), 1.0f);
    EXPECT_FLOAT_EQ (input.getDefaultValue(), 0.5f);
    EXPECT_EQ (input.getNumSteps(), std::numeric_limits<int>::max());

    // With two steps the second read is the end of the walk: 4.0, the physical gain, although 1.0
    // was sent.
    input.valueRamp.reset (2.0, 1.0);
    input.setValue (1.0f);
    input.valueRamp.getNextValue();
    EXPECT_FLOAT_EQ (input.valueRamp.getNextValue(), 4.0f);

    input.setValue (1.7f);
    EXPECT_FLOAT_EQ (input.getValue(), 1.0f);

    OstrelParameterFloat mix ({ "Mix", 1 }, 1.0f, {}, OstrelParameterFloat::percent, 0.0f, 1.0f);
    // getText clamps its argument as well, so 1.2 does not show as 120%.
    EXPECT_EQ (mix.getText (1.2f, 0), "100%");
}

TEST (ParameterFloat, ExplicitRangeWithoutTextFunctionsPrintsDecimalsOfItsInterval)
{
    // The interval sets both the snapping and the number of decimals. With 1.0, the value 0.25
    // snaps to 0 and prints without decimals; with 0.5 it lies halfway and snaps up to 0.5; an
    // interval of 0 prints seven decimals.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "0.2500000" }, { 1.0f, "0" }, { 0.01f, "0.25" }, { 0.5f, "0.5" }, { 0.25f, "0.25" },
    };

    for (const auto& [interval, text] : cases)
    {
        OstrelParameterFloat p ({ "Plain", 1 }, 0.25f, juce::NormalisableRange<float> (0.0f, 1.0f, interval), {}, {}, {});
        EXPECT_EQ (p.getText (p.getValue(), 0), juce::String (text)) << "interval " << interval;
    }

    OstrelParameterFloat p ({ "Plain", 1 }, 0.0f, juce::NormalisableRange<float> (0.0f, 10.0f), {}, {}, {});
    EXPECT_FLOAT_EQ (p.getValueForText ("2.5"), 0.25f);
    // The length limit of 3 cuts the long decimal text down to "2.5".
    EXPECT_EQ (p.getText (0.25f, 3), "2.5");
}

TEST (ParameterFloatAndChoice, HoldWhatTheyAreGivenTo0To1AndNanToTheirDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A negative expected value stands for the parameter's own default; it cannot be mistaken for
    // a result, since stored values are never below 0.
    const std::pair<float, float> cases[] = { { nan, -1.0f /* the default */ }, { inf, 1.0f }, { -inf, 0.0f }, { 3.0f, 1.0f } };

    for (const auto& [sent, expected] : cases)
    {
        SCOPED_TRACE (sent);
        OstrelParameterFloat time ({ "Echo A Modulation Amount", 1 }, 0.25f, {}, OstrelParameterFloat::percent, 0.0f, 1.0f);
        time.valueRamp.reset (2.0, 1.0);
        time.setValue (sent);
        EXPECT_EQ (time.getValue(), expected < 0.0f ? 0.25f : expected);
        time.valueRamp.getNextValue();
        // This is the last of two steps. A NaN that got into the ramp would remain there and reach
        // every later read.
        EXPECT_TRUE (std::isfinite (time.valueRamp.getNextValue()));
        EXPECT_EQ (time.getText (sent, 0), expected < 0.0f ? "25%" : expected == 1.0f ? "100%" : "0%");

        OstrelParameterChoice model ({ "Model", 1 }, 2.0f / 9.0f, {}, tenChoices());
        model.setValue (sent);
        EXPECT_EQ (model.getIndex(), expected < 0.0f ? 2 : (int) (expected * 9.0f));
    }
}

TEST (ParameterFloat, EveryDisplayKindReadsNanInfinitiesAndHugeExponentsAsFiniteValues)
{
    // Besides the NaN and infinity spellings, these hold exponents too large for an int, such as
    // 2147483648, and a small one padded with zeros to an unusual length.
    const char* const texts[] { "nan", "-nan", "NaN Hz", "inf", "-inf", "+inf dB", "1e9999999999", "-1e9999999999",
                                "1e-9999999999", "5e2147483648%", "0.5e00000000000000000000000001" };

    for (int kind = 0; kind < OstrelParameterFloat::numDisplayKinds; ++kind)
    {
        OstrelParameterFloat p ({ "P", 1 }, 0.5f, {}, kind, 0.1f, 12000.0f);

        for (const char* text : texts)
        {
            const float v = p.getValueForText (text);
            // Which value comes out is left to each kind; it only has to be finite and within 0 to
            // 1.
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << "kind " << kind << ", \"" << text << "\": " << v;
        }
    }

    // An explicit range's plain parser too.
    OstrelParameterFloat plain ({ "Plain", 1 }, 0.5f, juce::NormalisableRange<float> (0.0f, 10.0f, 0.5f), {}, {}, {});
    // NaN falls back to the default of 0.5 given above, while the huge number clamps to the top of
    // the range.
    EXPECT_EQ (plain.getValueForText ("nan"), 0.5f);
    EXPECT_EQ (plain.getValueForText ("1e9999999999"), 1.0f);
}
