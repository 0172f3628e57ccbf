// The processor where threads meet: a host restores its state on one thread and
// automates on another while its audio thread renders, each call holding the
// callback lock exactly as JUCE's wrappers do around a block. The ThreadSanitizer
// build runs these.

#include <gtest/gtest.h>
#include <thread>
#include "support/ProcessorHarness.h"

using namespace testsupport;

namespace
{
    juce::MemoryBlock stateWith (QuendalProcessor& p, int coilMode, float drive)
    {
        setCoilMode (p, coilMode);
        setNormalised (p, Index::drive, drive);
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }
}

TEST (ProcessorThreads, StateAndAutomationFromOtherThreadsWhileAudioRuns)
{
    QuendalProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    setNormalised (processor, Index::echoAFeedback, 0.8f);

    const juce::MemoryBlock states[] = { stateWith (processor, 2, 0.3f), stateWith (processor, 4, 0.6f) };
    std::atomic<int> running { 2 };

    std::thread restorer ([&]
    {
        for (int i = 0; i < 60; ++i)
            processor.setStateInformation (states[i % 2].getData(), (int) states[i % 2].getSize());

        --running;
    });

    std::thread automation ([&]
    {
        juce::Random random (5);

        for (int i = 0; i < 3000; ++i)
            setNormalised (processor, Index::echoBTime, random.nextFloat());

        --running;
    });

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    juce::Random noise (3);
    bool finite = true;
    int blocks = 0;

    // Bounded, in case a thread hangs: 20000 blocks are far more than the others need.
    for (; running > 0 && blocks < 20000 && finite; ++blocks)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 128; ++i)
                buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }

        for (int ch = 0; ch < 2 && finite; ++ch)
            for (int i = 0; i < 128; ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
    }

    restorer.join();
    automation.join();

    EXPECT_TRUE (finite) << "after " << blocks << " blocks";
    EXPECT_EQ (running.load(), 0);
    EXPECT_EQ (processor.choiceParameter (Index::coilMode)->getIndex(), 4);
    EXPECT_FLOAT_EQ (processor.parameter (Index::drive)->getValue(), 0.6f);
}
