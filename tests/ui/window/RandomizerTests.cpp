// The randomizer, held to a reference of its own of JUCE's random sequence: which
// widget takes which draw, the narrower ranges, the switch bias and the locks.

#include "WindowTestSupport.h"

using namespace window_tests;

namespace
{
    /** A 48-bit linear congruential generator written from its definition, to check
        the window's generator against. */
    struct ReferenceRandom
    {
        static constexpr uint64_t multiplier = 0x5DEECE66DULL, increment = 11, mask = (1ULL << 48) - 1;

        uint32_t next()
        {
            seed = (seed * multiplier + increment) & mask;
            return (uint32_t) (seed >> 16);
        }

        /** The conversion to float rounds the largest values up to 1, which JUCE holds
            just below 1. */
        float nextFloat()
        {
            const auto r = (float) next() * (1.0f / 4294967296.0f);
            return r == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : r;
        }
        bool nextBool()         { return (next() & 0x40000000u) != 0; }
        int nextInt (int n)     { return (int) (((uint64_t) next() * (uint64_t) n) >> 32); }

        /** The seed that makes the next draw yield u. */
        static uint64_t seedBefore (uint64_t nextSeed)
        {
            uint64_t inverse = 1;   // of the multiplier, mod 2^48 (Newton's iteration)

            for (int i = 0; i < 6; ++i)
                inverse = (inverse * (2 - multiplier * inverse)) & mask;

            return ((nextSeed - increment) * inverse) & mask;
        }

        uint64_t seed;
    };

    constexpr float cap = 0.99999988f;

    float hundredths (float x)  { return std::floor (x * 100.0f) / 100.0f; }

    /** What a knob makes of a value: a coarse interval (a synced echo time) snaps it. */
    float asTheKnobTakesIt (const ostrel::OstrelKnob& k, float v)
    {
        const auto interval = k.getInterval();
        return interval > 1.0e-3 ? (float) (std::round (v / interval) * interval) : v;
    }
}

class Randomizer : public OpenEditor
{
protected:
    Randomizer()
    {
        window->actionListenerCallback (ostrel::WidgetActionMessages::unlockParameterAll);
        set (Index::echoASync, 0.0f);
        set (Index::echoBSync, 0.0f);
        poll();
    }

    /** What the randomizer must do with a seed, drawn in its order from the reference. */
    struct Expected
    {
        std::map<ostrel::OstrelKnob*, float> knobs;
        std::map<ostrel::OstrelButton*, bool> switches;
        std::map<ostrel::OstrelBox*, int> boxIndex;
    };

    Expected expectedFor (uint64_t seed)
    {
        ReferenceRandom r { seed };
        Expected e;

        for (auto* k : window->knobList)
            if (! k->randomLocked)
                e.knobs[k] = asTheKnobTakesIt (*k, hundredths (juce::jmin (r.nextFloat(), cap)));

        const std::pair<KnobSlot, std::pair<float, float>> narrow[] = {
            { KnobSlot::input, { 0.19999999f, 0.3f } }, { KnobSlot::output, { 0.19999999f, 0.3f } },
            { KnobSlot::mix, { 0.7f, 0.3f } }, { KnobSlot::echoAVolume, { 0.65f, 0.35f } },
            { KnobSlot::echoBVolume, { 0.65f, 0.35f } } };

        for (const auto& [slot, range] : narrow)
            if (auto& k = window->knob (slot); ! k.randomLocked)
                e.knobs[&k] = asTheKnobTakesIt (k, hundredths (juce::jmin (r.nextFloat(), cap) * range.first + range.second));

        for (auto* b : window->buttonList)
            e.switches[b] = b->locked ? b->getToggleState() : r.nextBool();

        for (auto slot : { SwitchSlot::send, SwitchSlot::echoAEnable, SwitchSlot::echoBEnable })
        {
            auto* s = &window->faceplateSwitch (slot);

            if (! s->locked && ! e.switches[s])
            {
                auto on = r.nextBool();
                e.switches[s] = on ? on : r.nextBool();
            }
        }

        for (auto slot : { BoxSlot::modelPicture, BoxSlot::coilMode })
            if (auto& b = window->box (slot); ! b.randomLocked)
                e.boxIndex[&b] = r.nextInt (b.getNumItems());

        return e;
    }
};

TEST_F (Randomizer, TakesItsDrawsInTheOrderOfTheWidgetsAndPassesThemToTheParameters)
{
    for (const juce::int64 seed : { 1, 20261227, 987654321 })
    {
        SCOPED_TRACE (seed);
        window->random.setSeed (seed);
        const auto expected = expectedFor ((uint64_t) seed);

        window->randomize();

        for (const auto& [knob, value] : expected.knobs)
            EXPECT_NEAR (knob->getValue(), value, 1.0e-6) << knob->getParameter()->getName (50);

        for (const auto& [button, on] : expected.switches)
            EXPECT_EQ (button->getToggleState(), on) << button->getParameter()->getName (50);

        for (const auto& [box, index] : expected.boxIndex)
            EXPECT_EQ (box->getSelectedItemIndex(), index);

        // A poll right away, as the window's timer may run before anything else, must
        // not put the old values back. The second Model box is never drawn; it follows
        // the parameter.
        poll();
        runMessageLoop (80);

        for (const auto& [knob, value] : expected.knobs)
            EXPECT_NEAR (knob->getParameter()->getValue(), value, 1.0e-6) << knob->getParameter()->getName (50);

        for (const auto& [button, on] : expected.switches)
            EXPECT_EQ (button->getParameter()->getValue() >= 0.5f, on) << button->getParameter()->getName (50);

        auto& coil = parameter (Index::coilMode);
        EXPECT_EQ (juce::roundToInt (coil.convertFrom0to1 (coil.getValue())), expected.boxIndex.at (&window->box (BoxSlot::coilMode)));
        EXPECT_EQ (window->box (BoxSlot::modelText).getSelectedItemIndex(),
                   expected.boxIndex.at (&window->box (BoxSlot::modelPicture)));
    }
}

TEST_F (Randomizer, LockedWidgetsKeepTheirValuesAndTakeNoDraw)
{
    set (Index::send, 0.0f);
    set (Index::mix, 0.123f);
    set (Index::coilMode, 2.0f / 9.0f);
    poll();

    window->knob (KnobSlot::mix).setLocked (true);
    window->faceplateSwitch (SwitchSlot::send).setLocked (true);
    window->box (BoxSlot::coilMode).locked = true;
    window->box (BoxSlot::coilMode).randomLocked = true;

    // A knob kept out of the randomizer only (locked clear) keeps its value too.
    window->knob (KnobSlot::drive).randomLocked = true;
    set (Index::drive, 0.777f);
    poll();

    window->random.setSeed (4242);
    const auto expected = expectedFor (4242);
    window->randomize();

    for (const auto& [knob, value] : expected.knobs)
        EXPECT_NEAR (knob->getValue(), value, 1.0e-6);

    runMessageLoop (80);

    EXPECT_NEAR (parameter (Index::mix).getValue(), 0.123f, 1.0e-6);
    EXPECT_NEAR (parameter (Index::drive).getValue(), 0.777f, 1.0e-6);
    EXPECT_EQ (parameter (Index::send).getValue(), 0.0f);
    EXPECT_NEAR (parameter (Index::coilMode).getValue(), 2.0f / 9.0f, 1.0e-6);
    EXPECT_EQ (parameter (Index::dspBypass).getValue(), 1.0f);   // the bypass switch is always locked
}

TEST_F (Randomizer, ADrawOfExactlyOneGivesNinetyNineHundredths)
{
    // Lock the knobs before HighPass so that the first draw is HighPass's.
    for (auto slot : { KnobSlot::input, KnobSlot::mix, KnobSlot::output })
        window->knob (slot).randomLocked = true;

    ASSERT_EQ (window->knobList[3], &window->knob (KnobSlot::highPass));

    // The seed after the draw must yield 0xffffffff: its top 32 of 48 bits all set.
    const auto seed = ReferenceRandom::seedBefore (0xffffffff0000ULL);
    window->random.setSeed ((juce::int64) seed);
    EXPECT_EQ (juce::Random ((juce::int64) seed).nextFloat(), ReferenceRandom { seed }.nextFloat());
    EXPECT_GT (ReferenceRandom { seed }.nextFloat(), 0.9999998f);

    window->randomize();
    EXPECT_NEAR (window->knob (KnobSlot::highPass).getValue(), 0.99, 1.0e-6);
}

TEST_F (Randomizer, KeepsTheNarrowerRangesAndFavoursTheEncouragedSwitches)
{
    set (Index::echoASync, 1.0f);   // the Echo A time knob snaps to steps of 0.05
    poll();

    int sendOn = 0;
    constexpr int runs = 400;
    window->random.setSeed (77);

    for (int run = 0; run < runs; ++run)
    {
        window->randomize();

        for (auto* k : window->knobList)
        {
            const auto v = k->getValue();
            const auto step = k == &window->knob (KnobSlot::echoATime) ? 0.05 : 0.01;
            EXPECT_NEAR (v / step, std::round (v / step), 1.0e-3) << k->getParameter()->getName (50) << " " << v;
        }

        auto within = [this] (KnobSlot s, double lo, double hi)
        {
            const auto v = window->knob (s).getValue();
            return v >= lo - 1.0e-6 && v <= hi + 1.0e-6;
        };

        EXPECT_TRUE (within (KnobSlot::input, 0.30, 0.49));
        EXPECT_TRUE (within (KnobSlot::output, 0.30, 0.49));
        EXPECT_TRUE (within (KnobSlot::mix, 0.30, 0.99));
        EXPECT_TRUE (within (KnobSlot::echoAVolume, 0.35, 0.99));
        EXPECT_TRUE (within (KnobSlot::echoBVolume, 0.35, 0.99));
        EXPECT_TRUE (within (KnobSlot::echoBTime, 0.0, 0.99));

        sendOn += window->faceplateSwitch (SwitchSlot::send).getToggleState() ? 1 : 0;
    }

    // 7 in 8 on: 350 of 400 expected, a wide margin either side.
    EXPECT_GT (sendOn, 320);
    EXPECT_LT (sendOn, 380);
    runMessageLoop (80);
}

TEST_F (Randomizer, EveryChangeReachesTheHostInsideGesturesWhereTheWindowOpensThem)
{
    GestureLog softClip (parameter (Index::softClip));
    GestureLog coilMode (parameter (Index::coilMode));
    GestureLog mix (parameter (Index::mix));

    for (int i = 0; i < 8; ++i)
    {
        window->randomize();
        ASSERT_TRUE (deliverPostedMessages());
    }

    EXPECT_EQ (softClip.begun, softClip.ended);
    EXPECT_EQ ((size_t) softClip.begun, softClip.values.size());
    EXPECT_TRUE (std::all_of (softClip.changedInsideGesture.begin(), softClip.changedInsideGesture.end(), [] (bool b) { return b; }));
    EXPECT_TRUE (std::all_of (coilMode.changedInsideGesture.begin(), coilMode.changedInsideGesture.end(), [] (bool b) { return b; }));

    // A knob's value goes on as a turn does, without a gesture of its own.
    EXPECT_FALSE (mix.values.empty());
    EXPECT_EQ (mix.begun, 0);
}
