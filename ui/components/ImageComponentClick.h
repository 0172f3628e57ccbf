#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace ostrel
{

/** An image that calls a function when pressed (the top bar's logo). Message thread. */
class ImageComponentClick : public juce::ImageComponent
{
public:
    using juce::ImageComponent::ImageComponent;

    std::function<void()> onClick;

    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageComponentClick)
};

} // namespace ostrel
