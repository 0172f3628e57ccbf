#pragma once

// The plug-ins this tree built, loaded through JUCE's hosting classes the way a
// host loads them.

#include <juce_audio_processors/juce_audio_processors.h>

namespace built_plugins
{
    /** What JUCE's VST3 host is given: the bundle folder, or on Windows the module
        inside it (Contents/x86_64-win/Quendal.vst3), which JUCE 7.0.5 wants there. */
    inline juce::String vst3PluginPath()
    {
       #if JUCE_WINDOWS
        return juce::File (QUENDAL_VST3_BINARY).getFullPathName();
       #else
        // The bundle's binary sits in Contents/<architecture>-linux.
        return juce::File (QUENDAL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
       #endif
    }

    /** "VST3" or "VST"; null when the plug-in can't be loaded. */
    inline std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& formatName, double rate, int block)
    {
        std::unique_ptr<juce::AudioPluginFormat> format;

        if (formatName == "VST3")
            format = std::make_unique<juce::VST3PluginFormat>();
        else if (formatName == "VST")
            format = std::make_unique<juce::VSTPluginFormat>();
        else
            return nullptr;

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, formatName == "VST3" ? vst3PluginPath() : juce::String (QUENDAL_VST2_LIBRARY));

        if (found.isEmpty())
            return nullptr;

        juce::String error;
        return format->createInstanceFromDescription (*found[0], rate, block, error);
    }
}
