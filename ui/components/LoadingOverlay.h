#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** Covers the editor while the artwork is recomputed: a pale veil, a caption with
    dots that grow while the timer runs and a dashed frame. The owner shows it, starts
    the timer, and later hides it and stops the timer. Message thread.
*/
class LoadingOverlay : public juce::Component,
                       private juce::Timer
{
public:
    LoadingOverlay();
    ~LoadingOverlay() override;

    void paint (juce::Graphics&) override;

    /** Starts or stops the dots; the product ticks every 350 ms. */
    using juce::Timer::startTimer;
    using juce::Timer::stopTimer;
    using juce::Timer::isTimerRunning;

    const juce::String& getDots() const noexcept  { return dots; }

    static constexpr const char* caption = "Loading";
    static constexpr juce::uint32 veilArgb = 0x8cc9c9c9;   // 0xffc9c9c9 at 0.55
    static constexpr juce::uint32 inkArgb = 0xff3d3d3d;    // 0xff202020 brightened by 0.15

    /** One tick: a dot more, or none after three. */
    void timerCallback() override;

private:
    juce::String dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
};

} // namespace ostrel
