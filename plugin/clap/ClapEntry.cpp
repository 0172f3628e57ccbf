// The CLAP module's entry: one plug-in, the product processor, made through the
// same factory function as every other format.

#include "ClapPluginInstance.h"

namespace
{
    // No count goes with the list, so the closing nullptr is what ends it.
    const char* const features[] {
        clap::feature::audioEffect,
        clap::feature::delay,
        clap::feature::stereo,
        nullptr
    };

    // Filled by position, so the order must follow the struct. It has static storage because the
    // host receives its address.
    const clap::PluginDescriptor descriptor {
        clap::interfaceVersion,
        QUENDAL_CLAP_ID,
        JucePlugin_Name,
        JucePlugin_Manufacturer,
        "",
        "",
        "",
        JucePlugin_VersionString,
        "Stereo echo with two echo lines",
        features
    };

    uint32_t QUENDAL_CLAP_ABI pluginCount (const clap::PluginFactory*)
    {
        return 1;
    }

    const clap::PluginDescriptor* QUENDAL_CLAP_ABI pluginDescriptor (const clap::PluginFactory*, uint32_t index)
    {
        return index == 0 ? &descriptor : nullptr;
    }

    const clap::Plugin* QUENDAL_CLAP_ABI createPlugin (const clap::PluginFactory*, const clap::Host* host, const char* pluginId)
    {
        // The null checks must come before strcmp() and the version test, which read through these
        // pointers. A refusal creates nothing.
        if (host == nullptr || pluginId == nullptr || std::strcmp (pluginId, descriptor.id) != 0
            || ! clap::isCompatible (host->clapVersion))
            return nullptr;

        // Only the recipe is handed over; no processor is made on this line.
        auto makeProcessor = [] { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); };
        // Nothing here keeps the pointer: under CLAP the host ends the plug-in through its destroy
        // call.
        return (new ClapPluginInstance (*host, descriptor, std::move (makeProcessor)))->getClapPlugin();
    }

    const clap::PluginFactory factory { pluginCount, pluginDescriptor, createPlugin };

    // Nothing to set up before the first plug-in: JUCE starts with it, on the
    // host's main thread.
    bool QUENDAL_CLAP_ABI entryInit (const char*)   { return true; }
    void QUENDAL_CLAP_ABI entryDeinit()             {}

    const void* QUENDAL_CLAP_ABI entryFactory (const char* factoryId)
    {
        return factoryId != nullptr && std::strcmp (factoryId, clap::pluginFactoryId) == 0 ? &factory : nullptr;
    }
}

// Hosts look this symbol up by its exact, unmangled name, so it cannot be renamed.
extern "C" QUENDAL_CLAP_EXPORT const clap::PluginEntry clap_entry { clap::interfaceVersion, entryInit, entryDeinit, entryFactory };
