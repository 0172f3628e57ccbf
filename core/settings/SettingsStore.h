#pragma once

#include <juce_core/juce_core.h>

namespace ostrel
{

/** The maker-wide and per-product settings.

    Holds the product name and the maker's folder name; the settings files
    themselves are not read or written yet, so every key reads as its default.
*/
class SettingsStore
{
public:
    SettingsStore() = default;

    juce::String productName { "Quendal" };
    juce::String makerFolder { "Kelvaro" };

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

} // namespace ostrel
