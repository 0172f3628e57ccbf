#pragma once

#include "../core/processor/OstrelProcessor.h"
#include "../core/parameters/OstrelParameterFloat.h"
#include "../core/parameters/OstrelParameterChoice.h"
#include "../core/parameters/OstrelParameterBool.h"
#include "../core/state/Clipboard.h"
#include "QuendalParameters.h"
#include "../core/notifications/PluginNotifications.h"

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
    // State, presets and settings: message thread (or the constructing thread), never audio.

    std::unique_ptr<juce::XmlElement> createStateXml();
    void applyStateXml (const juce::XmlElement* element, bool fromPreset);

    /** Locked parameters keep their values. */
    void loadPresetFile (const juce::String& path);

    /** "" when saved, else a text for the user. */
    juce::String savePresetFile (const juce::File& file);

    void loadInitPresetDefaults();

    void copyStateToClipboard (ostrel::Clipboard& clipboard = ostrel::Clipboard::system());
    void pasteStateFromClipboard (ostrel::Clipboard& clipboard = ostrel::Clipboard::system());

    /** Reads both settings files into the editor-facing fields, panel and loadModelOnAudioThread. */
    void loadGlobalSettings();

    /** Writes the product keys from the fields; true when the file was written. */
    bool saveGlobalSettings();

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

    /** Set only while constructing; the audio thread reads it at each model switch. */
    bool loadModelOnAudioThread = false;

    /** The name of this product's feed on the maker's notification server. */
    static constexpr const char* feedName = "Quendal1";
    ostrel::PluginNotifications notifications { feedName };

private:
    void createParameters();
    void pushParameters();

    std::array<juce::RangedAudioParameter*, QuendalParameters::numParameters> parameters {};
    std::array<std::atomic<bool>, 2> restartRequested {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuendalProcessor)
};
