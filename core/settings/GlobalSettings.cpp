/*
 * Copies the user's settings between the two settings files and a plain struct. read() loads each
 * store just before taking its keys, and saveProductKeys() writes back the product keys alone. A
 * changed field reaches the file only through that save.
 */
#include "GlobalSettings.h"
#include "SettingsKeys.h"

namespace ostrel
{

GlobalSettings GlobalSettings::read (SettingsStore& store)
{
    GlobalSettings s;

    store.loadGlobalStore();
    s.leftHandedMouse = store.getGlobalBool (SettingsKeys::leftHandedMouse, false);
    s.gpuDrawing = store.getGlobalBool (SettingsKeys::accelerateGui, false);

    store.loadProductStore();
    // A stored 3.0 comes back as 2.0 and a stored 0.1 as 0.5, so a hand-edited file cannot give an
    // unusable window size.
    s.windowScale = juce::jlimit (minWindowScale, maxWindowScale, store.getProductDouble (SettingsKeys::windowSize, 1.0));
    s.brightness = (float) juce::jlimit (-maxImageAdjustment, maxImageAdjustment, store.getProductDouble (SettingsKeys::brightness, 0.0));
    s.contrast = (float) juce::jlimit (-maxImageAdjustment, maxImageAdjustment, store.getProductDouble (SettingsKeys::contrast, 0.0));
    s.loadModelOnAudioThread = store.getProductBool (SettingsKeys::loadIrOnAudioThread);
    s.panel = store.getProductBool (SettingsKeys::panel);

    return s;
}

bool GlobalSettings::saveProductKeys (SettingsStore& store) const
{
    store.loadProductStore();
    // The scale is limited on writing too, while brightness and contrast are written as held and
    // limited by the next read().
    store.setProductDouble (SettingsKeys::windowSize, juce::jlimit (minWindowScale, maxWindowScale, windowScale));
    store.setProductDouble (SettingsKeys::brightness, (double) brightness);
    store.setProductDouble (SettingsKeys::contrast, (double) contrast);
    // Flags are stored as 1 or 0, and read() takes them back through getProductBool().
    store.setProductInt (SettingsKeys::loadIrOnAudioThread, loadModelOnAudioThread ? 1 : 0);
    store.setProductInt (SettingsKeys::panel, panel ? 1 : 0);
    return store.saveProductStore();
}

} // namespace ostrel
