#pragma once

#include "OstrelKnob.h"

namespace ostrel
{

/** The knob's rounded value bubble (text-box mode 2): centred under the knob,
    it fades in to its target alpha and out to 0; its timer fades it out.

    It never takes mouse clicks, so the knob under it stays reachable.

    Message thread only; the fades run on the component animator's timer.
*/
class OstrelKnob::OstrelBubbleKnob : public juce::Component,
                                     public juce::Timer
{
public:
    static constexpr int fadeMs = 300, fastFadeInMs = 10, fastFadeOutMs = 20;

    OstrelBubbleKnob (OstrelKnob& owner, float targetAlpha);
    ~OstrelBubbleKnob() override;

    /** Ends any fade where it would end, stores the text, sizes and places the
        bubble under the knob, repaints. */
    void setText (const juce::String&);
    const juce::String& getText() const noexcept  { return text; }

    /** Only from alpha 0, so repeated calls during a drag never restart the fade. */
    void fadeIn (bool fast);
    /** To alpha 0 through a proxy when showing; invisible afterwards in every case. */
    void fadeOut (bool fast);

    /** Shown at (or fading up to) its target alpha. */
    bool isFullyShown() const noexcept;
    float getTargetAlpha() const noexcept  { return targetAlpha; }

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    //==============================================================================
    // Shared with the edit-value bubble, which fades and frames itself the same way.

    /** Shows bubble and fades it to targetAlpha, only when its alpha is exactly 0. */
    static void fadeInFromZero (juce::Component& bubble, juce::ComponentAnimator&, float targetAlpha, int milliseconds);
    /** Fades a showing bubble to 0 through a proxy; hides it in every case. */
    static void fadeOutAndHide (juce::Component& bubble, juce::ComponentAnimator&, int milliseconds);
    /** The rounded body, 1 pixel inside the bubble, in the owner knob's bubble colours. */
    static void paintFrame (juce::Graphics&, const juce::Component& bubble, const OstrelKnob& owner);

private:
    juce::ComponentAnimator animator;
    OstrelKnob& owner;
    juce::Font font;
    juce::String text;
    float targetAlpha;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelBubbleKnob)
};

} // namespace ostrel
