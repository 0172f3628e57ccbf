#include "QuendalPluginWindowParts.h"

// The randomizer works on the widgets, not on the parameters: each widget passes its
// new value on through the window's listeners, as a turn or click by the user would.
//
// Every widget notifies at once. Were the knobs' and boxes' notifications queued, a
// poll that happened to run before them would put the old parameter values back into
// the widgets, and the queued notifications would then pass those old values on: the
// random setting would be lost, knob by knob, without a word.

namespace
{
    /** Caps a draw below 1: juce::Random's float may round up to exactly 1. */
    constexpr float drawCap = 0.99999988f;          // the float 0x3F7FFFFE
    constexpr float hundredths = 100.0f;

    float toHundredths (float x)  { return std::floor (x * hundredths) / hundredths; }

    struct NarrowKnob { QuendalPluginWindow::KnobSlot knob; float span, start; };

    constexpr std::array<NarrowKnob, 5> narrowKnobs {{
        { QuendalPluginWindow::KnobSlot::input,       0.19999999f, 0.3f },   // span: the float 0x3E4CCCCC
        { QuendalPluginWindow::KnobSlot::output,      0.19999999f, 0.3f },
        { QuendalPluginWindow::KnobSlot::mix,         0.7f,        0.3f },
        { QuendalPluginWindow::KnobSlot::echoAVolume, 0.65f,       0.35f },
        { QuendalPluginWindow::KnobSlot::echoBVolume, 0.65f,       0.35f },
    }};

    // These end up on with probability 7/8: an off draw gets two more chances.
    constexpr std::array<QuendalPluginWindow::SwitchSlot, 3> encouragedSwitches {
        QuendalPluginWindow::SwitchSlot::send, QuendalPluginWindow::SwitchSlot::echoAEnable,
        QuendalPluginWindow::SwitchSlot::echoBEnable
    };
}

void QuendalPluginWindow::randomize()
{
    auto giveKnob = [] (ostrel::OstrelKnob& k, float value)
    {
        k.setValue (value, juce::sendNotificationSync);

        if (! k.showNameWhenIdle)
            k.updateValueText();
    };

    for (auto* k : knobList)
        if (! k->randomLocked)
            giveKnob (*k, toHundredths (juce::jmin (random.nextFloat(), drawCap)));

    for (const auto& n : narrowKnobs)
    {
        auto& k = knob (n.knob);

        if (! k.randomLocked)
            giveKnob (k, toHundredths (juce::jmin (random.nextFloat(), drawCap) * n.span + n.start));
    }

    for (auto* b : buttonList)
        if (! b->locked)
            b->setToggleState (random.nextBool(), juce::sendNotificationSync);

    for (auto slot : encouragedSwitches)
    {
        auto& s = faceplateSwitch (slot);

        if (s.locked || s.getToggleState())
            continue;

        auto on = random.nextBool();

        if (! on)
            on = random.nextBool();

        s.setToggleState (on, juce::sendNotificationSync);
    }

    for (auto* b : boxList)
    {
        const bool drawn = b == &box (BoxSlot::modelPicture) || b == &box (BoxSlot::coilMode);

        if (drawn && ! b->randomLocked)
            b->setSelectedItemIndex (random.nextInt (b->getNumItems()), juce::sendNotificationSync);
    }
}
