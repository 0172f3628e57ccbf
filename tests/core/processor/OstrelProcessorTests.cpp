/*
 * Tests the shared processor base through a minimal subclass whose processing flips the sign, so
 * the share of dry and processed signal can be read straight from a sample. Its processBlock runs
 * the order the base relies on: gate check, dry copy, input level ramp, processing, crossfade. The
 * tests feed blocks of ones and compare samples with the fade gains computed by hand, for
 * bypassing, lifting the bypass, preparing again in the middle of a fade, and dipping the input
 * level. Fade state lives in the processor, so the number of blocks run before a check matters.
 */
#include <gtest/gtest.h>
#include "core/processor/OstrelProcessor.h"

namespace
{
    // The smallest product on the base: its "processing" negates the signal, so
    // processed and dry samples tell themselves apart.
    class NegatingProcessor : public OstrelProcessor
    {
    public:
        NegatingProcessor()
            : juce::AudioProcessor (BusesProperties()
                                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        {
        }

        // Has to run before processBlock, which copies into dryBuffer; a block longer than the one
        // given here would not fit. The two times use different units: the input level ramp takes
        // 0.15 seconds, the bypass fade 25 milliseconds.
        void prepareToPlay (double rate, int block) override
        {
            sampleRate = rate;
            blockSize = block;
            dryBuffer.setSize (2, block);
            shared.prepareInputLevel (rate, 0.15);
            setBypassFadeTime (rate, 25.0);
        }

        void releaseResources() override {}

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            // Returning here leaves the host's buffer as it came, which is what a completed bypass
            // needs.
            if (bypassGateIsClosed())
                return;

            const int n = buffer.getNumSamples();
            // The dry copy must be taken before the ramp and the sign flip, or the crossfade would
            // mix in a signal that is already altered.
            for (int ch = 0; ch < 2; ++ch)
                dryBuffer.copyFrom (ch, 0, buffer, ch, 0, n);

            applyLevelRamp (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
            buffer.applyGain (-1.0f);
            applyBypassCrossfade (buffer, n);
        }

        juce::AudioProcessorEditor* createEditor() override          { return nullptr; }
        void getStateInformation (juce::MemoryBlock&) override        {}
        void setStateInformation (const void*, int) override          {}
    };

    struct Block
    {
        // With ones in both channels, a sample after the crossfade is simply the dry gain minus
        // the wet gain.
        explicit Block (int n) : buffer (2, n)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, 1.0f);
        }

        juce::AudioBuffer<float> buffer;
    };

    // Hands the processor a fresh block of ones and returns a copy of the result, so successive
    // calls differ only by the state kept in p.
    juce::AudioBuffer<float> run (NegatingProcessor& p, int n = 256)
    {
        Block block (n);
        juce::MidiBuffer midi;
        p.processBlock (block.buffer, midi);
        return block.buffer;
    }
}

TEST (OstrelProcessor, AnswersTheFixedPartsOfTheProcessorInterface)
{
    NegatingProcessor p;
    EXPECT_EQ (p.getName(), "Quendal");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);

    // With one program there is nothing to switch to, so the request is ignored and the index
    // stays 0.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isNotEmpty());
}

TEST (OstrelProcessor, AcceptsMonoAndStereoLayoutsOnly)
{
    NegatingProcessor p;
    using Set = juce::AudioChannelSet;

    // A nullopt leaves the bus out of the layout altogether, which is not the same as a bus that
    // is present but disabled.
    auto layout = [] (std::optional<Set> in, std::optional<Set> out)
    {
        juce::AudioProcessor::BusesLayout l;
        if (in)  l.inputBuses.add (*in);
        if (out) l.outputBuses.add (*out);
        return l;
    };

    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    // Two discrete channels are not equal to the stereo set although the count is the same, so
    // support for the input can't rest on comparing with stereo().
    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::discreteChannels (2), Set::stereo())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (std::nullopt, Set::stereo())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (Set::stereo(), Set::create5point1())));
}

TEST (OstrelProcessor, FadeStepsComeFromTheFadeTimeInSinglePrecision)
{
    NegatingProcessor p;
    // A fade step exists before prepareToPlay has been called.
    EXPECT_FLOAT_EQ (p.wetFadeIn.step, 1.0f / 441.0f);

    // 25 ms at 48 kHz is 1200 samples, so a gain moves by 1/1200 per sample. Setting the time must
    // not start a fade.
    p.setBypassFadeTime (48000.0, 25.0);
    for (auto* fade : { &p.wetFadeIn, &p.dryFadeIn, &p.wetFadeOut, &p.dryFadeOut })
    {
        EXPECT_FLOAT_EQ (fade->step, 1.0f / 1200.0f);
        EXPECT_FALSE (fade->isMoving());
    }
}

TEST (OstrelProcessor, BypassCrossfadesOverFiveBlocksThenCarriesTheDryInputThenLeavesBlocksAlone)
{
    NegatingProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.setBypassed (true);

    // 25 ms at 48 kHz = 1200 samples: blocks 0..4 mix, block 5 completes.
    for (int block = 0; block < 5; ++block)
    {
        auto out = run (p);
        // Steps of 51 hit both ends of the block, samples 0 and 255.
        for (int i = 0; i < 256; i += 51)
        {
            // t counts samples since the fade began. In block 1 at sample 51 it is 307: wet 0.744,
            // dry 0.256, output about -0.488.
            const float t = (float) (block * 256 + i);
            const float wet = juce::jmax (0.0f, 1.0f - t / 1200.0f);
            const float dry = juce::jmin (1.0f, t / 1200.0f);
            ASSERT_NEAR (out.getSample (0, i), dry - wet, 1.0e-4f) << "block " << block << " sample " << i;
        }
        // The gains reach their ends at sample 176 of block 4, yet completion is not reported
        // until a further block has run.
        EXPECT_FALSE (p.isBypassComplete());
    }

    auto completing = run (p);
    EXPECT_EQ (completing.getSample (0, 0), 1.0f);
    EXPECT_EQ (completing.getSample (1, 255), 1.0f);
    EXPECT_TRUE (p.isBypassComplete());

    // Once complete, the host's block passes exactly as it came, whatever it holds.
    juce::AudioBuffer<float> odd (2, 64);
    // Values that differ per channel and rise well above 1 would reveal a gain, a clip or a swap
    // that a block of ones could hide.
    for (int i = 0; i < 64; ++i)
        odd.setSample (0, i, (float) i * 0.37f), odd.setSample (1, i, -0.25f);

    juce::AudioBuffer<float> copy (odd);
    juce::MidiBuffer midi;
    p.processBlock (odd, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (odd.getSample (ch, i), copy.getSample (ch, i));
}

TEST (OstrelProcessor, RepeatingTheBypassLeavesAFadeUndisturbed)
{
    NegatingProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.setBypassed (true);
    run (p);
    // About 1 - 256 / 1200 = 0.787 here; a fade restarted by the repeated call would be back at 1.
    const float gainAfterOneBlock = p.wetFadeOut.gain;

    p.setBypassed (true);
    EXPECT_EQ (p.wetFadeOut.gain, gainAfterOneBlock);
}

TEST (OstrelProcessor, LiftingTheBypassFadesTheProcessedSignalInFromSilence)
{
    NegatingProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.setBypassed (true);
    // Eight blocks are 2048 samples, comfortably past the sixth block that completes the bypass.
    for (int block = 0; block < 8; ++block)
        run (p);
    ASSERT_TRUE (p.isBypassComplete());

    p.setBypassed (false);
    auto out = run (p);
    EXPECT_NEAR (out.getSample (0, 0), 1.0f, 1.0e-6f);                       // dry only
    EXPECT_NEAR (out.getSample (0, 120), 1.0f - 0.2f, 1.0e-4f);              // 10 % wet (-1), 90 % dry
    EXPECT_NEAR (out.getSample (0, 255), 1.0f - 2.0f * 255.0f / 1200.0f, 1.0e-4f);

    // With the block above these make 1536 samples; the last block starts at 1280, beyond the 1200
    // of the fade, so its first sample is purely processed.
    for (int block = 0; block < 5; ++block)
        out = run (p);

    EXPECT_EQ (out.getSample (0, 0), -1.0f);
}

TEST (OstrelProcessor, APreparationEndsAFadeUnderWay)
{
    for (const bool bypass : { false, true })
    {
        NegatingProcessor p;
        p.prepareToPlay (48000.0, 256);

        // Lifting can be tested only from a finished bypass, so that case gets there first.
        if (! bypass)
        {
            p.setBypassed (true);
            for (int block = 0; block < 8; ++block)
                run (p);
        }

        p.setBypassed (bypass);
        run (p);
        p.prepareToPlay (48000.0, 256);

        // A fade that had carried on would give a mixture at sample 17; the exact value shows that
        // preparing jumps to the requested end.
        auto out = run (p);
        EXPECT_EQ (out.getSample (0, 17), bypass ? 1.0f : -1.0f) << "bypass " << bypass;
        EXPECT_EQ (p.isBypassComplete(), bypass);
    }
}

TEST (OstrelProcessor, TheInputLevelDipsOnlyTheProcessedPath)
{
    NegatingProcessor p;
    p.prepareToPlay (1000.0, 100);   // a 0.15 s ramp: 150 samples

    // Dipping and then lifting before a block runs makes the ramp start from zero and climb back
    // to full.
    p.shared.dipInputLevel();
    p.shared.liftInputLevel();

    auto first = run (p, 100);
    // The first sample already carries one step, 1/150 rather than 0, so sample 99 carries 100/150
    // and sample 49 of the next block reaches exactly full level.
    EXPECT_NEAR (first.getSample (0, 0), -1.0f / 150.0f, 1.0e-6f);
    EXPECT_NEAR (first.getSample (1, 99), -100.0f / 150.0f, 1.0e-5f);
    EXPECT_EQ (p.dryBuffer.getSample (0, 0), 1.0f);

    auto second = run (p, 100);
    EXPECT_EQ (second.getSample (0, 49), -1.0f);
}
