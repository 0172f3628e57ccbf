#pragma once

#include <array>

/** The file names of the product's artwork under resources/ui/, in the order of
    ostrel::artwork's enums. The artwork generator writes these files and the
    embedded binary data is looked up by them, so this is the one list of names.
    Plain data without JUCE: the generator includes it too. Constants only, so
    any thread may read them.
*/
namespace ArtworkFiles
{
    constexpr const char* folder = "ui";

    /** Sixteen pictures, in the image store's loading order. */
    constexpr std::array<const char*, 16> pictures {{
        "pictures/background.png",
        "pictures/largeKnobStrip.png",
        "pictures/mediumKnobStrip.png",
        "pictures/smallKnobStrip.png",
        "pictures/switchImageA.png",
        "pictures/switchImageB.png",
        "pictures/smallSwitchImageA.png",
        "pictures/smallSwitchImageB.png",
        "pictures/small2SwitchImageA.png",
        "pictures/small2SwitchImageB.png",
        "pictures/meterStrip.png",
        "pictures/panelImageA.png",
        "pictures/panelImageB.png",
        "pictures/model0.png",
        "pictures/model1.png",
        "pictures/model2.png",
    }};

    /** Eight pairs: the pressed picture, then the normal one. */
    constexpr std::array<const char*, 16> topBarPictures {{
        "topbar/topBarPreviousPressed.png",      "topbar/topBarPreviousNormal.png",
        "topbar/topBarNextPressed.png",          "topbar/topBarNextNormal.png",
        "topbar/topBarSavePressed.png",          "topbar/topBarSaveNormal.png",
        "topbar/topBarDeletePressed.png",        "topbar/topBarDeleteNormal.png",
        "topbar/topBarRandomizerPressed.png",    "topbar/topBarRandomizerNormal.png",
        "topbar/topBarNotificationsPressed.png", "topbar/topBarNotificationsNormal.png",
        "topbar/topBarOptionsPressed.png",       "topbar/topBarOptionsNormal.png",
        "topbar/topBarBypassPressed.png",        "topbar/topBarBypassNormal.png",
    }};

    constexpr const char* padlockBadge = "icons/padlockBadge.png";

    constexpr std::array<const char*, 14> icons {{
        "icons/iconResizeCorner.svg",
        "icons/iconPadlockClosed.svg",
        "icons/iconPadlockOpen.svg",
        "icons/iconChevronLeft.svg",
        "icons/iconChevronRight.svg",
        "icons/iconMakerLogo.svg",
        "icons/iconNotificationDownload.svg",
        "icons/iconNotificationFace.svg",
        "icons/iconNotificationNews.svg",
        "icons/iconServiceChat.svg",
        "icons/iconServicePhoto.svg",
        "icons/iconServiceCloud.svg",
        "icons/iconServiceThumbsUp.svg",
        "icons/iconServicePlay.svg",
    }};
}
