#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The routing diagram: the two inputs, the echo lines A and B and the two outputs,
    with the signal paths of the current coil mode. The input paths show only while
    "Send" is on, the dry paths only while "Direct" is on.

    A and B are boxes that switch their echo line on and off; the plug-in window gives
    them their Enable parameters and sets mode, direct and send from its poll through
    setRouting. Message thread only.
*/
class CoilModeGraphic : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Timer
{
public:
    /** One box of the diagram: an input, an echo line or an output. */
    class Box : public juce::Component
    {
    public:
        explicit Box (const juce::String& labelText);

        /** Follows the parameter: true (and repainted) when the on state changed or
            the box was marked dirty; false without a parameter. */
        bool updateState();

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        juce::String label;
        float cornerRadius = 4.0f;
        bool on = true;
        bool dirty = false;
        bool clickable = true;
        juce::RangedAudioParameter* parameter = nullptr;  // a switch parameter, not owned

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Box)
    };

    /** The summing node of the mono-sum mode. */
    class Sum : public juce::Component
    {
    public:
        Sum() = default;
        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sum)
    };

    CoilModeGraphic();
    ~CoilModeGraphic() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    /** Places the boxes for the current mode; a mode outside 0..4 keeps them where they are. */
    void updateLayout();

    /** The window's step: each of the three that differs is taken and the diagram is
        laid out at once, or by the relayout timer while a layout is running. Then both
        echo boxes follow their parameters. */
    void setRouting (int newMode, bool newDirect, bool newSend);

    /** Lines and letters: 0xff727a81 brightened by 0.86. */
    static juce::Colour lineColour();

    static constexpr juce::uint32 bodyColour = 0xff363939;
    static constexpr juce::uint32 veilColour = 0xff191b1c;
    static constexpr juce::uint8 veilAlpha = 140;
    static constexpr int relayoutDelayMs = 500;
    static constexpr int numModes = 5;

    /** The coil modes by their "Coil Mode" index; mode holds the index itself, since an
        index outside the five (drawn as nothing) must survive. */
    enum class CoilMode { serial, parallel, pingPong, monoSum, midSide };

    /** True when mode is that coil mode. */
    bool isMode (CoilMode m) const noexcept      { return mode == (int) m; }

    int mode = 0;
    int boxSide = 20;
    int boxWidth = 35;
    bool layoutInProgress = false;
    Box in1 { "L" }, in2 { "R" }, boxA { "A" }, boxB { "B" }, out1 { "L" }, out2 { "R" };
    Sum sum;
    std::function<void()> onClick;
    bool direct = true;
    bool send = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoilModeGraphic)
};
