#pragma once

#include "SettingsStore.h"

namespace ostrel
{

/** The user's choices that outlive an instance and a project, with their defaults.

    read() re-reads both settings files and clamps what it finds; saveProductKeys()
    re-reads the product file, so that keys written by others survive, sets the five
    product keys from these values and writes it. The maker-wide keys are written
    one at a time by their own toggles, never from here.
*/
struct GlobalSettings
{
    // Maker-wide.
    bool leftHandedMouse = false;
    bool gpuDrawing = false;

    // Product.
    double windowScale = 1.0;
    float brightness = 0.0f;
    float contrast = 0.0f;
    bool loadModelOnAudioThread = false;
    bool panel = false;

    static constexpr double minWindowScale = 0.5, maxWindowScale = 2.0;
    static constexpr double maxImageAdjustment = 0.5;

    static GlobalSettings read (SettingsStore& store);

    /** True when the product file was written. */
    bool saveProductKeys (SettingsStore& store) const;
};

} // namespace ostrel
