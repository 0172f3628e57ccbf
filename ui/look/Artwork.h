#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel::artwork
{
/** Stand-in until the artwork branch lands: the icons this branch draws. */
enum class Icon { resizeCorner, padlockClosed, padlockOpen, chevronLeft, chevronRight, makerLogo,
  notificationDownload, notificationFace, notificationNews, serviceChat, servicePhoto, serviceCloud,
  serviceThumbsUp, servicePlay };
struct Data { const void* data = nullptr; size_t size = 0; };
Data padlockBadge();
juce::String iconSvg (Icon);
std::unique_ptr<juce::Drawable> makeIcon (Icon);
}
