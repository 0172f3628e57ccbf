#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QuendalProcessor;
class QuendalPluginWindow;

/** The plug-in's editor: shows its one QuendalPluginWindow, laid out in fixed
    1000 x 330 coordinates, through a uniform scale transform.

    The editor's size is the processor's window scale times 1000 x 330 (0.5 to 2,
    at the fixed aspect ratio). It keeps that scale in step with its width and,
    once a resize has settled for 1.5 s, writes the global settings; a double
    click on the resize corner returns to 1000 x 330 and saves 100 ms later. The
    destructor saves nothing: a size chosen just before closing stays in the
    processor until its next save.

    Message thread only; the host's format layer owns it and deletes it before
    the processor.
*/
class QuendalEditor : public juce::AudioProcessorEditor,
                      private juce::Timer
{
public:
    explicit QuendalEditor (QuendalProcessor&);
    ~QuendalEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    QuendalPluginWindow* getWindow() const noexcept              { return window.get(); }
    juce::ResizableCornerComponent* getResizeCorner() const noexcept { return resizableCorner.get(); }

    /** The save timer's states: idle; settling after a resize (1.5 s, not restarted by
        further resizes); or the corner's reset (100 ms), which replaces either. */
    enum class SaveTimerState { idle, settling, cornerReset };

    SaveTimerState getSaveTimerState() const noexcept            { return saveTimerState; }

    /** The save timer's period while it runs, 0 when idle. */
    int getSettlePeriod() const noexcept                         { return isTimerRunning() ? getTimerInterval() : 0; }

    static constexpr int designWidth = 1000;
    static constexpr int designHeight = 330;
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 2.0;
    static constexpr int settleDelayMs = 1500;
    static constexpr int cornerResetDelayMs = 100;
    static constexpr juce::uint32 backgroundColour = 0xff2c2c2d;

private:
    void timerCallback() override;

    /** Derives the scale from the width, stores it in the processor and gives the
        window its transform. */
    void applyScale();

    void startSettling();
    void resetToDesignSize();

    std::unique_ptr<QuendalPluginWindow> window;
    QuendalProcessor* processor = nullptr;
    SaveTimerState saveTimerState = SaveTimerState::idle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuendalEditor)
};
