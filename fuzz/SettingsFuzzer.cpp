// Settings files as someone may have left them: the input is the maker-wide file
// and the product file, split at the first zero byte. Reading must give values in
// their ranges; a save must either fail and leave the file as it was, or write a
// file that reads back with the key it set.

#include "FuzzSupport.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/SettingsKeys.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using fuzzing::check;

    const auto& root = fuzzing::setUp();
    const auto* end = data + size;
    const auto* split = std::find (data, end, (uint8_t) 0);

    const auto folder = root.getChildFile ("Kelvaro/Settings");
    folder.createDirectory();
    const auto global = folder.getChildFile ("Kelvaro.kvs");
    const auto product = folder.getChildFile ("Quendal.kvs");
    check (global.replaceWithData (data, (size_t) (split - data)), "could not write the maker-wide file");
    check (product.replaceWithData (split == end ? split : split + 1, (size_t) (end - (split == end ? split : split + 1))),
           "could not write the product file");

    ostrel::SettingsStore store (root);
    const auto s = ostrel::GlobalSettings::read (store);

    check (std::isfinite (s.windowScale) && s.windowScale >= 0.5 && s.windowScale <= 2.0, "window scale out of range");
    check (std::isfinite (s.brightness) && std::abs (s.brightness) <= 0.5f, "brightness out of range");
    check (std::isfinite (s.contrast) && std::abs (s.contrast) <= 0.5f, "contrast out of range");

    juce::MemoryBlock before;
    product.loadFileAsData (before);

    store.setProductInt (ostrel::SettingsKeys::panel, 1);

    if (store.saveProductStore())
    {
        const auto saved = juce::parseXML (product);
        check (saved != nullptr && saved->getStringAttribute (ostrel::SettingsKeys::panel) == "1",
               "a saved settings file does not read back");
    }
    else
    {
        juce::MemoryBlock after;
        product.loadFileAsData (after);
        check (after == before, "a failed save changed the file");
    }

    return 0;
}
