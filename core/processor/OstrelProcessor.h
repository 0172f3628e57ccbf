#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "FadeRamp.h"
#include "SharedFields.h"
#include "../settings/SettingsStore.h"

/** The framework's base for a plug-in processor.

    Answers the parts of the audio-processor interface every product answers
    alike, owns the bypass crossfade, and carries the fields that the editor,
    the state code and the settings share with the audio engine. Those that
    more than one thread touches sit in `shared`, which takes the callback lock
    for each of them; the others belong to one thread. The most-derived class
    constructs the audio-processor base with its buses.
*/
class OstrelProcessor : public virtual juce::AudioProcessor,
                        public juce::VSTCallbackHandler
{
public:
    OstrelProcessor();
    ~OstrelProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    double getTailLengthSeconds() const override         { return 0.0; }
    bool acceptsMidi() const override                    { return false; }
    bool producesMidi() const override                   { return false; }
    bool isMidiEffect() const override                   { return false; }
    bool hasEditor() const override                      { return true; }
    int getNumPrograms() override                        { return 1; }
    int getCurrentProgram() override                     { return 0; }
    void setCurrentProgram (int) override                {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Answers the VST2 entry's question whether a parameter can read a host's text
        (Vst2TextQuery.h); any other vendor-specific call gets 0. Message thread. */
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;

    //==============================================================================
    /** Starts the crossfade towards the dry input (true) or back to the processed signal. */
    virtual void setBypassed (bool shouldBeBypassed);

    /** Re-times the four bypass fades and finishes them. */
    void setBypassFadeTime (double sampleRate, double milliseconds);

    /** Multiplies a stereo pair in place by the input-level ramp. Audio thread, inside the block. */
    void applyLevelRamp (float* left, float* right, int numSamples) noexcept;

    /** Bypass gate: true once the bypass is complete; the block must then pass untouched.
        Clears the dry copy so that nothing stale is mixed in later. */
    bool bypassGateIsClosed() noexcept;

    /** Crossfades the processed block with dryBuffer for the first n samples. */
    void applyBypassCrossfade (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    bool isBypassedNow() const noexcept       { return bypassed; }
    bool isBypassComplete() const noexcept    { return bypassComplete; }

    //==============================================================================
    ostrel::FadeRamp wetFadeIn, dryFadeIn, wetFadeOut, dryFadeOut;
    bool bypassed = false;
    bool bypassComplete = false;

    ostrel::SharedFields shared { getCallbackLock() };

    double sampleRate = 44100.0;
    int blockSize = 256;
    double preparedSampleRate = 22050.123;  // deliberately no real rate: the first preparation always rebuilds
    int preparedBlockSize = 542;

    juce::AudioBuffer<float> monoWorkBuffer;
    juce::AudioBuffer<float> dryBuffer;
    std::atomic<bool> parametersChanged { false };

    int refreshPeriodMs = 55;
    bool leftHandedMouse = false;
    bool gpuDrawing = false;

    ostrel::SettingsStore settings;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelProcessor)
};
