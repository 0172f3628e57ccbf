#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The one place that maps the product's embedded artwork (resources/ui/, made by
    tools/make_artwork) to what the editor asks for. The byte and text functions only
    read constant embedded data, so any thread may call them (the image store decodes
    on its worker); makeIcon builds a fresh drawable, a component, for its caller each
    time and belongs on the message thread like the rest of the editor.
*/
namespace ostrel::artwork
{
    /** The image store's sixteen pictures, in its loading order. */
    enum class Picture { background, largeKnobStrip, mediumKnobStrip, smallKnobStrip, switchImageA,
                         switchImageB, smallSwitchImageA, smallSwitchImageB, small2SwitchImageA, small2SwitchImageB,
                         meterStrip, panelImageA, panelImageB, model0, model1, model2 };
    constexpr int pictureCount = 16;

    /** The top bar's eight picture buttons, in the order of their picture pairs. */
    enum class TopBarButton { previous, next, save, remove, randomizer, notifications, options, bypass };
    constexpr int topBarButtonCount = 8;

    enum class Icon { resizeCorner, padlockClosed, padlockOpen, chevronLeft, chevronRight, makerLogo,
                      notificationDownload, notificationFace, notificationNews, serviceChat, servicePhoto,
                      serviceCloud, serviceThumbsUp, servicePlay };
    constexpr int iconCount = 14;

    /** Embedded bytes; empty (nullptr, 0) only if a file is missing from the build. */
    struct Data
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    /** PNG bytes of one of the sixteen pictures. */
    Data picture (Picture);

    /** PNG bytes of a top-bar button's picture: pressed (the down picture) or normal. */
    Data topBarPicture (TopBarButton, bool pressed);

    /** PNG bytes of the 64 x 64 closed padlock that marks a locked widget. */
    Data padlockBadge();

    /** SVG text of an icon; every shape is filled black, so callers recolour it with
        juce::Drawable::replaceColour. */
    juce::String iconSvg (Icon);

    /** The icon parsed into a new drawable (black fill); nullptr if it cannot be parsed. */
    std::unique_ptr<juce::Drawable> makeIcon (Icon);
}
