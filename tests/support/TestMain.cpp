// Test entry point: JUCE's message manager, a quiet leak detector and a data root
// of its own for every test run, set before anything can build a processor.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "TestDataRoot.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const testing_support::TestDataRoot dataRoot;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
