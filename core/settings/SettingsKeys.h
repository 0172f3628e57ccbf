#pragma once

/** The names of the settings keys, as they stand in the files. */
namespace ostrel::SettingsKeys
{
    // Maker-wide file: shared by every product of the maker.
    constexpr const char* leftHandedMouse     = "KV-LHMouse";
    constexpr const char* accelerateGui       = "KV-AccelerateGUI";
    constexpr const char* notificationsOn     = "KV-pn1";

    /** Where the notification feed is fetched from; absent (empty) unless someone sets it. */
    constexpr const char* notificationServer  = "KV-pnServer";

    // Product file.
    constexpr const char* windowSize          = "WindowSize";
    constexpr const char* brightness          = "Brightness";
    constexpr const char* contrast            = "Contrast";
    constexpr const char* loadIrOnAudioThread = "LoadIRinAudioThread";
    constexpr const char* panel               = "Panel";
}
