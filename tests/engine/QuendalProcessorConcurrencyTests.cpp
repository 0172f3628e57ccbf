// A host at its busiest: the audio thread renders while automation threads move
// every parameter (the model above all), the message thread saves and restores
// the state and the host re-prepares at new rates. Run under ThreadSanitizer it
// must report nothing; in any build it must end idle on the last model chosen.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/ProcessorHarness.h"

using namespace testsupport;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto runTime = std::chrono::milliseconds (1000);

/** Frames of a model's responses, or 0 for an index without them. */
int framesOf (int model)
{
    const int frames[] = { 576, 2141, 1200 };
    return juce::isPositiveAndBelow (model, 3) ? frames[model] : 0;
}

/** Sleeps now and then, so that no thread hogs the callback lock. */
void pause (juce::Random& random, int maxMicroseconds)
{
    std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (maxMicroseconds + 1)));
}
}

TEST (QuendalProcessorConcurrency, RendersWhileEverythingElseChangesAndEndsIdleOnTheLastModel)
{
    for (const bool onAudioThread : { false, true })
    {
        SCOPED_TRACE (onAudioThread ? "loading on the audio thread" : "loading on the model thread");

        auto processor = std::make_unique<QuendalProcessor>();
        processor->loadModelOnAudioThread = onAudioThread;
        processor->prepareToPlay (48000.0, 256);

        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 }, preparations { 0 }, restores { 0 };
        auto& lock = processor->getCallbackLock();

        std::thread audio ([&]
        {
            juce::Random random (1);
            juce::AudioBuffer<float> buffer (2, 1024);
            juce::MidiBuffer midi;

            while (! stop.load())
            {
                const int n = 1 + random.nextInt (1024);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                {
                    const juce::ScopedLock sl (lock);
                    juce::AudioBuffer<float> hostBlock (buffer.getArrayOfWritePointers(), 2, n);
                    processor->processBlock (hostBlock, midi);
                }

                blocks.fetch_add (1);
                pause (random, 200);
            }
        });

        auto automation = [&] (int seed)
        {
            juce::Random random (seed);

            while (! stop.load())
            {
                const int i = random.nextInt (3) == 0 ? (int) Index::model
                                                      : random.nextInt (QuendalParameters::numParameters);
                processor->parameter ((Index) i)->setValueNotifyingHost (random.nextFloat());
                pause (random, 500);
            }
        };

        std::thread automationA (automation, 2), automationB (automation, 3);

        std::thread messages ([&]
        {
            juce::Random random (4);
            juce::MemoryBlock saved;
            processor->getStateInformation (saved);

            while (! stop.load())
            {
                juce::MemoryBlock now;
                processor->getStateInformation (now);
                processor->setStateInformation (saved.getData(), (int) saved.getSize());
                saved = now;
                restores.fetch_add (1);
                pause (random, 5000);
            }
        });

        std::thread host ([&]
        {
            juce::Random random (5);
            const double rates[] = { 44100.0, 48000.0, 96000.0 };
            const int sizes[] = { 64, 256, 512, 1024 };

            while (! stop.load())
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (40 + random.nextInt (60)));

                // Hosts never prepare while the audio callback runs.
                const juce::ScopedLock sl (lock);
                processor->prepareToPlay (rates[random.nextInt (3)], sizes[random.nextInt (4)]);
                preparations.fetch_add (1);
            }
        });

        std::this_thread::sleep_for (runTime);
        stop.store (true);

        for (auto* t : { &audio, &automationA, &automationB, &messages, &host })
            t->join();

        EXPECT_GT (blocks.load(), 50);
        EXPECT_GT (preparations.load(), 3);
        EXPECT_GT (restores.load(), 3);

        // The processing on, then blocks until the switch rests on the model last chosen.
        setSwitch (*processor, Index::dspBypass, true);
        const int last = juce::jlimit (0, 4, processor->choiceParameter (Index::model)->getIndex());
        juce::AudioBuffer<float> silence (2, 256);
        juce::MidiBuffer midi;

        for (int b = 0; b < 4000; ++b)
        {
            while (processor->isModelThreadLoading())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            silence.clear();
            processor->processBlock (silence, midi);

            if (processor->getModelSwitchState() == QuendalProcessor::ModelSwitchState::idle && processor->getCurrentModel() == last)
                break;
        }

        EXPECT_EQ (processor->getModelSwitchState(), QuendalProcessor::ModelSwitchState::idle);
        EXPECT_EQ (processor->getCurrentModel(), last);
        EXPECT_FALSE (processor->isModelThreadLoading());

        for (int line = 0; line < 2; ++line)
        {
            const auto& engine = processor->getEngine (line);
            EXPECT_FALSE (engine.isBusy());
            // An index without responses leaves whatever a preparation kept, so only models are checked.
            if (last < 3)
            {
                EXPECT_TRUE (engine.isLoaded()) << "line " << line;
                EXPECT_EQ (engine.getIrNumSamples(), framesOf (last)) << "line " << line;
            }
        }
    }
}
