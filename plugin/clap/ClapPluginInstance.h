#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ClapExtensions.h"
#include "ClapEditorWindow.h"
#include "ClapMessagePump.h"
#include "ClapOutgoingEvents.h"
#include "ClapParameterMap.h"
#include "ClapPlayHead.h"

namespace ostrel { class LinkedParameterTexts; }

/** One CLAP plug-in instance around a JUCE audio processor.

    Created by the factory for a host; the host owns it through the CLAP plug-in
    record and ends it with destroy. The processor is built in init, on the
    host's main thread, which becomes JUCE's message thread.

    Offers: audio ports (one main input, one main output, stereo unless the host
    picks another configuration the processor supports), parameters, state,
    latency, tail, the editor, and the main-thread hooks (file descriptors, timer)
    that run JUCE's messages.
*/
class ClapPluginInstance : private juce::AudioProcessorListener
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    ClapPluginInstance (const clap::Host& host, const clap::PluginDescriptor& descriptor, ProcessorFactory makeProcessor);
    ~ClapPluginInstance() override;

    /** The record the host drives this instance through. */
    const clap::Plugin* getClapPlugin() const noexcept     { return &plugin; }

    /** The processor, from a successful init on. */
    juce::AudioProcessor* getProcessor() const noexcept    { return processor.get(); }

private:
    //==============================================================================
    struct Callbacks;
    friend struct Callbacks;

    struct Layout
    {
        const char* name;
        int inputs, outputs;
    };

    static ClapPluginInstance& from (const clap::Plugin* p) noexcept  { return *static_cast<ClapPluginInstance*> (p->pluginData); }

    // Plug-in
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    int32_t process (const clap::Process& process);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // Audio
    void applyEvent (const clap::EventHeader& event) noexcept;
    void render (const clap::Process& process, uint32_t start, uint32_t numSamples) noexcept;
    int numInputChannels() const noexcept;
    int numOutputChannels() const noexcept;

    // Parameters
    bool valueToText (clap::Id id, double value, char* buffer, uint32_t capacity) const;
    bool textToValue (clap::Id id, const char* text, double& value) const;
    void flush (const clap::InputEvents* in, const clap::OutputEvents* out);
    void applyParameterValue (const clap::EventParamValue& event) noexcept;

    // State
    bool saveState (const clap::OutputStream& stream);
    bool loadState (const clap::InputStream& stream);

    // Ports
    bool fillPortInfo (uint32_t index, bool isInput, clap::AudioPortInfo& info) const;
    std::vector<std::pair<clap::Id, Layout>> supportedLayouts() const;
    bool fillLayoutInfo (uint32_t index, clap::AudioPortsConfig& config) const;
    bool selectLayout (clap::Id configId);
    uint32_t tailSamples() const;
    uint32_t tellTail() noexcept;   // the tail as the host is told it; main or audio thread
    void reportTailIfMoved() noexcept;

    // Threads
    bool isOnAudioThread() const noexcept;
    bool isOnMainThread() const noexcept;
    void requestMainThreadWork (uint32_t what) noexcept;
    void runMainThreadWork();
    void runMainThreadWorkIfOnMainThread();
    bool changesOtherTexts (int parameterIndex) const noexcept;

    // Reports from the processor and its editor
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void report (ClapOutgoingEvents::Kind kind, int index, float normalised);

    //==============================================================================
    const clap::Host& host;
    const clap::PluginDescriptor& descriptor;
    ProcessorFactory makeProcessor;
    clap::Plugin plugin;

    struct HostExtensions
    {
        const clap::HostParams* params = nullptr;
        const clap::HostState* state = nullptr;
        const clap::HostLatency* latency = nullptr;
        const clap::HostTail* tail = nullptr;
        const clap::HostGui* gui = nullptr;
        const clap::HostThreadCheck* threadCheck = nullptr;
        const clap::HostAudioPorts* audioPorts = nullptr;
        const clap::HostPosixFdSupport* fdSupport = nullptr;
        const clap::HostTimerSupport* timerSupport = nullptr;
    } hostExtensions;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceLibrary;
    std::unique_ptr<ClapMessagePump> messagePump;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParameterMap> parameterMap;
    std::unique_ptr<ClapEditorWindow> editorWindow;
    const ostrel::LinkedParameterTexts* linkedTexts = nullptr;
    ClapPlayHead playHead;
    ClapOutgoingEvents outgoing;

    bool active = false;
    int reportedLatency = 0;
    std::atomic<bool> processing { false };
    double sampleRate = 44100.0;
    int maxSliceLength = 0;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    juce::HeapBlock<float*> channelPointers;

    // The thread that is restoring host state: its parameter changes are the
    // host's own, so they are not reported back as gestures.
    std::atomic<juce::Thread::ThreadID> restoringThread { nullptr };

    enum MainThreadWork : uint32_t
    {
        rescanTexts = 1u << 0,
        rescanInfo = 1u << 1,
        latencyChanged = 1u << 2,
        stateDirty = 1u << 3,
        flushRequest = 1u << 4,
    };

    // The tail the host was last told of (in samples): a change is reported with
    // the host's tail extension, which may only be called from the audio thread.
    std::atomic<uint32_t> reportedTail { 0 };

    // Work for the main thread, raised from any thread. It runs at the host's
    // on_main_thread, at each run of the message pump and at the start of the next
    // main-thread call into the plug-in, whichever comes first: a host may never
    // answer request_callback.
    std::atomic<uint32_t> pendingMainThreadWork { 0 };
    bool runningMainThreadWork = false;   // main thread only

    JUCE_DECLARE_NON_COPYABLE (ClapPluginInstance)
};
