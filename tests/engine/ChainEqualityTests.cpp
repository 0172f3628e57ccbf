// The product's chain against today's scalar chain (tests/support/reference): the
// same parameters, the same input and the same drift seeds must give the same sound.

#include <gtest/gtest.h>

#include <functional>

#include "support/ProcessorHarness.h"
#include "support/reference/ReferenceProcessor.h"

using namespace testsupport;

namespace
{
// One row of the test table. The last two fields have defaults, so a row names them only when it
// changes something during playback or needs another length.
struct Render
{
    const char* name;
    int coilMode;
    double rate;
    int block;
    // Runs on both processors before they are prepared, so it must do the same thing to each of
    // them.
    std::function<void (QuendalProcessor&)> settings;
    std::function<void (QuendalProcessor&)> whilePlaying = {};  // applied half-way through
    // The rows with tiny blocks shorten this to limit the number of calls: 0.3 s at 44.1 kHz in
    // blocks of 1 is already 13230 of them.
    double seconds = 1.5;
};

/** Everything in the loops busy; the noise players stay silent (their starts are random). */
void busy (QuendalProcessor& p)
{
    setNormalised (p, Index::echoAFeedback, 0.6f);
    setNormalised (p, Index::echoBFeedback, 0.45f);
    setNormalised (p, Index::echoAModulationAmount, 0.3f);
    setNormalised (p, Index::echoBModulationAmount, 0.2f);
    setNormalised (p, Index::echoACombFilter, 0.5f);
    setNormalised (p, Index::echoBCombFilter, 0.3f);
    setNormalised (p, Index::drive, 0.4f);
    setNormalised (p, Index::echoANoise, 0.0f);
    setNormalised (p, Index::echoBNoise, 0.0f);
    setSwitch (p, Index::softClip, true);
}

// Takes the plain model number and lets the parameter's own range turn it into the normalised
// value.
void setModel (QuendalProcessor& p, int model)
{
    setNormalised (p, Index::model, p.parameter (Index::model)->convertTo0to1 ((float) model));
}

// Noise in bursts: the first 3000 of every 9000 samples lie within ±0.4, the other 6000 within
// ±0.04, so the chain meets loud and quiet passages.
juce::AudioBuffer<float> input (int length)
{
    juce::AudioBuffer<float> signal (2, length);
    // The fixed seed makes each render of a given length start from the same signal.
    juce::Random random (31);

    // One generator fills the channels one after the other, so left and right differ and the
    // stereo modes have a side signal to work on.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            signal.setSample (ch, i, 0.8f * (random.nextFloat() - 0.5f) * (i % 9000 < 3000 ? 1.0f : 0.1f));

    return signal;
}

/** Renders the signal in host blocks, applying `change` once half of it has passed. */
void renderWithChange (QuendalProcessor& p, juce::AudioBuffer<float>& signal, int hostBlock,
                       const std::function<void (QuendalProcessor&)>& change)
{
    juce::MidiBuffer midi;
    const int half = signal.getNumSamples() / 2;
    bool changed = false;

    for (int start = 0; start < signal.getNumSamples(); start += hostBlock)
    {
        // The change lands on the first block start at or past the middle, the same place for both
        // chains. With 66150 samples in blocks of 256 the middle is 33075 and the change comes at
        // 33280. An empty function is skipped.
        if (change && ! changed && start >= half)
        {
            change (p);
            changed = true;
        }

        // The last block may be shorter: 66150 samples in blocks of 256 leave 102 for the end.
        const int n = juce::jmin (hostBlock, signal.getNumSamples() - start);
        // This buffer only refers to the signal's own memory from start onwards, so processBlock
        // replaces the input with the output in place.
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, n);
        p.processBlock (block, midi);
    }
}

// Root of the summed squared difference over the summed squared reference, both channels together.
// The result is a ratio, so it does not depend on loudness.
double relativeRmsError (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    double error = 0.0, energy = 0.0;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            const double e = expected.getSample (ch, i);
            const double d = (double) actual.getSample (ch, i) - e;
            error += d * d;
            energy += e * e;
        }

    // A silent reference has no energy to divide by. The plain error is returned then, so the
    // product still has to be silent too.
    return energy > 0.0 ? std::sqrt (error / energy) : std::sqrt (error);
}
} // namespace

TEST (ChainEquality, EveryRenderMatchesTheReferenceChainToAHundredDecibels)
{
    const auto nothing = [] (QuendalProcessor&) {};
    const std::vector<Render> renders {
        { "serial", QuendalProcessor::serial, 44100.0, 64, busy },
        { "parallel", QuendalProcessor::parallel, 48000.0, 256, busy },
        { "ping pong", QuendalProcessor::pingPong, 48000.0, 256, busy },
        { "mono sum", QuendalProcessor::monoSum, 96000.0, 1024, busy },
        { "mid/side", QuendalProcessor::midSide, 44100.0, 512, busy },
        { "an NA coil mode", 7, 44100.0, 256, busy },
        { "serial with B disabled", QuendalProcessor::serial, 44100.0, 128,
          [] (QuendalProcessor& p) { busy (p); setSwitch (p, Index::echoBEnable, false); } },
        { "parallel at defaults", QuendalProcessor::parallel, 44100.0, 256, nothing },
        { "synced times", QuendalProcessor::pingPong, 48000.0, 256,
          [] (QuendalProcessor& p) { busy (p); setDivision (p, 0, 13); setDivision (p, 1, 16); } },
        { "deep modulation, full drive", QuendalProcessor::parallel, 44100.0, 256,
          [] (QuendalProcessor& p)
          {
              // busy goes first here and in the other rows that adjust it, because it would
              // overwrite their values if it came later.
              busy (p);
              setNormalised (p, Index::echoAModulationAmount, 1.0f);
              setNormalised (p, Index::echoBModulationSpeed, 1.0f);
              setNormalised (p, Index::drive, 1.0f);
              setNormalised (p, Index::echoAFeedback, 1.0f);
          } },
        { "no comb, no soft clip", QuendalProcessor::midSide, 48000.0, 256,
          [] (QuendalProcessor& p)
          {
              busy (p);
              setNormalised (p, Index::echoACombFilter, 0.0f);
              setNormalised (p, Index::echoBCombFilter, 0.0f);
              setSwitch (p, Index::softClip, false);
          } },
        { "model 1", QuendalProcessor::serial, 44100.0, 256, [] (QuendalProcessor& p) { busy (p); setModel (p, 1); } },
        { "model 2", QuendalProcessor::parallel, 96000.0, 256, [] (QuendalProcessor& p) { busy (p); setModel (p, 2); } },
        { "model NA", QuendalProcessor::parallel, 44100.0, 256, [] (QuendalProcessor& p) { busy (p); setModel (p, 3); } },
        { "blocks of 1", QuendalProcessor::serial, 44100.0, 1, busy, {}, 0.3 },
        { "blocks of 7", QuendalProcessor::midSide, 44100.0, 7, busy, {}, 0.6 },
        { "blocks of 4096", QuendalProcessor::pingPong, 48000.0, 4096, busy },
        { "a time change while playing", QuendalProcessor::parallel, 44100.0, 256, busy,
          [] (QuendalProcessor& p)
          {
              // Line A's time goes to 0.8 and line B's to 0.2 while sound is running through both,
              // so the way each chain moves to a new delay is compared as well.
              setNormalised (p, Index::echoATime, 0.8f);
              setNormalised (p, Index::echoBTime, 0.2f);
              setSwitch (p, Index::softClip, false);
          } },
    };

    for (const auto& r : renders)
    {
        SCOPED_TRACE (r.name);

        // New processors for each row, so no echoes or filter states carry over from the one
        // before.
        QuendalProcessor product;
        ReferenceProcessor reference;

        // The cast gives both list entries the same pointer type, and one loop then sets up the
        // two chains identically.
        for (QuendalProcessor* p : { &product, static_cast<QuendalProcessor*> (&reference) })
        {
            r.settings (*p);
            // Set after the row's settings, so the coil mode in the table is the one that counts.
            setCoilMode (*p, r.coilMode);
            p->prepareToPlay (r.rate, r.block);
        }

        // Both chains get the same seed. With different drift the delays would wander apart and
        // the outputs could not be compared sample by sample.
        product.seedModulators (11);
        reference.seedReferenceModulators (11);

        auto ours = input ((int) (r.seconds * r.rate));
        // Rendering overwrites its input, so the reference needs a copy taken before the product
        // runs.
        auto theirs = ours;
        renderWithChange (product, ours, r.block, r.whilePlaying);
        renderWithChange (reference, theirs, r.block, r.whilePlaying);

        // A ratio of 1.0e-5 is 100 dB down, since 20 * log10 (1.0e5) = 100.
        EXPECT_LT (relativeRmsError (ours, theirs), 1.0e-5);
    }
}
