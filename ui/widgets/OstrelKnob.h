#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "WidgetLock.h"

namespace ostrel
{

/** The framework's rotary control: a slider that draws one frame of a vertical
    film strip for its normalised value, bound to one host parameter.

    The knob never writes its parameter: the plug-in window listens to it as a
    Slider::Listener and passes every change and drag on; the window's 55 ms poll
    brings it back in line through syncFromParameter. The one direct writer is the
    edit-value bubble, which sets the parameter from typed text.

    Presses read the modifier keys through ostrel::input at the press; with
    swapMouseButtons set the left and right buttons trade places. Alt-click and
    double click return to the parameter's default, shift-click opens the
    edit-value bubble, the right button the lock menu. A discrete parameter steps
    with the wheel, wrapping at its ends.

    While the user holds the knob (mouseHeld) the poll leaves it alone.

    Message thread only.
*/
class OstrelKnob : public juce::Slider,
                   public juce::ActionBroadcaster,
                   public WidgetLock,
                   public juce::Label::Listener,
                   public juce::MultiTimer
{
public:
    class PopupDisplayComponent;
    class OstrelBubbleKnob;
    class OstrelBubbleEditValueKnob;

    enum class TextBoxMode
    {
        valueLabel,     ///< a label under the strip, editable by double click
        popupDisplay,   ///< a speech-bubble popup while pressed or turned
        valueBubble,    ///< a rounded bubble under the knob that fades in and out
        displayOnly,    ///< disabled: shows a value, takes no input
        nothing         ///< no text at all, no bubbles
    };

    /** Item ID of "Edit Value" in the knob's menu. */
    static constexpr int editValueItemId = 8;

    explicit OstrelKnob (const juce::String& name = {});
    ~OstrelKnob() override;

    //==============================================================================
    /** Switches the text-box mode; parent receives the popups and bubbles (modes 1 and 2). */
    void setTextBoxMode (TextBoxMode, juce::Component* parent);

    /** Binds the knob to a parameter (may be null: then a 0..1 control at 0.5
        showing "na") with its film strip of frameCount frames, at (x, y). */
    void attachParameter (juce::RangedAudioParameter*, const juce::Image& filmStrip, int frameCount, int x, int y);

    /** A new strip; a valid image with fewer than one frame is taken as one frame. */
    void setFilmStrip (const juce::Image&, int frameCount);

    /** Bounds from the strip's frame size at 1/sizeDivisor; in the label mode,
        extraWidth widens the knob and the label sits labelGap under the frame. */
    void setKnobBounds (int x, int y, int extraWidth, int labelXPosition, int labelGapPixels);

    /** Draws the strip at half size and puts the padlock badge at the knob's corner. */
    void placeLockBadge();

    /** Range and interval of the slider; the time knobs switch their interval. */
    void setKnobRange (double minimum, double maximum, double interval);

    /** The poll: takes the parameter's value unless the user holds the knob. */
    void syncFromParameter();

    void updateValueText();
    void showNameIfIdle();

    /** "na" without a parameter; else the parameter's text (at most 4 characters),
        after its name and ": " with prefixNameInText. */
    juce::String getTextFromValue (double value) override;

    /** Locks or unlocks the knob: badge, locked and randomLocked follow. */
    void setLocked (bool shouldBeLocked) override;

    void buildParameterMenu() override;
    void handleParameterMenuResult (int itemId) override;

    /** Opens (or re-opens) the edit-value bubble with the current value's text
        selected and the keyboard focus in it. */
    void openEditBubble();

    /** The strip frame that paint draws for the current value, held to the strip. */
    int frameIndex() const;

    /** Whether typed values are accepted (the edit bubble may open). */
    bool isEditable() const noexcept  { return editable; }

    TextBoxMode getTextBoxMode() const noexcept  { return textBoxMode; }
    juce::RangedAudioParameter* getParameter() const noexcept  { return parameter; }

    PopupDisplayComponent* getPopupDisplay() const noexcept         { return popupDisplay.get(); }
    OstrelBubbleKnob* getValueBubble() const noexcept               { return valueBubble.get(); }
    OstrelBubbleEditValueKnob* getEditBubble() const noexcept       { return editBubble.get(); }

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    void timerCallback (int timerId) override;

    //==============================================================================
    // Settings the faceplate makes before it attaches a parameter.
    int sizeDivisor = 1;            ///< the strip is drawn at 1/sizeDivisor of its pixel size
    bool bubblesOnParent = true;    ///< popups and bubbles are added to bubbleParent
    int editBubbleWidth = -1;       ///< 0 or less: automatic
    bool prefixNameInText = false;  ///< the value text starts with the parameter's name
    bool hoverBubble = false;       ///< mode 2: the value bubble shows while hovered
    bool showNameWhenIdle = false;  ///< mode 0: the label shows the name while the mouse is away
    bool bubbleFrameHidden = false; ///< the value bubble draws nothing
    float bubbleAlpha = 0.95f;      ///< alpha at which popups and bubbles show
    float bubbleOffsetX = 0.0f, bubbleOffsetY = 0.0f;  ///< added to the bubbles' place under the knob
    int popupDistance = 10;         ///< mode 1
    int popupArrowLength = 15;      ///< mode 1
    int popupPlacement = 15;        ///< mode 1: BubbleComponent placement flags
    int editLabelWidth = 70;        ///< mode 0: width the label is centred on while edited
    bool frameFromOtherParameter = false;  ///< paint takes the frame from frameParameter's index
    juce::RangedAudioParameter* frameParameter = nullptr;  ///< not owned
    juce::Component* bubbleParent = nullptr;               ///< not owned

    // Read-only for others; the knob keeps them.
    bool mouseHeld = false;         ///< a press or drag is in progress: the poll stays away
    int frameWidth = 0, frameHeight = 0;
    float filmStripX = 0.0f;
    float labelX = 0.0f;
    float labelGap = 10.0f;
    int numFrames = 0, lastFrame = 0;
    double rangeSpan = 1.0;
    juce::String parameterName;
    juce::Label valueLabel;

private:
    /** The value bubble (mode 2) or the popup (mode 1) with the current value's text. */
    void showValueBubble (bool restartHideTimer);
    void ensurePopupDisplay();
    /** The popup (made when missing) made visible with the current value's text. */
    void showPopupDisplay();
    void ensureValueBubble();
    void startEditBubbleHideTimer (int milliseconds);
    void addBubbleToParent (juce::Component&);
    bool isPointerOnKnobOrLabel() const;
    /** Mode 0's label: visible, in the value font, centred, editable by double click. */
    void showValueLabel();

    bool editable = false;
    TextBoxMode textBoxMode = TextBoxMode::popupDisplay;
    juce::Image filmStrip;
    juce::Font valueFont;
    juce::RangedAudioParameter* parameter = nullptr;
    bool listeningToLabel = false;

    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    std::unique_ptr<OstrelBubbleKnob> valueBubble;
    std::unique_ptr<OstrelBubbleEditValueKnob> editBubble;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelKnob)
};

} // namespace ostrel
