#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "WidgetLock.h"

namespace ostrel
{

/** The framework's picture button, drawn at 1/sizeDivisor of its pictures' size.

    Attached to a switch parameter it toggles at mouse-down; the click reaches
    the plug-in window as buttonClicked and the window sets the parameter (the
    button never writes it from a click). Set up as a push button it shows its
    down picture while pressed and for 80 ms after the release. In momentary mode
    it is on only while held and sets its parameter to 1 at the press and 0 after
    the release. The wheel turns a switch on (up) and off (down) and leaves push
    and momentary buttons alone; no key presses it.

    The down picture shows exactly while the toggle state is on.

    Message thread only; the momentary release is posted to the message queue
    and reaches the button only while it still exists.
*/
class OstrelButton : public juce::ImageButton,
                     public juce::ActionBroadcaster,
                     public WidgetLock,
                     public juce::Timer
{
public:
    static constexpr int pushHoldMs = 80;
    static constexpr int defaultSize = 50;
    static constexpr float wheelThreshold = 0.01f;

    OstrelButton();
    ~OstrelButton() override;

    //==============================================================================
    /** A switch bound to parameter (may be null) at (x, y). */
    void attachParameter (juce::RangedAudioParameter*, const juce::Image& normal, const juce::Image& down, int x, int y);

    /** A push button at (x, y) notifying listener (may be null) at mouse-down. */
    void setupImageButton (const juce::Image& normal, const juce::Image& down, int x, int y, juce::Button::Listener*);

    /** Sizes the button to its picture at 1/divisor (1 to 3; others give 1) and
        places the badge at its corner. */
    void placeLockBadge (int divisor);

    void addListeners (juce::Button::Listener*, juce::ActionListener*);

    /** The poll: the toggle state from the parameter, even while held. */
    void syncFromParameter();

    /** Reached only for a lockable button. */
    void setLocked (bool shouldBeLocked) override;

    void buildParameterMenu() override;
    void handleParameterMenuResult (int itemId) override;

    /** The picture paint draws: the down picture while the toggle state is on. */
    juce::Image getPictureToDraw() const;

    juce::RangedAudioParameter* getParameter() const noexcept  { return parameter; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    void timerCallback() override;

    //==============================================================================
    int sizeDivisor = 1;
    int imageWidth = 1, imageHeight = 1;
    bool momentary = false;

private:
    void setPictures (const juce::Image& normal, const juce::Image& down);
    void sendMomentaryValue (float value);

    juce::RangedAudioParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelButton)
};

} // namespace ostrel
