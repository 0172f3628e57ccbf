/*
 * Keeps the editor's size, the window scale held by the processor and the transform of the
 * fixed-size window in step. A resize passes through resized() to applyScale(), which derives the
 * scale from the width, and to startSettling(), which arms the timer whose callback writes the
 * global settings. A double click on the corner takes the same path at scale 1 with a shorter
 * delay. saveTimerState records which delay is running.
 */
#include "QuendalEditor.h"
#include "QuendalPluginWindow.h"
#include "../../engine/QuendalProcessor.h"
#include "../look/OstrelLookAndFeel.h"

QuendalEditor::QuendalEditor (QuendalProcessor& p)
    : AudioProcessorEditor (p),
      processor (&p)
{
    setLookAndFeel (processor->lookAndFeel.get());

    setResizable (true, true);
    setResizeLimits ((int) (minimumScale * designWidth), (int) (minimumScale * designHeight),
                     (int) (maximumScale * designWidth), (int) (maximumScale * designHeight));
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    const auto scale = processor->shared.getWindowScale();
    // window is still null here, so the resized() this triggers returns at once; the constructor
    // calls applyScale() and startSettling() itself once the window exists.
    setSize ((int) (scale * designWidth), (int) (scale * designHeight));
    setOpaque (true);

    window = std::make_unique<QuendalPluginWindow> (p, *this);
    addAndMakeVisible (*window);

    applyScale();
    startSettling();

    if (resizableCorner != nullptr)
        resizableCorner->addMouseListener (this, true);

    window->addMouseListener (this, true);
}

QuendalEditor::~QuendalEditor()
{
    stopTimer();

    if (resizableCorner != nullptr)
        resizableCorner->removeMouseListener (this);

    window.reset();
    setLookAndFeel (nullptr);
}

void QuendalEditor::applyScale()
{
    // A width of 1500 gives 1.5. Should a host impose a width of 400, the result is held at 0.5.
    const auto scale = juce::jlimit (minimumScale, maximumScale, getWidth() / (double) designWidth);
    processor->shared.setWindowScale (scale);
    window->setTransform (juce::AffineTransform::scale ((float) scale));
    window->setTopLeftPosition (0, 0);
}

void QuendalEditor::startSettling()
{
    // A burst of resizes is saved once, 1.5 s after its first step.
    if (saveTimerState == SaveTimerState::idle)
    {
        saveTimerState = SaveTimerState::settling;
        startTimer (settleDelayMs);
    }
}

void QuendalEditor::resized()
{
    if (window == nullptr)
        return;

    applyScale();
    startSettling();
}

void QuendalEditor::resetToDesignSize()
{
    processor->shared.setWindowScale (1.0);
    setSize (designWidth, designHeight);
    repaint();
    window->repaint();
}

void QuendalEditor::mouseDown (const juce::MouseEvent& e)
{
    if (resizableCorner == nullptr || e.eventComponent != resizableCorner.get() || e.getNumberOfClicks() <= 1)
        return;

    resetToDesignSize();
    // Set after the reset, because setSize() can pass through startSettling() and arm the long
    // delay, which this replaces.
    saveTimerState = SaveTimerState::cornerReset;
    startTimer (cornerResetDelayMs);
}

void QuendalEditor::timerCallback()
{
    // The host may have answered the corner's reset with a size of its own: hold it once more.
    if (saveTimerState == SaveTimerState::cornerReset)
        resetToDesignSize();

    processor->saveGlobalSettings();
    stopTimer();
    // Idle comes last: while the state is cornerReset, the resize made above cannot arm another
    // delay.
    saveTimerState = SaveTimerState::idle;
}

void QuendalEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}
