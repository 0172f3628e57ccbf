// The echo lines' added hiss as a user hears it: present in every coil mode at the
// square of its knob, and held back by the gate while the input is silent.

#include <gtest/gtest.h>
#include "support/ProcessorHarness.h"
#include "support/WaitFor.h"

using namespace testsupport;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    struct NoisyProcessor
    {
        NoisyProcessor (int coilMode, int line, float noise, bool enveloped)
        {
            setCoilMode (processor, coilMode);
            setNormalised (processor, line == 0 ? Index::echoANoise : Index::echoBNoise, noise);
            setSwitch (processor, line == 0 ? Index::echoANoiseEnv : Index::echoBNoiseEnv, enveloped);
            processor.prepareToPlay (rate, block);
        }

        /** Renders silence until the loader has handed the recording over (bounded), then
            returns the RMS of the next quarter of a second of output. */
        float settledRms()
        {
            EXPECT_TRUE (testsupport::waitFor ([this] { return processor.isNoiseLoaded(); }));

            juce::AudioBuffer<float> second (2, (int) rate / 4);
            second.clear();
            render (processor, second, block);
            return std::hypot (second.getRMSLevel (0, 0, second.getNumSamples()),
                               second.getRMSLevel (1, 0, second.getNumSamples()));
        }

        QuendalProcessor processor;
    };

    // Ping pong drops line A's right and line B's left: its noise is heard from B.
    int audibleLine (int coilMode)  { return coilMode == 2 ? 1 : 0; }
}

TEST (ProcessorNoise, EveryCoilModeAddsTheHissAtTheSquareOfItsLevel)
{
    for (int mode = 0; mode < 5; ++mode)
    {
        const int line = audibleLine (mode);
        // Built together, so that their loaders run side by side.
        NoisyProcessor fullLevel (mode, line, 1.0f, false), halfLevel (mode, line, 0.5f, false), noLevel (mode, line, 0.0f, false);
        const float full = fullLevel.settledRms();
        const float half = halfLevel.settledRms();
        const float none = noLevel.settledRms();

        EXPECT_GT (full, 1.0e-3f) << "coil mode " << mode;
        EXPECT_NEAR (half / full, 0.25f, 0.05f) << "coil mode " << mode;
        EXPECT_EQ (none, 0.0f) << "coil mode " << mode;
    }
}

TEST (ProcessorNoise, TheEnvelopedHissStaysShutWhileTheInputIsSilent)
{
    for (int mode = 0; mode < 5; ++mode)
    {
        NoisyProcessor gated (mode, audibleLine (mode), 1.0f, true);
        EXPECT_LT (gated.settledRms(), 1.0e-6f) << "coil mode " << mode;
    }
}
