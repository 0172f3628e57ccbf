#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** The badge on the notifications button: the number of new notifications in a red
    rounded box, nothing at all while that number is 0. Clicks go through it to the
    button. The owner sets its bounds and count and repaints it. Message thread only. */
class OstrelTopNotificationAmount : public juce::Component
{
public:
    OstrelTopNotificationAmount();
    ~OstrelTopNotificationAmount() override;

    void setCount (int newCount);
    int getCount() const noexcept  { return count; }

    void paint (juce::Graphics&) override;

    int cornerSize = 1;
    juce::Colour fillColour { 0xffe74f47 };
    juce::Colour outlineColour { 0xff000000 };   // kept with the badge, not drawn
    juce::Colour textColour { 0xfff2f2f2 };

private:
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelTopNotificationAmount)
};

} // namespace ostrel
