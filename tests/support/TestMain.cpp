// Test entry point: JUCE's message manager, a quiet leak detector and a data root
// of its own for every test run, set before anything can build a processor.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "TestDataRoot.h"
#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

   #if JUCE_LINUX
    // Without DISPLAY, JUCE falls back to ":0.0": a headless run would then draw on
    // whatever X server happens to serve :0 (another run's Xvfb) and die with it.
    // A name no server answers keeps such runs truly headless.
    if (std::getenv ("DISPLAY") == nullptr)
        setenv ("DISPLAY", ":quendal-headless", 0);
   #endif

    const testing_support::TestDataRoot dataRoot;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
