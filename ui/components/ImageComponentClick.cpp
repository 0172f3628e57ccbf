/*
 * Runs the optional onClick callback on mouse press, not on release.
 */
#include "ImageComponentClick.h"

namespace ostrel
{

void ImageComponentClick::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}

} // namespace ostrel
