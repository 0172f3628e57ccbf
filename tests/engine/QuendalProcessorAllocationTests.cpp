#include <gtest/gtest.h>
#include "support/ProcessorHarness.h"
#include "support/AllocationCounter.h"

using namespace testsupport;

TEST (QuendalProcessorRealTime, NoBlockAllocatesWhileEveryParameterIsSwept)
{
    if (! ScopedAllocationCounter::isCounting())
        GTEST_SKIP() << "allocations can't be counted in this build (the Windows C runtime can't be interposed)";

    // Model switches load on the model thread here; "LoadIRinAudioThread" asks for
    // the load inside one block, allocation and all.
    QuendalProcessor processor;
    processor.loadModelOnAudioThread = false;
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    juce::Random noise (11);
    constexpr int steps = 96;
    long allocations = 0;

    for (int step = 0; step <= steps; ++step)
    {
        // Each parameter walks through its range at its own pace; the echo
        // times go from 0 to 1, the choices through every entry, the switches
        // (bypass and the Enable re-send among them) flip back and forth.
        const float sweep = (float) step / (float) steps;

        for (int i = 0; i < QuendalParameters::numParameters; ++i)
        {
            const auto index = (Index) i;
            float v = std::fmod (sweep * (float) (1 + i % 5), 1.0001f);

            if (index == Index::echoATime || index == Index::echoBTime)
                v = sweep;
            else if (QuendalParameters::table[(size_t) i].type == QuendalParameters::Type::toggle)
                v = ((step + i) / 7) % 2 == 0 ? 1.0f : 0.0f;
            else if (QuendalParameters::table[(size_t) i].type == QuendalParameters::Type::choice)
                v = (float) ((step + i) % 10) / 9.0f;

            processor.parameter (index)->setValueNotifyingHost (v);
        }

        // Host blocks up to four times the prepared size.
        const int n = 64 + (step * 97) % 960;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

        juce::AudioBuffer<float> hostBlock (buffer.getArrayOfWritePointers(), 2, n);

        {
            // Now and then a host's reset between two blocks, on the audio thread as CLAP has it.
            ScopedAllocationCounter counter;

            if (step % 17 == 5)
                processor.reset();

            processor.processBlock (hostBlock, midi);
            allocations += counter.count();
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (hostBlock.getSample (ch, i))) << "step " << step;
    }

    EXPECT_EQ (allocations, 0);
}

TEST (QuendalProcessorRealTime, AResetWhileAModelLoadsAllocatesNothing)
{
    if (! ScopedAllocationCounter::isCounting())
        GTEST_SKIP() << "allocations can't be counted in this build (the Windows C runtime can't be interposed)";

    QuendalProcessor processor;
    processor.prepareToPlay (192000.0, 64);
    processor.parameter (Index::model)->setValueNotifyingHost (1.0f / 9.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    for (int b = 0; b < 200 && processor.getModelSwitchState() != QuendalProcessor::ModelSwitchState::loading; ++b)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    ASSERT_EQ (processor.getModelSwitchState(), QuendalProcessor::ModelSwitchState::loading);

    // The counter sees this thread alone: the model thread's load allocates as it must.
    ScopedAllocationCounter counter;
    processor.reset();
    EXPECT_EQ (counter.count(), 0);
}

TEST (QuendalProcessorRealTime, TheCounterSeesAnAllocation)
{
    if (! ScopedAllocationCounter::isCounting())
        GTEST_SKIP() << "allocations can't be counted in this build (the Windows C runtime can't be interposed)";

    ScopedAllocationCounter counter;
    auto* block = new std::vector<float> (100);
    const long seen = counter.count();
    delete block;

    EXPECT_GE (seen, 2);
}
