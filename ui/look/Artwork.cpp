#include "Artwork.h"

namespace ostrel::artwork
{
Data padlockBadge()  { return {}; }

juce::String iconSvg (Icon icon)
{
    switch (icon)
    {
        case Icon::makerLogo:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 256"><path d="M16 16h64v96l96-96h80L160 128l96 112h-80l-96-96v96H16z M272 16h64l48 160 48-160h64l-80 224h-64z"/></svg>)";
        case Icon::notificationDownload:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><path d="M216 0h80v256h96L256 400 120 256h96z M0 352h96v96h320v-96h96v160H0z"/></svg>)";
        case Icon::notificationFace:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 496 512"><path fill-rule="evenodd" d="M248 8a248 248 0 1 0 0.1 0z M168 160a32 32 0 1 1-0.1 0z M328 160a32 32 0 1 1-0.1 0z"/></svg>)";
        case Icon::notificationNews:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 576 512"><path fill-rule="evenodd" d="M64 32h512v448H0V128h64z M128 96v320h384V96z M160 128h160v128H160z M352 128h128v32H352z M352 224h128v32H352z M160 320h320v32H160z"/></svg>)";
        case Icon::padlockClosed:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 448 512"><path fill-rule="evenodd" d="M96 224v-64a128 128 0 0 1 256 0v64h48v288H48V224z M160 224h128v-64a64 64 0 0 0-128 0z"/></svg>)";
        case Icon::padlockOpen:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 448 512"><path fill-rule="evenodd" d="M352 224h48v288H48V224h240v-64a64 64 0 0 0-128 0v16H96v-16a128 128 0 0 1 256 0z"/></svg>)";
        default:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect width="16" height="16"/></svg>)";
    }
}

std::unique_ptr<juce::Drawable> makeIcon (Icon icon)
{
    if (auto xml = juce::parseXML (iconSvg (icon)))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}
}
