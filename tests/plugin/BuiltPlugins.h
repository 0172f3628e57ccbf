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

    /** The product's own state element inside what the format's host layer saves. */
    inline std::unique_ptr<juce::XmlElement> productState (juce::AudioPluginInstance& plugin, const juce::String& formatName)
    {
        juce::MemoryBlock raw;

        if (formatName == "VST3")
        {
            juce::MemoryBlock saved;
            plugin.getStateInformation (saved);
            const auto outer = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            const auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;

            if (component == nullptr || ! raw.fromBase64Encoding (component->getAllSubText()))
                return nullptr;
        }
        else if (! juce::VSTPluginFormat::getChunkData (&plugin, raw, false))
        {
            return nullptr;
        }

        return juce::AudioProcessor::getXmlFromBinary (raw.getData(), (int) raw.getSize());
    }

    /** Hands the plug-in exactly these bytes as its own state, inside the format's carrier. */
    inline void restoreRawProductState (juce::AudioPluginInstance& plugin, const juce::String& formatName, const juce::MemoryBlock& raw)
    {
        if (formatName == "VST3")
        {
            juce::XmlElement outer ("VST3PluginState");
            outer.createNewChildElement ("IComponent")->addTextElement (raw.toBase64Encoding());

            juce::MemoryBlock wrapped;
            juce::AudioProcessor::copyXmlToBinary (outer, wrapped);
            plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        }
        else
        {
            juce::VSTPluginFormat::setChunkData (&plugin, raw.getData(), (int) raw.getSize(), false);
        }
    }

    /** A state's text as JUCE's binary wrapper carries it: a magic number, the text's length, the text, a zero. */
    inline juce::MemoryBlock wrappedText (const juce::String& text)
    {
        const auto length = std::strlen (text.toRawUTF8());
        juce::MemoryOutputStream wrapped;
        wrapped.writeInt (0x21324356);
        wrapped.writeInt ((int) length);
        wrapped.write (text.toRawUTF8(), length);
        wrapped.writeByte (0);
        return wrapped.getMemoryBlock();
    }
}
