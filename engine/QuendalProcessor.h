#pragma once

#include "../core/processor/OstrelProcessor.h"
#include "../core/parameters/OstrelParameterFloat.h"
#include "../core/parameters/OstrelParameterChoice.h"
#include "../core/parameters/OstrelParameterBool.h"
#include "../core/parameters/LinkedParameterTexts.h"
#include "../core/state/Clipboard.h"
#include "QuendalParameters.h"
#include "../core/notifications/PluginNotifications.h"
#include "EchoLine.h"
#include "CombFilter.h"
#include "dsp/SoftDrive.h"
#include "dsp/StateVariableFilter.h"
#include "dsp/Playback.h"
#include "dsp/EnvelopeFollower.h"
#include "NoiseEnvelope.h"
#include "convolution/ConvolverEngine.h"
#include "ModelThread.h"
#include "QuendalEditorFactory.h"

#include <atomic>
#include <cstdint>
#include <memory>

/** Peak follower of the processor's output, published for the editor. */
struct OutputMeter
{
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    /** Follows one block of the output; audio thread. */
    void follow (const float* left, const float* right, int numSamples) noexcept;

    /** Peak and level at 0: a silent block leaves them there, and only publishes. */
    bool isAtRest() const noexcept  { return peak == 0.0f && level == 0.0f; }

    /** Hands the level to the editor and counts the block; the last step of follow(). */
    void publish() noexcept;

    double sampleRate = 44100.0;
    float peakRelease = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float peak = 0.0f;
    float level = 0.0f;
    std::atomic<float> published { 0.0f };  // read off the audio thread
    /** Counts the blocks followed, so that a reader can tell a level that stands
        still from one that nobody updates (a host that stopped processing). */
    std::atomic<std::uint32_t> blocks { 0 };
};

//==============================================================================
/** The product's audio processor: one per plug-in instance, in every host format.

    Owns the 33 host parameters (through JUCE) and the audio engine. The change
    callback that every parameter shares only raises flags; the next audio block
    pushes the values into the DSP blocks.

    A host block longer than the prepared size is processed in pieces of at most
    that size, so nothing the chain touches is ever written past its end.
*/
class QuendalProcessor : public OstrelProcessor,
                         public ostrel::LinkedParameterTexts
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
    using juce::AudioProcessor::processBlockBypassed;

    /** Stops every tail: silence in gives silence out from the next block on. Keeps
        the loaded impulse responses. Also the last step of every preparation.
        Real-time safe (CLAP's reset is an audio-thread call): never waits for a model
        load, takes no lock and allocates nothing. */
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;

    /** How long the echoes ring on after the input stops, from the parameters as
        they stand and the last host tempo (EchoTail); infinity where a loop holds
        itself up. Any thread; reads atomics only. */
    double getTailLengthSeconds() const override;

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

    /** The echo times read as divisions while their line's sync is on: only the
        two sync switches change other parameters' texts. */
    bool changesOtherParameterTexts (int parameterIndex) const noexcept override;

    //==============================================================================
    using Index = QuendalParameters::Index;

    juce::RangedAudioParameter* parameter (Index i) const noexcept       { return parameters[(size_t) i]; }
    ostrel::OstrelParameterFloat* floatParameter (Index i) const noexcept;
    ostrel::OstrelParameterChoice* choiceParameter (Index i) const noexcept;
    ostrel::OstrelParameterBool* boolParameter (Index i) const noexcept;

    /** A line's restart request (line 0 = A, 1 = B): raised whenever its Enable is set on. */
    bool takeRestartRequest (int line) noexcept  { return lines[(size_t) line].restartRequested.exchange (false); }

    //==============================================================================
    /** The signal chain, in place on channels 0 and 1 of a buffer of at least n samples (n <= blockSize). */
    void processEchoRouting (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Blends towards tanh while the switch's ramp moves; once it stands, tanh or nothing. */
    static void applySoftClip (float* left, float* right, int numSamples, ostrel::OstrelParameterBool& softClip) noexcept;

    /** Copies every parameter's value into the DSP blocks. Audio thread, or inside preparation. */
    void applyParametersToDsp() noexcept;

    /** Sizes the four two-channel work buffers; reallocates only when they must grow. */
    void resizeWorkBuffers (int numSamples);

    /** Adds a line's noise gated by the level of the detector signal. */
    void addEnvelopedNoise (int line, const float* detectorLeft, const float* detectorRight,
                            float* left, float* right, int numSamples) noexcept;

    /** One step of the model switch, once per block before the routing. */
    void updateModelSwitch() noexcept;

    /** Loads a model's impulse responses into both engines, on the calling thread:
        the preparation's, the audio thread (with "LoadIRinAudioThread" on) or the
        model thread's. An index without responses loads nothing. */
    void loadModelImpulseResponses (int model);

    /** The model switch's steps, in the order a switch takes them. */
    enum class ModelSwitchState { idle, fadingOut, clearing, loading, fadingIn };

    // The model switch as it stands; for tests and inspection, not while a block runs.
    ModelSwitchState getModelSwitchState() const noexcept           { return modelSwitchState; }
    int getCurrentModel() const noexcept                            { return currentModel; }
    bool isModelThreadLoading() const noexcept                      { return modelThread.isLoading(); }
    const ostrel::ConvolverEngine& getEngine (int line) const noexcept  { return lines[(size_t) line].engine; }

    /** Re-seeds the echo lines' random drift, so that a render repeats exactly. */
    void seedModulators (juce::int64 seed) noexcept;

    /** Whether quiet echo lines skip their work on silence (EchoLine::process), and a chain
        that is quiet throughout skips the whole block (passQuietly()); on unless a test
        compares against a chain that never skips. Not while a block runs. */
    void setSkipsQuietLines (bool shouldSkip) noexcept
    {
        skipsWhenQuiet = shouldSkip;

        for (auto& line : lines)
            line.echoLine.setSkipsWhenQuiet (shouldSkip);
    }

    /** Whether the last block went the quiet way (passQuietly()); for tests and
        inspection, not while a block runs. */
    bool passedLastBlockQuietly() const noexcept  { return lastBlockQuiet; }

    /** True once both noise players hold the recording (their loaders run after preparation). */
    bool isNoiseLoaded() const noexcept  { return lines[0].noise.isLoaded() && lines[1].noise.isLoaded(); }

    float getOutputLevel() const noexcept  { return outputMeter.published.load (std::memory_order_relaxed); }
    /** Grows by at least one with every block processed; wraps around. */
    std::uint32_t getOutputBlockCount() const noexcept  { return outputMeter.blocks.load (std::memory_order_relaxed); }

    bool panel = false;

    /** Set while constructing (or before a preparation); the audio thread reads it at each model switch. */
    bool loadModelOnAudioThread = false;

    /** The name of this product's feed on the maker's notification server. */
    static constexpr const char* feedName = "Quendal1";
    ostrel::PluginNotifications& getNotifications() noexcept  { return notifications; }

    enum CoilMode { serial = 0, parallel, pingPong, monoSum, midSide, numCoilModes };

private:
    /** The parameters that drive one echo line; a per-line parameter is added here
        and in the two rows of lineParameters. */
    struct LineParameters
    {
        Index time, feedback, volume, sync, enable, modulationAmount, modulationSpeed, combFilter, noiseLevel, noiseEnv, phase;
    };

    static constexpr LineParameters lineParameters[2] = {
        { Index::echoATime, Index::echoAFeedback, Index::echoAVolume, Index::echoASync, Index::echoAEnable,
          Index::echoAModulationAmount, Index::echoAModulationSpeed, Index::echoACombFilter,
          Index::echoANoise, Index::echoANoiseEnv, Index::echoAPhase },
        { Index::echoBTime, Index::echoBFeedback, Index::echoBVolume, Index::echoBSync, Index::echoBEnable,
          Index::echoBModulationAmount, Index::echoBModulationSpeed, Index::echoBCombFilter,
          Index::echoBNoise, Index::echoBNoiseEnv, Index::echoBPhase },
    };

    /** One echo line: its blocks, its wet buffer and its restart flag, with the
        parameters that drive them. The audio thread owns everything but the flag. */
    struct Line
    {
        Line (const LineParameters& p) : parameters (p) {}

        const LineParameters parameters;
        ostrel::ConvolverEngine engine;
        EchoLine echoLine;
        CombFilter comb;
        juce::AudioBuffer<float> wet;
        NoiseEnvelope noiseEnvelope;
        ostrel::Playback noise;
        std::atomic<bool> restartRequested { false };  // any thread raises it, the audio thread takes it
    };

    void createParameters();
    void loadModelInThisBlock (int model) noexcept;
    double hostTempo() const;
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples, bool stereo, int numOut) noexcept;

    /** True when a block of silence would come out of the whole chain as silence, with
        nothing in it moved but what passQuietly() moves: every ramp stands, the input
        filter rests, no model switch, bypass fade or rebuild is under way, and every line
        that runs in this coil mode has a silent comb, a muted noise with its gate shut, a
        quiet convolver engine and an echo line that can pass silence quietly. */
    bool isChainQuiet (const float* left, const float* right, int numSamples) noexcept;

    /** The block isChainQuiet() allows: the lines' timing, the combs' write positions, the
        noise players' loaders and the meter go on as the whole chain would take them, and
        the output is the silence the whole chain would give. */
    void passQuietly (float* left, float* right, int numSamples) noexcept;

    /** Whether the lines of this coil mode run their convolution and echo line now. */
    bool runsEcho (int coilMode, const Line&) const noexcept;

    void routeEchoes (int coilMode, float* left, float* right, int numSamples) noexcept;
    void runLinesInSeries (int numSamples) noexcept;
    void runLinesSideBySide (int numSamples) noexcept;
    void phaseStep (const Line&, juce::AudioBuffer<float>& target, int numSamples) noexcept;
    void noiseStep (Line&, float* left, float* right, int numSamples) noexcept;
    void echoStep (Line&, juce::AudioBuffer<float>& wet, int numSamples) noexcept;

    std::array<juce::RangedAudioParameter*, QuendalParameters::numParameters> parameters {};

    // Before the model thread, so that it is stopped (and a load under way has
    // finished) before the engines it fills go.
    std::array<Line, 2> lines { { { lineParameters[0] }, { lineParameters[1] } } };

    int currentModel = 0;
    ModelSwitchState modelSwitchState = ModelSwitchState::idle;
    ostrel::FadeRamp modelFadeIn, modelFadeOut;

    ModelThread modelThread { *this };

    ostrel::SoftDrive softDrive;
    ostrel::StateVariableFilter highPass;
    ostrel::EnvelopeFollower envelopeFollower;
    OutputMeter outputMeter;
    int preparedOnce = -1;
    bool skipsWhenQuiet = true;
    bool lastBlockQuiet = false;

    // The tempo of the last block, for a synced line's tail off the audio thread;
    // before the first block, the tempo hostTempo() falls back on without a host's.
    std::atomic<double> lastTempo { 120.0 };

    // Declared last so that it goes first: its fetch thread stops before the engine is torn down.
    ostrel::PluginNotifications notifications { feedName };

public:
    /** The look-and-feel of every editor of this instance, made after the global
        settings; deleted after the artwork's reference is released. Message thread. */
    QuendalEditorFactory::LookAndFeelPointer lookAndFeel;

    /** The process-wide artwork, kept alive while this instance lives; taken before the
        global settings hand it their brightness and contrast. Last, so released first. */
    std::shared_ptr<SharedData> sharedData;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuendalProcessor)
};
