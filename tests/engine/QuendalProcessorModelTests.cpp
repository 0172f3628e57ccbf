// Model switching as a host drives it: "Model" set through its host setter,
// blocks of 256 at 48 kHz, loads on the model thread or inside the audio block.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/ProcessorHarness.h"
#include "support/WaitFor.h"

using namespace testsupport;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int fade = 1440;   // 30 ms at 48 kHz

enum class Loading { onModelThread, onAudioThread };
using State = QuendalProcessor::ModelSwitchState;

const char* describe (Loading l)
{
    return l == Loading::onModelThread ? "on the model thread" : "on the audio thread";
}

void setModel (QuendalProcessor& p, int model)
{
    setNormalised (p, Index::model, (float) model / 9.0f);
}

/** Frames of a model's responses (both lines' files have the same length). */
int framesOf (int model)
{
    switch (model)
    {
        case 0:  return 576;
        case 1:  return 2141;
        case 2:  return 1200;
        default: return 0;
    }
}

/** A prepared processor whose output is the input stage's alone ("Coil Mode" "NA",
    "Soft Clip" off), so that the model switch's fades are all that acts on it. */
struct Switching
{
    explicit Switching (Loading loading, int model = 0, int coilMode = 5)
    {
        processor.loadModelOnAudioThread = loading == Loading::onAudioThread;
        processor.seedModulators (5);
        setModel (processor, model);
        setCoilMode (processor, coilMode);
        setSwitch (processor, Index::softClip, false);
        processor.prepareToPlay (rate, block);
    }

    /** One host block of a steady tone, in place; returns the state after it. */
    State process (juce::AudioBuffer<float>& signal, int blockIndex)
    {
        juce::AudioBuffer<float> piece (signal.getArrayOfWritePointers(), 2, blockIndex * block, block);
        juce::MidiBuffer midi;
        processor.processBlock (piece, midi);
        return processor.getModelSwitchState();
    }

    /** Waits for a load handed to the model thread, as a real host's later blocks would. */
    void waitForLoad()
    {
        testsupport::waitFor ([this] { return ! processor.isModelThreadLoading(); });
    }

    /** Blocks of silence until the switch rests; false when it never does. */
    bool runUntilIdle (std::vector<State>* states = nullptr)
    {
        juce::AudioBuffer<float> silence (2, block);
        juce::MidiBuffer midi;

        for (int i = 0; i < 400; ++i)
        {
            waitForLoad();
            silence.clear();
            processor.processBlock (silence, midi);

            if (states != nullptr)
                states->push_back (processor.getModelSwitchState());

            if (processor.getModelSwitchState() == State::idle
                 && processor.getCurrentModel() == juce::jlimit (0, 4, processor.choiceParameter (Index::model)->getIndex()))
                return true;
        }

        return false;
    }

    QuendalProcessor processor;
};

juce::AudioBuffer<float> tone (int numBlocks)
{
    juce::AudioBuffer<float> b (2, numBlocks * block);

    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        b.setSample (0, i, 0.5f * std::sin (0.021f * (float) i) + 0.1f);
        b.setSample (1, i, 0.4f * std::sin (0.017f * (float) i + 1.0f) - 0.1f);
    }

    return b;
}

bool contains (const std::vector<State>& states, State state)
{
    return std::find (states.begin(), states.end(), state) != states.end();
}
}

//==============================================================================
TEST (ModelSwitch, FadesOutFallsSilentLoadsAndFadesBackInToTheSample)
{
    // Block k sees the new model and starts the 1440-sample fade-out, which ends
    // in block k + 5; k + 6 clears the engines, k + 7 loads, k + 8 starts the
    // fade-in from 0, which ends in block k + 13; k + 14 is idle again.
    constexpr int k = 4, numBlocks = 20;

    for (const auto loading : { Loading::onModelThread, Loading::onAudioThread })
    {
        Switching switching (loading), reference (loading);
        auto signal = tone (numBlocks), expected = tone (numBlocks);
        std::vector<State> states;

        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == k)
                setModel (switching.processor, 1);

            if (b == k + 8)
                switching.waitForLoad();

            states.push_back (switching.process (signal, b));
            reference.process (expected, b);
        }

        std::vector<State> expectedStates (4, State::idle);
        expectedStates.insert (expectedStates.end(), 6, State::fadingOut);   // k .. k + 5
        expectedStates.push_back (State::clearing);
        expectedStates.push_back (State::loading);
        expectedStates.insert (expectedStates.end(), 6, State::fadingIn);    // k + 8 .. k + 13
        expectedStates.insert (expectedStates.end(), 2, State::idle);
        EXPECT_EQ (states, expectedStates) << describe (loading);

        const int outStart = k * block, inStart = (k + 8) * block;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                const float x = expected.getSample (ch, i);
                const float y = signal.getSample (ch, i);
                float gain = 1.0f;

                if (i >= outStart && i < inStart)
                    gain = juce::jmax (0.0f, 1.0f - (float) (i - outStart) / (float) fade);
                else if (i >= inStart)
                    gain = juce::jmin (1.0f, (float) (i - inStart) / (float) fade);

                if (gain == 0.0f && i > outStart + fade)
                    ASSERT_EQ (y, 0.0f) << describe (loading) << ": silent at " << i;
                else if (i < outStart || i >= inStart + fade + 1)
                    ASSERT_EQ (y, x) << describe (loading) << ": untouched at " << i;
                else
                    ASSERT_NEAR (y, gain * x, 1.0e-4f) << describe (loading) << ": faded at " << i;
            }
        }

        EXPECT_EQ (switching.processor.getCurrentModel(), 1);

        for (int line = 0; line < 2; ++line)
        {
            EXPECT_TRUE (switching.processor.getEngine (line).isLoaded());
            EXPECT_EQ (switching.processor.getEngine (line).getIrNumSamples(), framesOf (1));
        }
    }
}

TEST (ModelSwitch, AChoiceTakenBackDuringTheFadeReloadsTheSameModel)
{
    for (const auto loading : { Loading::onModelThread, Loading::onAudioThread })
    {
        Switching switching (loading);
        auto signal = tone (4);
        setModel (switching.processor, 1);
        switching.process (signal, 0);
        switching.process (signal, 1);
        setModel (switching.processor, 0);

        std::vector<State> states;
        ASSERT_TRUE (switching.runUntilIdle (&states)) << describe (loading);

        // The whole switch ran: cleared, loaded and faded back in, on model 0.
        EXPECT_TRUE (contains (states, State::clearing)) << describe (loading);
        EXPECT_TRUE (contains (states, State::fadingIn)) << describe (loading);
        EXPECT_EQ (switching.processor.getCurrentModel(), 0);

        for (int line = 0; line < 2; ++line)
        {
            EXPECT_TRUE (switching.processor.getEngine (line).isLoaded());
            EXPECT_EQ (switching.processor.getEngine (line).getIrNumSamples(), framesOf (0));
        }

        EXPECT_FLOAT_EQ (switching.processor.getEngine (1).getWetLevelTarget(), 0.85f);
    }
}

TEST (ModelSwitch, AChoiceMadeWhileALoadRunsFollowsOnceTheLoadHasFinished)
{
    for (const auto loading : { Loading::onModelThread, Loading::onAudioThread })
    {
        Switching switching (loading);
        juce::AudioBuffer<float> signal (2, block);
        signal.clear();
        setModel (switching.processor, 1);

        auto state = State::idle;

        for (int b = 0; b < 100 && state != State::loading; ++b)
            state = switching.process (signal, 0);

        ASSERT_EQ (state, State::loading);
        setModel (switching.processor, 2);

        // The running switch ends on the model it loaded ...
        for (int b = 0; b < 100 && state != State::idle; ++b)
        {
            switching.waitForLoad();
            state = switching.process (signal, 0);
        }

        ASSERT_EQ (state, State::idle) << describe (loading);
        EXPECT_EQ (switching.processor.getCurrentModel(), 1);
        EXPECT_EQ (switching.processor.getEngine (0).getIrNumSamples(), framesOf (1));

        // ... and the next block starts the switch to the last choice.
        EXPECT_EQ (switching.process (signal, 0), State::fadingOut);
        ASSERT_TRUE (switching.runUntilIdle());
        EXPECT_EQ (switching.processor.getCurrentModel(), 2);

        for (int line = 0; line < 2; ++line)
            EXPECT_EQ (switching.processor.getEngine (line).getIrNumSamples(), framesOf (2));
    }
}

TEST (ModelSwitch, AModelWithoutResponsesLetsTheLinesRunWithoutColour)
{
    // "SERIAL": both lines' convolutions are in the path. After a switch to "NA"
    // the echoes equal those of a processor that never loaded a response.
    Switching switched (Loading::onModelThread, 0, 0), neverLoaded (Loading::onModelThread, 3, 0),
              coloured (Loading::onModelThread, 0, 0);

    // All three hear the same silence, block for block, until the switch has ended.
    setModel (switched.processor, 3);
    juce::AudioBuffer<float> silence (2, block);

    for (int b = 0; b < 400 && (b < 40 || switched.processor.getModelSwitchState() != State::idle); ++b)
    {
        switched.waitForLoad();

        for (auto* s : { &switched, &neverLoaded, &coloured })
        {
            silence.clear();
            s->process (silence, 0);
        }
    }

    ASSERT_EQ (switched.processor.getModelSwitchState(), State::idle);
    ASSERT_EQ (switched.processor.getCurrentModel(), 3);

    for (int line = 0; line < 2; ++line)
    {
        EXPECT_FALSE (switched.processor.getEngine (line).isLoaded());
        EXPECT_FALSE (neverLoaded.processor.getEngine (line).isLoaded());
    }

    // Equal histories (silence) so far; now the same impulse into all three.
    auto impulseThrough = [] (Switching& s)
    {
        juce::AudioBuffer<float> signal (2, 40 * block);
        signal.clear();
        signal.setSample (0, 0, 0.5f);
        signal.setSample (1, 0, 0.5f);
        render (s.processor, signal, block);
        return signal;
    };

    const auto a = impulseThrough (switched), b = impulseThrough (neverLoaded), c = impulseThrough (coloured);
    float worst = 0.0f, colour = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
            colour = juce::jmax (colour, std::abs (a.getSample (ch, i) - c.getSample (ch, i)));
        }

    EXPECT_GT (a.getMagnitude (0, block, a.getNumSamples() - block), 0.01f);
    EXPECT_LT (worst, 1.0e-6f);
    EXPECT_GT (colour, 0.01f);
}

TEST (ModelSwitch, PreparationLoadsTheChosenModelWithoutASwitch)
{
    for (const int model : { 0, 1, 2 })
    {
        Switching switching (Loading::onModelThread, model);
        juce::AudioBuffer<float> signal (2, block);
        signal.clear();

        EXPECT_EQ (switching.process (signal, 0), State::idle) << model;
        EXPECT_EQ (switching.processor.getCurrentModel(), model);

        for (int line = 0; line < 2; ++line)
        {
            const auto& engine = switching.processor.getEngine (line);
            EXPECT_TRUE (engine.isLoaded()) << model;
            EXPECT_EQ (engine.getIrNumSamples(), framesOf (model)) << model;
            EXPECT_EQ (engine.getHeadBlockSize(), block);
        }

        // A new block size reloads, with partitions for it.
        switching.processor.prepareToPlay (rate, 1024);
        EXPECT_EQ (switching.processor.getEngine (0).getHeadBlockSize(), 1024) << model;
        EXPECT_EQ (switching.processor.getEngine (1).getHeadBlockSize(), 1024) << model;
    }
}

TEST (ModelSwitch, LineBsLevelFollowsTheModelItHoldsWhateverCameBefore)
{
    const struct { int prepared; std::vector<int> switches; float levelB; } cases[] = {
        { 0, {}, 0.85f },     { 1, {}, 1.0f },        { 0, { 1 }, 1.0f },
        { 0, { 2 }, 1.0f },   { 2, { 0 }, 0.85f },    { 0, { 1, 0 }, 0.85f },
    };

    for (const auto& c : cases)
    {
        Switching switching (Loading::onModelThread, c.prepared);

        for (const int model : c.switches)
        {
            setModel (switching.processor, model);
            ASSERT_TRUE (switching.runUntilIdle());
        }

        EXPECT_FLOAT_EQ (switching.processor.getEngine (0).getWetLevelTarget(), 1.0f);
        EXPECT_FLOAT_EQ (switching.processor.getEngine (1).getWetLevelTarget(), c.levelB)
            << "prepared with " << c.prepared << ", " << c.switches.size() << " switches";
    }
}

TEST (ModelSwitch, DestroyingAProcessorWhileItsModelLoadsWaitsForTheLoad)
{
    // At 192 kHz the responses take longest to resample and partition.
    for (int round = 0; round < 3; ++round)
    {
        auto processor = std::make_unique<QuendalProcessor>();
        processor->prepareToPlay (192000.0, 64);
        setModel (*processor, 1 + round % 2);

        juce::AudioBuffer<float> signal (2, 64);
        juce::MidiBuffer midi;

        for (int b = 0; b < 200 && processor->getModelSwitchState() != State::loading; ++b)
        {
            signal.clear();
            processor->processBlock (signal, midi);
        }

        ASSERT_EQ (processor->getModelSwitchState(), State::loading);
        processor.reset();
    }
}

TEST (ModelSwitch, ALongBlockWithAResponseKeptFromAShorterPreparationIsConvolvedWhole)
{
    // Prepared for 256 with model 0, then for 8192 with "NA": the engines keep
    // model 0, sized for 256, and get host blocks of 8192. They must sound as
    // engines that loaded model 0 for 8192 do.
    Switching kept (Loading::onModelThread, 0, 0), fresh (Loading::onModelThread, 3, 0);
    setModel (kept.processor, 3);
    setModel (fresh.processor, 0);
    kept.processor.prepareToPlay (rate, 8192);
    fresh.processor.prepareToPlay (rate, 8192);

    ASSERT_TRUE (kept.processor.getEngine (0).isLoaded());
    ASSERT_LT (kept.processor.getEngine (0).getWetBufferSize(), 8192);
    ASSERT_GT (fresh.processor.getEngine (0).getWetBufferSize(), 8192);

    auto actual = tone (64), expected = tone (64);
    render (kept.processor, actual, 8192);
    render (fresh.processor, expected, 8192);

    float worst = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (actual.getSample (ch, i) - expected.getSample (ch, i)));

    EXPECT_GT (expected.getMagnitude (0, 0, expected.getNumSamples()), 0.01f);
    EXPECT_LT (worst, 1.0e-4f);
}

TEST (ModelSwitch, AResetWhileAModelLoadsReturnsAtOnceAndTheLoadFinishesOnItsOwn)
{
    // CLAP resets on the audio thread, which must not wait for the model thread. A
    // reset that waited would always return after the load; one that doesn't returns,
    // in at least one of a few rounds, while the load at 192 kHz is still under way.
    bool returnedDuringALoad = false;

    for (int round = 0; round < 10 && ! returnedDuringALoad; ++round)
    {
        QuendalProcessor processor;
        processor.prepareToPlay (192000.0, 64);
        setModel (processor, 1 + round % 2);

        juce::AudioBuffer<float> signal (2, 64);
        juce::MidiBuffer midi;

        for (int b = 0; b < 200 && processor.getModelSwitchState() != State::loading; ++b)
        {
            signal.clear();
            processor.processBlock (signal, midi);
        }

        ASSERT_EQ (processor.getModelSwitchState(), State::loading);
        processor.reset();
        returnedDuringALoad = processor.isModelThreadLoading();

        // The switch completes as if nothing had happened, with the new model's responses.
        for (int b = 0; b < 2000 && processor.getModelSwitchState() != State::idle; ++b)
        {
            const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

            while (processor.isModelThreadLoading() && juce::Time::getMillisecondCounter() < giveUp)
                std::this_thread::yield();

            signal.clear();
            processor.processBlock (signal, midi);
        }

        EXPECT_EQ (processor.getModelSwitchState(), State::idle);
        EXPECT_EQ (processor.getCurrentModel(), 1 + round % 2);
        EXPECT_TRUE (processor.getEngine (0).isLoaded() && processor.getEngine (1).isLoaded());
    }

    EXPECT_TRUE (returnedDuringALoad);
}

TEST (ModelSwitch, NoModelsResponsesStartATailThreadAtAnyRate)
{
    // Even resampled to 192 kHz every model stays within the head and first tail stages.
    for (double r : { 44100.0, 192000.0 })
        for (int model = 0; model < 3; ++model)
        {
            QuendalProcessor processor;
            setModel (processor, model);
            processor.prepareToPlay (r, 64);

            ASSERT_TRUE (processor.getEngine (0).isLoaded() && processor.getEngine (1).isLoaded());
            EXPECT_EQ (processor.getEngine (0).getBackgroundThreadCount() + processor.getEngine (1).getBackgroundThreadCount(), 0)
                << "model " << model << " at " << r;
        }
}
