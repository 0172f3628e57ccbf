#pragma once

#include "../core/processor/OstrelProcessor.h"
#include "../core/parameters/OstrelParameterFloat.h"
#include "../core/parameters/OstrelParameterChoice.h"
#include "../core/parameters/OstrelParameterBool.h"
#include "QuendalParameters.h"

/** The product's audio processor: one per plug-in instance, in every host format.

    Owns the 33 host parameters (through JUCE) and the audio engine. The change
    callback that every parameter shares only raises flags; the next audio block
    pushes the values into the DSP blocks.
*/
class QuendalProcessor : public OstrelProcessor
{
public:
    QuendalProcessor();
    ~QuendalProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The change callback shared by all parameters; any thread. */
    void onParameterChanged (const juce::String& name, float normalisedValue);

    juce::String echoTimeToText (int line, float normalised) const;
    float echoTimeFromText (int line, const juce::String& text) const;

    //==============================================================================
    using Index = QuendalParameters::Index;

    juce::RangedAudioParameter* parameter (Index i) const noexcept       { return parameters[(size_t) i]; }
    ostrel::OstrelParameterFloat* floatParameter (Index i) const noexcept;
    ostrel::OstrelParameterChoice* choiceParameter (Index i) const noexcept;
    ostrel::OstrelParameterBool* boolParameter (Index i) const noexcept;

    /** A line's restart request (line 0 = A, 1 = B): raised whenever its Enable is set on. */
    bool takeRestartRequest (int line) noexcept  { return restartRequested[(size_t) line].exchange (false); }

    bool panel = false;

private:
    void createParameters();
    void pushParameters();

    std::array<juce::RangedAudioParameter*, QuendalParameters::numParameters> parameters {};
    std::array<std::atomic<bool>, 2> restartRequested {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuendalProcessor)
};
