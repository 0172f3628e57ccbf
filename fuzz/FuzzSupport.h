#pragma once

// What every fuzz target shares: JUCE set up once, a data root of its own in a
// fresh temporary folder (never the real home), and a check that a processor
// still renders finite audio after it was fed an input.

#include "engine/QuendalProcessor.h"
#include <cstdio>
#include <cstdlib>

namespace fuzzing
{

/** Says what went wrong and stops, so that libFuzzer keeps the input. */
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "Fuzz check failed: %s\n", what);
    std::abort();
}

inline void check (bool condition, const char* what)
{
    if (! condition)
        fail (what);
}

/** Sets up JUCE and a private data root; call once, before anything builds a processor. */
inline const juce::File& setUp()
{
    // JUCE stays up until the process ends. Shutting it down from a static
    // destructor would run after the statics JUCE creates later on first use (the
    // list of objects deleted at shutdown, filled once a font is made) are gone.
    static const bool juceUp = []
    {
        juce::initialiseJuce_GUI();
        return true;
    }();
    juce::ignoreUnused (juceUp);
    static const juce::File root = []
    {
        auto folder = juce::File::createTempFile ("quendal-fuzz");
        folder.createDirectory();
        ::setenv ("KELVARO_DATA_ROOT", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();

    // No fuzz run leaves its folder behind.
    static const bool cleanUp = std::atexit ([] { root.deleteRecursively(); }) == 0;
    juce::ignoreUnused (cleanUp);
    return root;
}

/** A processor prepared like a host's, kept for the whole run. */
inline QuendalProcessor& processor()
{
    static QuendalProcessor* const instance = []
    {
        auto* p = new QuendalProcessor();
        p->prepareToPlay (48000.0, 256);
        return p;
    }();

    return *instance;
}

/** Renders a few blocks of a loud signal and checks that every output sample is
    finite and every parameter stays within 0..1. */
inline void checkRendersFinite (QuendalProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        const float v = parameter->getValue();
        check (std::isfinite (v) && v >= 0.0f && v <= 1.0f, "a parameter left 0..1");
    }

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 3; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.9f * std::sin (0.07f * (float) (i + 256 * block) + (float) ch));

        p.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                check (std::isfinite (buffer.getSample (ch, i)), "non-finite output");
    }
}

inline juce::String textOf (const uint8_t* data, size_t size)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (size_t) 1 << 20));
}

} // namespace fuzzing
