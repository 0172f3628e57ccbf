/*
 * Presents a JUCE AudioProcessor to a CLAP host: the host calls the static functions of Callbacks,
 * which pass the call on to the instance. Audio comes in through process, which cuts the block at
 * its events, applies them, renders each slice through the processor and then drains the parameter
 * changes queued in outgoing. What the processor reports through its listener calls travels the
 * other way, either into outgoing or as bits in pendingMainThreadWork, which runMainThreadWork
 * turns into calls on the host. The order of calls matters: init builds the processor and its
 * helpers, activate sizes the memory that render uses, and deactivate must come before the layout
 * can change or activate can succeed again.
 */
#include "ClapPluginInstance.h"
#include "core/files/OutsideXml.h"
#include "core/files/Utf8.h"
#include "core/parameters/LinkedParameterTexts.h"
#include "core/parameters/OstrelParameterFloat.h"

namespace
{
    // Longest stretch handed to the processor in one call; longer host blocks are
    // cut into pieces of this size.
    constexpr uint32_t maxSlice = 8192;

    // Far beyond any real state of this plug-in; a host stream longer than this is
    // not one of ours.
    constexpr size_t maxStateBytes = (size_t) 64 << 20;

    // The layouts the main ports can take, in order of preference; the id of each
    // is its place here, so ids stay put whatever the processor allows.
    struct CandidateLayout
    {
        const char* name;
        // Channel counts of the single main bus on each side.
        int inputs, outputs;
    };

    // A host's list index is not an id. If the processor refuses "Mono to stereo", the host sees
    // two entries, at index 0 and 1, with the ids 0 and 2. A new layout therefore belongs at the
    // end, since one put in earlier would shift the ids that follow it.
    constexpr CandidateLayout candidateLayouts[] {
        { "Stereo", 2, 2 },
        { "Mono to stereo", 1, 2 },
        { "Mono", 1, 1 },
    };

    // Describes one input bus and one output bus. JUCE compares the number of buses before it asks
    // the processor about a layout, so a processor with a further bus, such as a sidechain, would
    // match none of the candidates.
    juce::AudioProcessor::BusesLayout busesLayoutFor (int inputs, int outputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        return layout;
    }

    // Null for counts other than 1 and 2: such a port is described to the host by its channel
    // count alone.
    const char* portTypeFor (int channels) noexcept
    {
        return channels == 1 ? clap::portType::mono : channels == 2 ? clap::portType::stereo : nullptr;
    }

    // Null stands for a channel the host does not provide, and render then falls back to silence
    // or to scratch memory. A buffer that carries only 64-bit samples gives null too.
    float* hostChannel (const clap::AudioBuffer* buffer, int channel) noexcept
    {
        if (buffer == nullptr || buffer->data32 == nullptr || channel < 0 || (uint32_t) channel >= buffer->channelCount)
            return nullptr;

        // The entry itself may still be null, so callers test the result even for an index in
        // range.
        return buffer->data32[channel];
    }

    // Null when the host has no getExtension or does not know the id. The cast cannot be checked,
    // because the host returns a plain void pointer: Extension has to be the struct that belongs
    // to this id.
    template <typename Extension>
    const Extension* hostExtension (const clap::Host& host, const char* id)
    {
        return host.getExtension != nullptr ? static_cast<const Extension*> (host.getExtension (&host, id)) : nullptr;
    }
}

//==============================================================================
// The C entry points: each finds its instance and hands over.
struct ClapPluginInstance::Callbacks
{
    /** The instance for a call the host makes on its main thread, the queued
        main-thread work done first. Not for the calls a host makes while it walks
        its lists of parameters or ports: a rescan must not change a list under it. */
    static ClapPluginInstance& fromMainThreadCall (const clap::Plugin* p)
    {
        auto& self = from (p);
        // Does nothing on other threads. CLAP lets a host call flush on the audio thread while the
        // plug-in is active, and such a call goes straight on to the member.
        self.runMainThreadWorkIfOnMainThread();
        return self;
    }

    static bool QUENDAL_CLAP_ABI init (const clap::Plugin* p)          { return from (p).init(); }
    // Ends the life of the instance, and with it the plugin struct the host has been calling
    // through, so the host's pointer is dead once this returns.
    static void QUENDAL_CLAP_ABI destroy (const clap::Plugin* p)       { delete &from (p); }
    static bool QUENDAL_CLAP_ABI activate (const clap::Plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames)
                                                                       { return fromMainThreadCall (p).activate (rate, minFrames, maxFrames); }
    static void QUENDAL_CLAP_ABI deactivate (const clap::Plugin* p)    { fromMainThreadCall (p).deactivate(); }
    // CLAP makes this call and the next two on the audio thread, so they go round the queued
    // main-thread work.
    static bool QUENDAL_CLAP_ABI startProcessing (const clap::Plugin* p) { return from (p).startProcessing(); }
    static void QUENDAL_CLAP_ABI stopProcessing (const clap::Plugin* p)  { from (p).stopProcessing(); }
    static void QUENDAL_CLAP_ABI reset (const clap::Plugin* p)         { from (p).reset(); }

    static int32_t QUENDAL_CLAP_ABI process (const clap::Plugin* p, const clap::Process* process)
    {
        return process != nullptr ? from (p).process (*process) : clap::processStatus::error;
    }

    static const void* QUENDAL_CLAP_ABI getExtension (const clap::Plugin* p, const char* id)  { return from (p).getExtension (id); }
    static void QUENDAL_CLAP_ABI onMainThread (const clap::Plugin* p)  { from (p).onMainThread(); }

    //==============================================================================
    static uint32_t QUENDAL_CLAP_ABI portCount (const clap::Plugin* p, bool isInput)
    {
        // Only there to be filled and thrown away. The count is 1 or 0, as fillPortInfo knows
        // index 0 alone and refuses a bus that is absent, disabled or without channels.
        clap::AudioPortInfo info;
        return from (p).fillPortInfo (0, isInput, info) ? 1u : 0u;
    }

    static bool QUENDAL_CLAP_ABI portInfo (const clap::Plugin* p, uint32_t index, bool isInput, clap::AudioPortInfo* info)
    {
        // The pointer is tested here because the member takes a reference; the other calls that
        // pass a reference on do the same.
        return info != nullptr && from (p).fillPortInfo (index, isInput, *info);
    }

    static uint32_t QUENDAL_CLAP_ABI layoutCount (const clap::Plugin* p)
    {
        return (uint32_t) from (p).supportedLayouts().size();
    }

    static bool QUENDAL_CLAP_ABI layoutInfo (const clap::Plugin* p, uint32_t index, clap::AudioPortsConfig* config)
    {
        return config != nullptr && from (p).fillLayoutInfo (index, *config);
    }

    static bool QUENDAL_CLAP_ABI selectLayout (const clap::Plugin* p, clap::Id id)  { return fromMainThreadCall (p).selectLayout (id); }

    //==============================================================================
    static uint32_t QUENDAL_CLAP_ABI paramCount (const clap::Plugin* p)
    {
        auto& self = from (p);
        return self.parameterMap != nullptr ? (uint32_t) self.parameterMap->size() : 0u;
    }

    static bool QUENDAL_CLAP_ABI paramInfo (const clap::Plugin* p, uint32_t index, clap::ParamInfo* info)
    {
        auto& self = from (p);
        // The limit is tested before the cast, since an index above 2147483647 would turn into a
        // negative int.
        return info != nullptr && self.parameterMap != nullptr
            && index <= (uint32_t) std::numeric_limits<int>::max()
            && self.parameterMap->fillInfo ((int) index, *info);
    }

    static bool QUENDAL_CLAP_ABI paramValue (const clap::Plugin* p, clap::Id id, double* value)
    {
        auto& self = from (p);
        auto* parameter = self.parameterMap != nullptr ? self.parameterMap->find (id) : nullptr;

        if (parameter == nullptr || value == nullptr)
            return false;

        *value = ClapParameterMap::toHostValue (*parameter, parameter->getValue());
        return true;
    }

    static bool QUENDAL_CLAP_ABI valueToText (const clap::Plugin* p, clap::Id id, double value, char* buffer, uint32_t capacity)
    {
        return from (p).valueToText (id, value, buffer, capacity);
    }

    static bool QUENDAL_CLAP_ABI textToValue (const clap::Plugin* p, clap::Id id, const char* text, double* value)
    {
        return value != nullptr && from (p).textToValue (id, text, *value);
    }

    static void QUENDAL_CLAP_ABI flush (const clap::Plugin* p, const clap::InputEvents* in, const clap::OutputEvents* out)
    {
        fromMainThreadCall (p).flush (in, out);
    }

    //==============================================================================
    static bool QUENDAL_CLAP_ABI saveState (const clap::Plugin* p, const clap::OutputStream* stream)
    {
        // A stream without a write function is turned down before any queued work runs.
        return stream != nullptr && stream->write != nullptr && fromMainThreadCall (p).saveState (*stream);
    }

    static bool QUENDAL_CLAP_ABI loadState (const clap::Plugin* p, const clap::InputStream* stream)
    {
        return stream != nullptr && stream->read != nullptr && fromMainThreadCall (p).loadState (*stream);
    }

    static uint32_t QUENDAL_CLAP_ABI latency (const clap::Plugin* p)
    {
        auto& self = fromMainThreadCall (p);
        // Clamped at 0 because a negative latency would wrap: -1 would reach the host as
        // 4294967295.
        return self.processor != nullptr ? (uint32_t) juce::jmax (0, self.processor->getLatencySamples()) : 0u;
    }

    static uint32_t QUENDAL_CLAP_ABI tail (const clap::Plugin* p)  { return fromMainThreadCall (p).tellTail(); }

    //==============================================================================
    static ClapEditorWindow* window (const clap::Plugin* p)     { return fromMainThreadCall (p).editorWindow.get(); }

    static bool QUENDAL_CLAP_ABI guiIsApiSupported (const clap::Plugin* p, const char* api, bool isFloating)
    {
        auto& self = fromMainThreadCall (p);
        return self.processor != nullptr && self.processor->hasEditor() && ClapEditorWindow::isApiSupported (api, isFloating);
    }

    static bool QUENDAL_CLAP_ABI guiPreferredApi (const clap::Plugin*, const char** api, bool* isFloating)
    {
        // Platforms outside Windows, Linux and BSD have no window system to name here, so nothing
        // is written to the host's pointers.
        if (api == nullptr || isFloating == nullptr || ClapEditorWindow::platformApi() == nullptr)
            return false;

        *api = ClapEditorWindow::platformApi();
        *isFloating = false;
        return true;
    }

    static bool QUENDAL_CLAP_ABI guiCreate (const clap::Plugin* p, const char* api, bool isFloating)
    {
        // The window object exists once init has succeeded. Its create refuses while an editor is
        // open, so a host has to destroy the old one before it asks for another.
        return guiIsApiSupported (p, api, isFloating) && window (p) != nullptr && window (p)->create();
    }

    static void QUENDAL_CLAP_ABI guiDestroy (const clap::Plugin* p)
    {
        if (auto* w = window (p))
            w->destroy();
    }

    // Scaling is the window system's business here: JUCE follows the display the
    // editor sits on, so the host's factor is declined.
    static bool QUENDAL_CLAP_ABI guiSetScale (const clap::Plugin*, double)  { return false; }

    static bool QUENDAL_CLAP_ABI guiGetSize (const clap::Plugin* p, uint32_t* width, uint32_t* height)
    {
        // Each call of window first runs queued work; the second finds nothing to do unless more
        // was raised in between.
        return width != nullptr && height != nullptr && window (p) != nullptr && window (p)->getSize (*width, *height);
    }

    static bool QUENDAL_CLAP_ABI guiCanResize (const clap::Plugin* p)
    {
        return window (p) != nullptr && window (p)->canResize();
    }

    static bool QUENDAL_CLAP_ABI guiResizeHints (const clap::Plugin* p, clap::GuiResizeHints* hints)
    {
        return hints != nullptr && window (p) != nullptr && window (p)->getResizeHints (*hints);
    }

    static bool QUENDAL_CLAP_ABI guiAdjustSize (const clap::Plugin* p, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr && window (p) != nullptr && window (p)->adjustSize (*width, *height);
    }

    static bool QUENDAL_CLAP_ABI guiSetSize (const clap::Plugin* p, uint32_t width, uint32_t height)
    {
        return window (p) != nullptr && window (p)->setSize (width, height);
    }

    static bool QUENDAL_CLAP_ABI guiSetParent (const clap::Plugin* p, const clap::Window* parent)
    {
        return parent != nullptr && window (p) != nullptr && window (p)->setParent (*parent);
    }

    // A transient parent and a title matter to floating windows, which isApiSupported turns down.
    static bool QUENDAL_CLAP_ABI guiSetTransient (const clap::Plugin*, const clap::Window*)  { return false; }
    static void QUENDAL_CLAP_ABI guiSuggestTitle (const clap::Plugin*, const char*)          {}

    static bool QUENDAL_CLAP_ABI guiShow (const clap::Plugin* p)  { return window (p) != nullptr && window (p)->show(); }
    static bool QUENDAL_CLAP_ABI guiHide (const clap::Plugin* p)  { return window (p) != nullptr && window (p)->hide(); }

    //==============================================================================
    // Each run of the message pump also does the queued main-thread work.
    static void QUENDAL_CLAP_ABI onFd (const clap::Plugin* p, int, uint32_t)
    {
        // The descriptor and its flags are ignored: the pump takes what is ready on JUCE's queue,
        // up to its limit, whichever descriptor woke the host.
        auto& self = from (p);

        if (auto* pump = self.messagePump.get())
            pump->dispatchPending();

        // Needs no thread test, as CLAP makes this call on the main thread. It follows the
        // dispatch so that work raised by the messages is done in the same turn.
        self.runMainThreadWork();
    }

    static void QUENDAL_CLAP_ABI onTimer (const clap::Plugin* p, clap::Id id)
    {
        auto& self = from (p);

        // Other timer ids are ignored. When the pump runs on descriptors it holds no timer, and
        // ownsTimer is then false for every id.
        if (auto* pump = self.messagePump.get(); pump != nullptr && pump->ownsTimer (id))
        {
            pump->dispatchPending();
            self.runMainThreadWork();
        }
    }

    //==============================================================================
    static constexpr clap::PluginAudioPorts audioPorts { portCount, portInfo };
    // getExtension gives the host the addresses of these tables, so they need static storage. They
    // hold no instance data; one set serves all instances, and the instance comes in as the first
    // argument of each call.
    static constexpr clap::PluginAudioPortsConfig audioPortsConfig { layoutCount, layoutInfo, selectLayout };
    static constexpr clap::PluginParams params { paramCount, paramInfo, paramValue, valueToText, textToValue, flush };
    static constexpr clap::PluginState state { saveState, loadState };
    static constexpr clap::PluginLatency latencyExtension { latency };
    static constexpr clap::PluginTail tailExtension { tail };
    // The functions stand in the order of the struct's fields. Several share a signature, such as
    // guiShow and guiHide or guiGetSize and guiAdjustSize, so a swapped pair would compile without
    // a warning and call the wrong one.
    static constexpr clap::PluginGui gui { guiIsApiSupported, guiPreferredApi, guiCreate, guiDestroy, guiSetScale,
                                           guiGetSize, guiCanResize, guiResizeHints, guiAdjustSize, guiSetSize,
                                           guiSetParent, guiSetTransient, guiSuggestTitle, guiShow, guiHide };
    static constexpr clap::PluginPosixFdSupport posixFdSupport { onFd };
    static constexpr clap::PluginTimerSupport timerSupport { onTimer };
};

//==============================================================================
ClapPluginInstance::ClapPluginInstance (const clap::Host& h, const clap::PluginDescriptor& d, ProcessorFactory factory)
    : host (h), descriptor (d), makeProcessor (std::move (factory))
{
    // Filling in this table is all the constructor may do with the host around: CLAP forbids
    // asking the host for extensions before init.
    plugin.descriptor = &descriptor;
    // The way back from the C struct to this object. The address is in the host's hands from now
    // on, so the object must stay where it is.
    plugin.pluginData = this;
    plugin.init = Callbacks::init;
    plugin.destroy = Callbacks::destroy;
    plugin.activate = Callbacks::activate;
    plugin.deactivate = Callbacks::deactivate;
    plugin.startProcessing = Callbacks::startProcessing;
    plugin.stopProcessing = Callbacks::stopProcessing;
    plugin.reset = Callbacks::reset;
    plugin.process = Callbacks::process;
    plugin.getExtension = Callbacks::getExtension;
    plugin.onMainThread = Callbacks::onMainThread;
}

ClapPluginInstance::~ClapPluginInstance()
{
    // Without a processor, because init did not run or failed, there is no editor, listener or
    // play head to detach.
    if (processor != nullptr)
    {
        // The editor refers to the processor and its window object holds a reference to it, so
        // both go first.
        editorWindow.reset();

        // Covers a host that destroys an active plug-in: the processor still gets its
        // releaseResources.
        if (active)
            deactivate();

        // The listener and the play head are parts of this object. They are detached before the
        // processor goes, so that it cannot reach them while it is being torn down.
        processor->removeListener (this);
        processor->setPlayHead (nullptr);
        processor.reset();
    }

    // The map holds plain pointers to parameters that went with the processor, so from here on it
    // can be freed but no longer asked.
    parameterMap.reset();
    // The pump takes its listener and descriptors out of JUCE's event loop, which is why JUCE
    // itself is shut down after it.
    messagePump.reset();
    juceLibrary.reset();
}

//==============================================================================
bool ClapPluginInstance::init()
{
    // A second init is refused: it would replace a processor whose parameters and editor the host
    // may be using.
    if (processor != nullptr)
        return false;

    // Each of these can come back null when the host lacks the extension. They are fetched once
    // and kept, so later uses test the table, and the function in it, before a call.
    hostExtensions.params = hostExtension<clap::HostParams> (host, clap::extension::params);
    hostExtensions.state = hostExtension<clap::HostState> (host, clap::extension::state);
    hostExtensions.latency = hostExtension<clap::HostLatency> (host, clap::extension::latency);
    hostExtensions.tail = hostExtension<clap::HostTail> (host, clap::extension::tail);
    hostExtensions.gui = hostExtension<clap::HostGui> (host, clap::extension::gui);
    hostExtensions.threadCheck = hostExtension<clap::HostThreadCheck> (host, clap::extension::threadCheck);
    hostExtensions.audioPorts = hostExtension<clap::HostAudioPorts> (host, clap::extension::audioPorts);
    hostExtensions.fdSupport = hostExtension<clap::HostPosixFdSupport> (host, clap::extension::posixFdSupport);
    hostExtensions.timerSupport = hostExtension<clap::HostTimerSupport> (host, clap::extension::timerSupport);

    // Both functions or neither: isOnMainThread and isOnAudioThread then test the table alone, and
    // their answers come from the same source.
    if (auto* check = hostExtensions.threadCheck; check != nullptr && (check->isMainThread == nullptr || check->isAudioThread == nullptr))
        hostExtensions.threadCheck = nullptr;

    // The thread that calls init is the host's main thread; JUCE takes it as its
    // message thread.
    juceLibrary = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    // Comes after JUCE has started, as the pump may read the descriptors JUCE waits on right away.
    // Later ones reach it through its listener.
    messagePump = std::make_unique<ClapMessagePump> (host, hostExtensions.fdSupport, hostExtensions.timerSupport);

    // An empty factory and one that returns null both make init fail.
    processor = makeProcessor != nullptr ? makeProcessor() : nullptr;

    // JUCE and the pump, made above, stay until the destructor, which frees them with or without a
    // processor.
    if (processor == nullptr)
        return false;

    processor->setPlayHead (&playHead);
    // render wraps the host's 32-bit channels in a float buffer and calls the float version of
    // processBlock.
    processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    // Built once, so the processor must have its complete set of parameters by the end of its
    // construction.
    parameterMap = std::make_unique<ClapParameterMap> (*processor);
    editorWindow = std::make_unique<ClapEditorWindow> (*processor, host, hostExtensions.gui);
    // Null when the processor does not offer this interface; changesOtherTexts then answers false
    // for every parameter.
    linkedTexts = dynamic_cast<const ostrel::LinkedParameterTexts*> (processor.get());
    // The starting point for the comparison in runMainThreadWork.
    reportedLatency = processor->getLatencySamples();
    // Comes last, so that the listener calls find the map in place and nothing the set-up above
    // triggers is reported to the host.
    processor->addListener (this);
    return true;
}

// The host's minimum block length is left unused: an event can cut a slice down to a single sample
// anyway.
bool ClapPluginInstance::activate (double newSampleRate, uint32_t, uint32_t maxFrames)
{
    jassert (isOnMainThread());

    // The range test alone would let two values through: NaN compares false with everything, and
    // infinity is above 0. isfinite stops both.
    if (processor == nullptr || active || ! std::isfinite (newSampleRate) || newSampleRate <= 0.0 || maxFrames == 0)
        return false;

    sampleRate = newSampleRate;
    // A host maximum of 512 gives slices of up to 512 samples. A maximum of 20000 gives 8192, and
    // a block of 20000 frames without events is then rendered as 8192, 8192 and 3616.
    maxSliceLength = (int) juce::jmin (maxFrames, maxSlice);

    // JUCE works in place, so one buffer has to hold the larger side: mono to stereo needs 2
    // channels.
    const int numChannels = juce::jmax (1, numInputChannels(), numOutputChannels());
    // Scratch memory and the pointer table are allocated here so that render, on the audio thread,
    // need not. Their sizes hold until deactivate because selectLayout refuses while active.
    scratch.setSize (numChannels, maxSliceLength);
    channelPointers.calloc ((size_t) numChannels);

    playHead.setSampleRate (sampleRate);
    processor->setNonRealtime (false);
    // The processor is prepared for the slice length and not for the host's maximum, as process
    // hands it no more than maxSliceLength samples in one call.
    processor->setRateAndBufferSizeDetails (sampleRate, maxSliceLength);
    processor->prepareToPlay (sampleRate, maxSliceLength);

    // Set once everything is ready, since process and startProcessing refuse to work without it.
    active = true;
    return true;
}

void ClapPluginInstance::deactivate()
{
    jassert (isOnMainThread());

    // A deactivate without an activate before it, or a second one, changes nothing.
    if (! active)
        return;

    // Cleared here too, in case the host left out stopProcessing. With the flag still set, report
    // would count on a next block to carry its events.
    processing.store (false);
    processor->releaseResources();
    active = false;
}

bool ClapPluginInstance::startProcessing()
{
    if (! active)
        return false;

    // Tells report that blocks are coming, and with them a drain of the queue.
    processing.store (true);
    return true;
}

void ClapPluginInstance::stopProcessing()
{
    processing.store (false);
}

void ClapPluginInstance::reset()
{
    if (processor == nullptr)
        return;

    // The lock render holds around processBlock, so a reset cannot fall into the middle of a
    // slice.
    const juce::ScopedLock lock (processor->getCallbackLock());
    processor->reset();
}

const void* ClapPluginInstance::getExtension (const char* id) const
{
    if (id == nullptr || processor == nullptr)
        return nullptr;

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (clap::extension::audioPorts))        return &Callbacks::audioPorts;
    if (is (clap::extension::audioPortsConfig))  return &Callbacks::audioPortsConfig;
    if (is (clap::extension::params))            return &Callbacks::params;
    if (is (clap::extension::state))             return &Callbacks::state;
    if (is (clap::extension::latency))           return &Callbacks::latencyExtension;
    if (is (clap::extension::tail))              return &Callbacks::tailExtension;

    // Where no editor could be embedded the host is offered no GUI at all, instead of one whose
    // creation fails.
    if (is (clap::extension::gui))
        return processor->hasEditor() && ClapEditorWindow::platformApi() != nullptr ? &Callbacks::gui : nullptr;

   #if JUCE_LINUX || JUCE_BSD
    // These two are the host's way of driving the pump, which registers descriptors or a timer on
    // these platforms alone.
    if (is (clap::extension::posixFdSupport))    return &Callbacks::posixFdSupport;
    if (is (clap::extension::timerSupport))      return &Callbacks::timerSupport;
   #endif

    return nullptr;
}

// The host's answer to the requestCallback made in requestMainThreadWork. Messages go first,
// because handling them can raise further work, which the second step then picks up.
void ClapPluginInstance::onMainThread()
{
    if (messagePump != nullptr)
        messagePump->dispatchPending();

    runMainThreadWork();
}

void ClapPluginInstance::runMainThreadWorkIfOnMainThread()
{
    // The atomic load comes before the thread test, so a call with nothing queued costs no
    // question to the host. Bits that arrive just after the load are not lost; they have asked for
    // a callback of their own.
    if (processor != nullptr && pendingMainThreadWork.load() != 0 && isOnMainThread())
        runMainThreadWork();
}

void ClapPluginInstance::runMainThreadWork()
{
    // The host's own functions called from here may call back into the plug-in,
    // which would run the work again inside them: work raised meanwhile waits for
    // the next turn.
    if (processor == nullptr || runningMainThreadWork)
        return;

    // Puts the flag back on every way out, the early return below included.
    const juce::ScopedValueSetter<bool> running (runningMainThreadWork, true);
    // Takes and clears the bits in one step. A bit that another thread sets after this is found
    // clear by requestMainThreadWork, which therefore asks the host for a new callback.
    const auto work = pendingMainThreadWork.exchange (0);

    if (work == 0)
        return;

    if (auto* params = hostExtensions.params)
    {
        // At most one rescan in a turn: with both bits set, the wider one covers the texts as
        // well.
        if ((work & rescanInfo) != 0 && params->rescan != nullptr)
            params->rescan (&host, clap::paramRescan::info | clap::paramRescan::text);
        else if ((work & rescanTexts) != 0 && params->rescan != nullptr)
            params->rescan (&host, clap::paramRescan::text);

        // Raised by report for a change made on the audio thread while no blocks were running,
        // from where requestFlush may not be called.
        if ((work & flushRequest) != 0 && params->requestFlush != nullptr)
            params->requestFlush (&host);
    }

    // Compared with the latency last acted on: a change from 256 to 512 and back to 256 before
    // this turn causes no restart.
    if ((work & latencyChanged) != 0 && processor->getLatencySamples() != reportedLatency)
    {
        // A latency may only change while inactive; an active plug-in asks to be restarted.
        reportedLatency = processor->getLatencySamples();

        if (active)
        {
            if (host.requestRestart != nullptr)
                host.requestRestart (&host);
        }
        else if (auto* latency = hostExtensions.latency; latency != nullptr && latency->changed != nullptr)
        {
            latency->changed (&host);
        }
    }

    // Raised for state outside the parameters. Parameter changes reach the host as events of their
    // own.
    if ((work & stateDirty) != 0)
        if (auto* state = hostExtensions.state; state != nullptr && state->markDirty != nullptr)
            state->markDirty (&host);
}

//==============================================================================
int ClapPluginInstance::numInputChannels() const noexcept
{
    // Expects a processor; activate and process have tested for one before they get here.
    return processor->getTotalNumInputChannels();
}

int ClapPluginInstance::numOutputChannels() const noexcept
{
    return processor->getTotalNumOutputChannels();
}

int32_t ClapPluginInstance::process (const clap::Process& block)
{
    if (! active || processor == nullptr)
        return clap::processStatus::error;

    const uint32_t frames = block.framesCount;
    const auto* in = block.inEvents;
    // A list that lacks either function counts as empty, which keeps the loops below from calling
    // in->get.
    const uint32_t numEvents = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0u;

    playHead.beginBlock (block.transport);
    // No event is turned into MIDI here. The buffer is there because processBlock takes one, and
    // it is emptied because a processor may write to it.
    midi.clear();

    // next counts the events dealt with, position the samples rendered. For 256 frames with events
    // at 0 and 100, the first is applied, samples 0 to 99 are rendered, the second is applied, and
    // 100 to 255 follow. With 0 frames the loop is skipped and the events are all applied after
    // it.
    uint32_t next = 0;
    uint32_t position = 0;

    // The block is rendered in slices that end where the next event is due, so each
    // parameter change and transport update takes effect at its own sample.
    while (position < frames)
    {
        for (; next < numEvents; ++next)
        {
            const auto* event = in->get (in, next);

            // An event stamped earlier than the current position does not stop the loop; it is
            // applied now, late, instead of being lost.
            if (event != nullptr && event->time > position)
                break;

            if (event != nullptr)
                applyEvent (*event);
        }

        uint32_t end = juce::jmin (frames, position + (uint32_t) maxSliceLength);

        // The loop above has stopped at an event later than position, so end lies beyond position
        // and each round renders at least one sample.
        if (next < numEvents)
            if (const auto* event = in->get (in, next))
                end = juce::jmin (end, event->time);

        render (block, position, end - position);
        playHead.advance (end - position);
        position = end;
    }

    // Events stamped past the end of the block still count, from now on.
    for (; next < numEvents; ++next)
        if (const auto* event = in->get (in, next))
            applyEvent (*event);

    // A set bit would tell the host that a channel holds one constant value throughout. The field
    // may still hold bits from before this call, so it is cleared for freshly rendered audio.
    if (block.audioOutputs != nullptr && block.audioOutputsCount > 0)
        block.audioOutputs[0].constantMask = 0;

    // Drained after rendering, so that changes the processor reports from inside processBlock
    // leave with this same block.
    outgoing.drainInto (block.outEvents);
    reportTailIfMoved();
    // The host is asked to keep calling, whatever the output holds.
    return clap::processStatus::continueProcessing;
}

void ClapPluginInstance::render (const clap::Process& block, uint32_t start, uint32_t numSamples) noexcept
{
    if (numSamples == 0)
        return;

    const int numIn = numInputChannels();
    const int numOut = numOutputChannels();
    // Kept within what activate allocated, since both scratch and channelPointers are indexed up
    // to this count.
    const int numChannels = juce::jmin (juce::jmax (numIn, numOut), scratch.getNumChannels());
    const auto* hostIn = block.audioInputsCount > 0 ? block.audioInputs : nullptr;
    auto* hostOut = block.audioOutputsCount > 0 ? block.audioOutputs : nullptr;
    const auto n = (size_t) numSamples;

    // JUCE processes in place: each channel is worked on where the host wants the
    // output, or in scratch memory where the host has no such output channel.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // For mono to stereo, channel 0 receives the host's input and channel 1, which has no
        // input, starts as silence. Both lie in the host's output memory.
        float* destination = ch < numOut ? hostChannel (hostOut, ch) : nullptr;
        // Only the host's memory is offset by start, as it spans the block. Scratch holds one
        // slice and is written from its beginning each time.
        destination = destination != nullptr ? destination + start : scratch.getWritePointer (ch);

        const float* source = ch < numIn ? hostChannel (hostIn, ch) : nullptr;

        // The silence must be written out, because the memory still holds whatever was there
        // before. When the host passes the same memory for input and output there is nothing to
        // copy.
        if (source == nullptr)
            std::fill (destination, destination + n, 0.0f);
        else if (source + start != destination)
            std::copy (source + start, source + start + n, destination);

        channelPointers[ch] = destination;
    }

    // Refers to the channels chosen above and owns none of them, so what processBlock writes is
    // already in the host's output.
    juce::AudioBuffer<float> buffer (channelPointers.get(), numChannels, (int) numSamples);

    {
        // JUCE changes the suspended state under this lock. The test and the call have to share
        // one hold of it, or a suspension could slip in between them.
        const juce::ScopedLock lock (processor->getCallbackLock());

        if (processor->isSuspended())
            buffer.clear();
        else
            processor->processBlock (buffer, midi);
    }

    // Channels the host offers beyond the processor's own are silenced, or they would pass on old
    // memory: with 4 host channels and 2 outputs, these are channels 2 and 3.
    if (hostOut != nullptr)
        for (int ch = numOut; ch < (int) hostOut->channelCount; ++ch)
            if (auto* extra = hostChannel (hostOut, ch))
                std::fill (extra + start, extra + start + n, 0.0f);
}

void ClapPluginInstance::applyEvent (const clap::EventHeader& event) noexcept
{
    // Type numbers have meaning only within their space: another space may use the same number for
    // a different record.
    if (event.spaceId != clap::coreEventSpace)
        return;

    // The size is compared before the cast, so a record shorter than its type is not read past its
    // end. Other types, notes among them, are passed over.
    if (event.type == clap::eventType::paramValue && event.size >= sizeof (clap::EventParamValue))
        applyParameterValue (reinterpret_cast<const clap::EventParamValue&> (event));
    else if (event.type == clap::eventType::transport && event.size >= sizeof (clap::EventTransport))
        playHead.update (reinterpret_cast<const clap::EventTransport&> (event));
}

void ClapPluginInstance::applyParameterValue (const clap::EventParamValue& event) noexcept
{
    // The map is there on both ways in: process has tested the processor, which init sets together
    // with the map, and flush tests the map itself.
    auto* parameter = parameterMap->find (event.paramId);
    float normalised = 0.0f;

    if (parameter == nullptr || ! ClapParameterMap::toNormalised (*parameter, event.value, normalised))
        return;

    // Kept for comparison because a parameter may snap what it is given. A host value that lands
    // on the step already set then asks for no rescan.
    const float before = parameter->getValue();

    // The host's own change: set without notifying, so nothing is reported back.
    parameter->setValue (normalised);

    // A host may rebuild its views of the parameters on a rescan, so it is asked
    // for one only where other parameters now read differently.
    if (parameter->getValue() != before && changesOtherTexts (parameter->getParameterIndex()))
        requestMainThreadWork (rescanTexts);
}

//==============================================================================
bool ClapPluginInstance::valueToText (clap::Id id, double value, char* buffer, uint32_t capacity) const
{
    auto* parameter = parameterMap != nullptr ? parameterMap->find (id) : nullptr;
    float normalised = 0.0f;

    if (parameter == nullptr || buffer == nullptr || capacity == 0
        || ! ClapParameterMap::toNormalised (*parameter, value, normalised))
        return false;

    // A capacity of 0 was refused above, so the subtraction cannot wrap. A buffer of 256 asks for
    // up to 255 characters and one of 4096 for 1024. JUCE counts characters while the buffer holds
    // bytes, so copyUtf8 still has to cut a text with multi-byte characters.
    return copyUtf8 (parameter->getText (normalised, (int) juce::jmin (capacity - 1, 1024u)), buffer, capacity);
}

bool ClapPluginInstance::textToValue (clap::Id id, const char* text, double& value) const
{
    auto* parameter = parameterMap != nullptr ? parameterMap->find (id) : nullptr;

    if (parameter == nullptr || text == nullptr)
        return false;

    // JUCE's conversion writes past its buffer for a lead byte without its
    // continuation bytes, and its trimming reads past such a string's end: the
    // host's bytes are checked before JUCE sees them.
    size_t length = 0;

    // Also yields the length in bytes, which bounds the conversion below.
    if (! ostrel::Utf8::isValidHostText (text, ostrel::Utf8::maxHostTextBytes, length))
        return false;

    // A text the parameter can't read ("abc", "1/4" for a free echo time) is a failure to the host.
    const auto normalised = ostrel::valueForTypedText (*parameter, juce::String::fromUTF8 (text, (int) length));

    // The caller's value is left untouched on this and the earlier failures.
    if (! normalised.has_value() || ! std::isfinite (*normalised))
        return false;

    value = ClapParameterMap::toHostValue (*parameter, *normalised);
    return true;
}

void ClapPluginInstance::flush (const clap::InputEvents* in, const clap::OutputEvents* out)
{
    if (parameterMap == nullptr)
        return;

    if (in != nullptr && in->size != nullptr && in->get != nullptr)
    {
        // No audio is rendered here, so time stamps play no part: values are applied at once, in
        // list order.
        const auto count = in->size (in);

        // Transport events are passed over. The play head belongs to the audio thread, and a flush
        // may come on the main thread.
        for (uint32_t i = 0; i < count; ++i)
            if (const auto* event = in->get (in, i))
                if (event->spaceId == clap::coreEventSpace && event->type == clap::eventType::paramValue)
                    applyEvent (*event);
    }

    // The way an editor's change reaches the host while no blocks are running, after report has
    // asked for a flush.
    outgoing.drainInto (out);
}

//==============================================================================
bool ClapPluginInstance::saveState (const clap::OutputStream& stream)
{
    jassert (isOnMainThread());

    if (processor == nullptr)
        return false;

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    auto* data = static_cast<const char*> (block.getData());
    auto remaining = (uint64_t) block.getSize();

    // A stream may take less than it is offered: 10000 bytes to a host that accepts 4096 at a time
    // go as 4096, 4096 and 1808. An empty state writes nothing and counts as saved.
    while (remaining > 0)
    {
        const auto written = stream.write (&stream, data, remaining);

        // A return of 0 has to end the loop or it could run forever, and a count above the offer
        // would make remaining wrap round.
        if (written <= 0 || (uint64_t) written > remaining)
            return false;

        data += written;
        remaining -= (uint64_t) written;
    }

    return true;
}

bool ClapPluginInstance::loadState (const clap::InputStream& stream)
{
    jassert (isOnMainThread());

    if (processor == nullptr)
        return false;

    juce::MemoryBlock block;
    char chunk[4096];

    for (;;)
    {
        const auto got = stream.read (&stream, chunk, sizeof (chunk));

        // 0 marks the end of the stream. A short read is no end; the loop simply asks again.
        if (got == 0)
            break;

        // The total is tested before the append, so the block stays within 64 MiB. That also keeps
        // its size in range for the casts to int below.
        if (got < 0 || (uint64_t) got > sizeof (chunk) || block.getSize() + (size_t) got > maxStateBytes)
            return false;

        block.append (chunk, (size_t) got);
    }

    // Only a state in the wrapper every format of this plug-in writes is handed on:
    // anything else would leave the processor as it is anyway, and the host is told.
    if (block.isEmpty() || ostrel::OutsideXml::parseBinary (block.getData(), (int) block.getSize()) == nullptr)
        return false;

    // While this id is set, report drops the changes that the restore makes on this thread, since
    // the host would otherwise take each for an edit by the user. An id is kept instead of a plain
    // flag so that changes made meanwhile on other threads still get through.
    restoringThread.store (juce::Thread::getCurrentThreadId());
    processor->setStateInformation (block.getData(), (int) block.getSize());
    restoringThread.store (nullptr);

    // Stands in for the reports held back during the restore: the host reads the values and texts
    // again.
    if (auto* params = hostExtensions.params; params != nullptr && params->rescan != nullptr)
        params->rescan (&host, clap::paramRescan::values | clap::paramRescan::text);

    return true;
}

//==============================================================================
bool ClapPluginInstance::fillPortInfo (uint32_t index, bool isInput, clap::AudioPortInfo& info) const
{
    if (processor == nullptr || index != 0)
        return false;

    auto* bus = processor->getBus (isInput, 0);
    // A disabled bus counts as no port, the same as a bus that does not exist.
    const int channels = bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;

    if (channels == 0)
        return false;

    auto* other = processor->getBus (! isInput, 0);
    const int otherChannels = other != nullptr && other->isEnabled() ? other->getNumberOfChannels() : 0;

    info = {};
    // The input and the output port both use id 0, which CLAP allows because ids are separate for
    // each direction.
    info.id = 0;
    copyUtf8 (bus->getName(), info.name, sizeof (info.name));
    info.flags = clap::audioPortFlag::isMain;
    info.channelCount = (uint32_t) channels;
    info.portType = portTypeFor (channels);
    // Names port 0 of the other side as the one that may share memory with this one. Stereo to
    // stereo can run in place; for mono to stereo the counts differ and no pair is offered.
    info.inPlacePair = otherChannels == channels ? 0 : clap::invalidId;
    return true;
}

std::vector<std::pair<clap::Id, ClapPluginInstance::Layout>> ClapPluginInstance::supportedLayouts() const
{
    std::vector<std::pair<clap::Id, Layout>> result;

    if (processor == nullptr)
        return result;

    for (size_t i = 0; i < std::size (candidateLayouts); ++i)
    {
        const auto& c = candidateLayouts[i];

        if (processor->checkBusesLayoutSupported (busesLayoutFor (c.inputs, c.outputs)))
            result.push_back ({ (clap::Id) i, Layout { c.name, c.inputs, c.outputs } });
    }

    return result;
}

bool ClapPluginInstance::fillLayoutInfo (uint32_t index, clap::AudioPortsConfig& config) const
{
    const auto layouts = supportedLayouts();

    if (index >= layouts.size())
        return false;

    const auto& [id, layout] = layouts[index];

    config = {};
    config.id = id;
    copyUtf8 (layout.name, config.name, sizeof (config.name));
    // One port on each side, matching the layout busesLayoutFor builds when this entry is
    // selected.
    config.inputPortCount = 1;
    config.outputPortCount = 1;
    config.hasMainInput = true;
    config.mainInputChannelCount = (uint32_t) layout.inputs;
    config.mainInputPortType = portTypeFor (layout.inputs);
    config.hasMainOutput = true;
    config.mainOutputChannelCount = (uint32_t) layout.outputs;
    config.mainOutputPortType = portTypeFor (layout.outputs);
    return true;
}

bool ClapPluginInstance::selectLayout (clap::Id configId)
{
    jassert (isOnMainThread());

    // The scratch memory and the channel pointers were sized for the current layout in activate,
    // so it may not change until deactivate.
    if (processor == nullptr || active)
        return false;

    for (const auto& [id, layout] : supportedLayouts())
        if (id == configId)
            return processor->setBusesLayout (busesLayoutFor (layout.inputs, layout.outputs));

    // An id outside the table, or one whose layout the processor refuses, ends up here.
    return false;
}

uint32_t ClapPluginInstance::tellTail() noexcept
{
    const auto tail = tailSamples();
    // Recorded together with the answer, so the next block does not announce a tail the host has
    // just read.
    reportedTail.store (tail);
    return tail;
}

void ClapPluginInstance::reportTailIfMoved() noexcept
{
    // The host may only hear of a new tail from the audio thread, so each block
    // compares: the host's changes, the editor's, a state, a model switch and the
    // tempo under a synced time all move it, and this sees them all. Arithmetic on
    // atomics; the host is called only when the tail has moved.
    auto* tailHost = hostExtensions.tail;

    if (tailHost == nullptr || tailHost->changed == nullptr)
        return;

    const auto tail = tailSamples();

    // The exchange compares and records in one step, so a move is told once. A tail going from
    // 96000 to 48000 samples leads to one call, and the next block finds both values equal.
    if (tail != reportedTail.exchange (tail))
        tailHost->changed (&host);
}

uint32_t ClapPluginInstance::tailSamples() const
{
    if (processor == nullptr)
        return 0;

    const double seconds = processor->getTailLengthSeconds();

    // Written as a negated comparison so that NaN counts as no tail along with 0 and negative
    // lengths.
    if (! (seconds > 0.0))
        return 0;

    const double samples = seconds * sampleRate;
    // The comparison is made in double, before the cast, so an infinite or very long tail becomes
    // infiniteTail instead of overflowing. Part of a sample is rounded up: 0.00001 s at 44100 Hz
    // is 0.441 samples and gives 1.
    return samples >= (double) clap::infiniteTail ? clap::infiniteTail : (uint32_t) std::ceil (samples);
}

//==============================================================================
bool ClapPluginInstance::isOnMainThread() const noexcept
{
    if (auto* check = hostExtensions.threadCheck)
        return check->isMainThread (&host);

    // Without the host's own check, JUCE's message thread decides, which is the thread that called
    // init.
    return juce::MessageManager::existsAndIsCurrentThread();
}

bool ClapPluginInstance::isOnAudioThread() const noexcept
{
    if (auto* check = hostExtensions.threadCheck)
        return check->isAudioThread (&host);

    // Without the host's check, every thread but the message thread counts as audio. A background
    // thread then takes the cautious way through report and does not call requestFlush itself.
    return ! juce::MessageManager::existsAndIsCurrentThread();
}

bool ClapPluginInstance::changesOtherTexts (int parameterIndex) const noexcept
{
    return linkedTexts != nullptr && linkedTexts->changesOtherParameterTexts (parameterIndex);
}

void ClapPluginInstance::requestMainThreadWork (uint32_t what) noexcept
{
    const auto before = pendingMainThreadWork.fetch_or (what);

    // Bits that were already set have a callback on the way. A second rescanTexts before the first
    // is handled asks for nothing, while a new stateDirty beside it does.
    if ((before & what) != what && host.requestCallback != nullptr)
        host.requestCallback (&host);
}

//==============================================================================
void ClapPluginInstance::report (ClapOutgoingEvents::Kind kind, int index, float normalised)
{
    if (parameterMap == nullptr || restoringThread.load() == juce::Thread::getCurrentThreadId())
        return;

    const auto id = parameterMap->idAt (index);
    // JUCE's array answers null for an index out of range, which the test below catches.
    auto* parameter = processor->getParameters()[index];

    if (id == clap::invalidId || parameter == nullptr)
        return;

    // Gestures carry no value; the 0.0 only fills the field.
    const double value = kind == ClapOutgoingEvents::Kind::value ? ClapParameterMap::toHostValue (*parameter, normalised) : 0.0;
    // A full queue refuses the event, but the processor's parameter keeps its new value.
    const bool queued = outgoing.push ({ kind, id, value });
    jassertquiet (queued);

    // Concerns changes from the plug-in's own side. The host's changes are set without notifying
    // and do not pass through here, so applyParameterValue makes the same request itself.
    if (kind == ClapOutgoingEvents::Kind::value && changesOtherTexts (index))
        requestMainThreadWork (rescanTexts);

    // The host is asked for a flush, which brings the events over; from the audio
    // thread that may not be asked, and while processing the next block carries them.
    if (! isOnAudioThread())
    {
        if (auto* params = hostExtensions.params; params != nullptr && params->requestFlush != nullptr)
            params->requestFlush (&host);
    }
    else if (! processing.load())
    {
        // With no block coming and no direct request allowed, the main thread is left to ask for
        // the flush.
        requestMainThreadWork (flushRequest);
    }
}

void ClapPluginInstance::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    // The value arrives normalised, and report converts it to the host's units.
    report (ClapOutgoingEvents::Kind::value, index, newValue);
}

void ClapPluginInstance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    report (ClapOutgoingEvents::Kind::gestureBegin, index, 0.0f);
}

void ClapPluginInstance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    report (ClapOutgoingEvents::Kind::gestureEnd, index, 0.0f);
}

void ClapPluginInstance::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // This can be called on any thread, so the changes are only gathered as bits here; the calls
    // on the host follow in runMainThreadWork.
    uint32_t work = 0;

    if (details.parameterInfoChanged)       work |= rescanInfo;
    if (details.latencyChanged)             work |= latencyChanged;
    if (details.nonParameterStateChanged)   work |= stateDirty;

    // A notice that carries none of these three, such as a change of program alone, asks nothing
    // of the host.
    if (work != 0)
        requestMainThreadWork (work);
}
