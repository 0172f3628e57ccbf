/*
 * Puts a test in the host's place: it sets and reads normalised parameter values, saves a
 * processor to the binary block a host would keep, and restores it from one. savedHostState()
 * unpacks that block to XML, which a test may edit before restoreHostState() packs it again and
 * hands it over. The fixture gives each test a processor of its own.
 */
#pragma once

// A processor under a data root of its own, and the small tools the state tests share.

#include <gtest/gtest.h>
#include "engine/QuendalProcessor.h"
#include "support/TestDataRoot.h"

namespace state_tests
{
    using Index = QuendalParameters::Index;

    inline void setNormalised (QuendalProcessor& p, Index i, float v)
    {
        p.parameter (i)->setValueNotifyingHost (v);
    }

    inline float normalised (const QuendalProcessor& p, Index i)
    {
        return p.parameter (i)->getValue();
    }

    inline std::vector<float> allValues (const QuendalProcessor& p)
    {
        std::vector<float> values;
        for (int i = 0; i < QuendalParameters::numParameters; ++i)
            values.push_back (normalised (p, (Index) i));
        return values;
    }

    inline void lock (QuendalProcessor& p, const juce::StringArray& names)
    {
        p.shared.setLockedParameters (names);
    }

    // Counts as a real save, so each call raises the processor's save counter by one.
    inline std::unique_ptr<juce::XmlElement> savedHostState (QuendalProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    inline void restoreHostState (QuendalProcessor& p, const juce::XmlElement& element)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (element, block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** True while the processed path is at full level with no dip under way. */
    inline bool inputLevelUntouched (const QuendalProcessor& p)
    {
        return p.shared.getInputLevel() == 1.0f && p.shared.getInputLevelTarget() == 1.0f;
    }

    class StateTest : public ::testing::Test
    {
    protected:
        juce::File presetsFolder() const  { return root.getFolder().getChildFile ("Kelvaro/Presets/Quendal"); }

        // Declared before the processor, so it is in place while the processor is constructed and
        // outlives it on the way down.
        testing_support::TestDataRoot root;
        QuendalProcessor processor;
    };
}
