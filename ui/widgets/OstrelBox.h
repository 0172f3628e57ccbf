#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "WidgetLock.h"

namespace ostrel
{

/** The framework's choice control: a combo box bound to one choice parameter,
    optionally showing a picture per item, optionally with chevrons that step to
    the previous or next enabled item with wrap-around.

    The box never writes its parameter: selections reach the plug-in window as
    comboBoxChanged, and the window sets the parameter from
    getSelectedNormalisedValue. The window's 55 ms poll calls syncFromParameter,
    which stays away while the item list is open and during the quiet periods
    after a user's choice (an arrow step, a wheel step, the list closing), so the
    poll never snaps the box back before the asynchronous notification has
    reached the parameter.

    Arrow steps are throttled to one selection change per 100 ms; steps inside
    that period only move the pending index, applied when the period ends.

    Each notch of a wheel moves one enabled item, up to the previous one, without
    wrapping; smooth scrolling adds up to an item per fifth of a unit of deltaY, and
    a turn the other way drops what it had added up.

    Item IDs are item index + 1. Boxes never swap the mouse buttons.

    Message thread only.
*/
class OstrelBox : public juce::ComboBox,
                  public juce::ActionBroadcaster,
                  public WidgetLock,
                  public juce::MultiTimer
{
public:
    /** The timers and what each one marks. */
    enum TimerId
    {
        arrowFlashTimer = 0,  ///< an arrow step's flash, then back to the hover alpha
        popupWatchTimer = 1,  ///< the item list is (about to be) open
        quietTimer = 2,       ///< a quiet period for the poll
        throttleTimer = 10,   ///< an arrow step's selection has just been made
        pendingTimer = 11     ///< applies pendingIndex when the throttle period ends
    };

    static constexpr int arrowFlashMs = 250;
    static constexpr int popupWatchMs = 100;
    static constexpr int quietAfterStepMs = 1000;
    static constexpr int quietAfterPopupMs = 50;
    static constexpr int throttleMs = 100;
    static constexpr int arrowFadeMs = 70;
    static constexpr float arrowHoverAlpha = 0.42f;
    static constexpr float arrowFlashAlpha = 0.9f;
    /** Smooth (trackpad) scrolling moves one item per fifth of a unit of deltaY. */
    static constexpr float smoothItemsPerDelta = 5.0f;

    OstrelBox();
    ~OstrelBox() override;

    //==============================================================================
    /** Adds an item (when the text is not empty and the ID not 0) and, when the
        picture is valid, appends it to the item pictures. */
    void addItemWithImage (const juce::String& text, int itemId, const juce::Image& picture);
    void clearItems();

    void attachParameter (juce::RangedAudioParameter*, int x, int y, int width, int height);
    void addListeners (juce::ComboBox::Listener*, juce::ActionListener*);

    /** Switches the chevrons on; a press in the left or right fifth steps. */
    void setArrows();

    void selectPrevious();
    void selectNext();

    /** The poll. */
    void syncFromParameter();

    /** The selected item as the parameter's normalised value; 0 without a parameter. */
    float getSelectedNormalisedValue() const;

    /** Whether the poll would leave the box alone now. */
    bool isInQuietPeriod() const;

    /** The box's lock step (its menu's "Lock" and "Unlock"), for the window's lock
        list too: locked, randomLocked and the badge follow, when lockable. */
    void setLocked (bool shouldBeLocked) override;

    void buildParameterMenu() override;
    void handleParameterMenuResult (int itemId) override;

    juce::RangedAudioParameter* getParameter() const noexcept  { return parameter; }
    juce::Drawable* getLeftArrow() const noexcept   { return leftArrow.get(); }
    juce::Drawable* getRightArrow() const noexcept  { return rightArrow.get(); }

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void resized() override;

    void timerCallback (int timerId) override;

    //==============================================================================
    bool skipLastItem = false;   ///< the arrows never select the last item
    int pendingIndex = 1;        ///< what the deferred arrow selection applies
    juce::Array<juce::Image> itemImages;
    juce::ImageComponent itemImageView;
    bool imagesShown = false;
    bool arrowsOn = false;
    bool arrowZones = false;     ///< false: click halves; true: click fifths
    int arrowInset = 0;
    int lastSyncedId = -1;

private:
    /** Selects index now or, inside the throttle period, defers it. */
    void applyArrowStep (int index, juce::Drawable* flashedArrow);
    void showSelectedPicture();
    /** The wheel's step: the nearest enabled item that way, none past the ends. */
    void nudge (int delta);
    void fadeArrows (float alpha);
    std::unique_ptr<juce::Drawable> makeArrow (bool left, int size);

    std::unique_ptr<juce::Drawable> leftArrow, rightArrow;
    juce::ComponentAnimator animator;
    juce::RangedAudioParameter* parameter = nullptr;
    float wheelCarry = 0.0f;   ///< smooth scrolling's part of an item, in items

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelBox)
};

} // namespace ostrel
