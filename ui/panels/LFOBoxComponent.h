#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/dsp/Lfo.h"
#include "../widgets/WidgetLock.h"

#include <atomic>

/** The LFO selector: a rounded box that previews one cycle of the chosen shape as a
    filled curve. The wheel or a left click's menu picks the shape, a sideways drag
    sets the start phase (100 pixels a cycle), and another button opens the lock menu:
    the widgets' lock model with the choice box's item IDs, in a "Parameter Lock" submenu.

    The plug-in window constructs one and never shows it or gives it a parameter;
    nothing reads its shape or phase in this product.

    Message thread for everything, except that shape, depth, width and phase are
    atomics another thread may read; previewLock guards the preview between its
    update and its painting.
*/
class LFOBoxComponent : public juce::Component,
                        public juce::AsyncUpdater,
                        public juce::ChangeBroadcaster,
                        public juce::ActionBroadcaster,
                        public ostrel::WidgetLock,
                        private juce::Timer
{
public:
    static constexpr int shapeCount = 10;          // the menu's shapes, "Sine" .. "S&H"
    static constexpr int sampleAndHoldShape = 9;
    static constexpr int previewLength = 2205;     // one cycle at 20 Hz and 44100 Hz
    static constexpr double previewRate = 20.0;
    static constexpr double previewSampleRate = 44100.0;
    static constexpr int recentChangeMs = 200;

    /** The lock menu's item IDs: the choice box's. */
    static constexpr int lockItem = boxIds.lock, unlockItem = boxIds.unlock,
                         lockAllItem = boxIds.lockAll, unlockAllItem = boxIds.unlockAll;

    LFOBoxComponent();
    ~LFOBoxComponent() override;

    /** Recomputes the preview from shape, depth, width and phase. */
    void updatePreview();

    /** The preview's waveform for a box of w x h from N samples: a closed path from
        x = 8 to w - 8 around the centre line. Never reads outside the N samples. */
    static juce::Path makeWaveformPath (const float* samples, int numSamples, int w, int h);

    std::vector<float> getPreview() const;

    void setShape (int newShape);
    int getShape() const noexcept                 { return shape.load(); }
    void setDepth (float d)                       { depth = d; triggerAsyncUpdate(); }
    void setPulseWidth (float w)                  { width = w; triggerAsyncUpdate(); }
    float getPhase() const noexcept               { return phase.load(); }
    void setPhaseParameter (juce::AudioProcessorParameter* p) noexcept  { phaseParameter = p; }

    bool hasRecentChange() const                  { return isTimerRunning(); }

    void buildShapeMenu();
    void buildParameterMenu();
    const juce::PopupMenu& getShapeMenu() const noexcept       { return shapeMenu; }
    const juce::PopupMenu& getParameterMenu() const noexcept   { return parameterMenu; }
    void onShapeChosen (int result);
    void handleParameterMenuResult (int result);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    juce::Colour backgroundColour;
    juce::Colour outlineColour { 0xff000000 };
    juce::Colour strokeColour { 0xff8a2be2 };
    juce::Colour fillColour;

    bool draggable = true;
    bool clampPhase = true;
    float dragSensitivity = 0.02f;   // phase per pixel, in units of pi

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void changed();

    juce::CriticalSection previewLock;
    ostrel::Lfo lfo;
    juce::AudioBuffer<float> preview;
    std::atomic<int> shape { 0 };
    std::atomic<float> depth { 1.0f };
    std::atomic<float> width { 0.5f };
    std::atomic<float> phase { 0.0f };
    float dragStartPhase = 0.0f;
    juce::PopupMenu shapeMenu;
    bool menuPress = false;
    bool gestureActive = false;
    juce::AudioProcessorParameter* phaseParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOBoxComponent)
};
