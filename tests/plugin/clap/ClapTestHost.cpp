/*
 * Loads a CLAP plug-in binary and drives a plug-in the way a host would, recording what the
 * plug-in asks of its host so that tests can inspect it. The module hands out a factory, the host
 * creates or adopts one plug-in from it, and start, stop and process calls are carried to a
 * dedicated audio thread while the caller waits. Timers, descriptors and requested callbacks are
 * served when a test pumps the main thread. A plug-in must be destroyed before its module is,
 * because unloading removes the code that the plug-in's function pointers lead to.
 */
#include "ClapTestHost.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#if defined (_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <poll.h>
#endif

namespace clap_test
{

//==============================================================================
Module::Module (const std::string& path)
{
   #if defined (_WIN32)
    handle = (void*) ::LoadLibraryA (path.c_str());

    if (handle == nullptr)
    {
        error = "LoadLibrary failed with error " + std::to_string ((unsigned long) ::GetLastError());
        return;
    }

    entry = reinterpret_cast<const clap::PluginEntry*> (::GetProcAddress ((HMODULE) handle, clap::entrySymbol));
   #else
    // RTLD_NOW resolves every function symbol here, so a binary with an unresolved one fails at
    // load and not in the middle of a test. RTLD_LOCAL keeps its symbols from satisfying those of
    // modules loaded later.
    handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        const char* why = ::dlerror();
        // dlerror may return null, and building a std::string from a null pointer is undefined.
        error = why != nullptr ? why : "dlopen failed";
        return;
    }

    entry = static_cast<const clap::PluginEntry*> (::dlsym (handle, clap::entrySymbol));
   #endif

    if (entry == nullptr)
    {
        error = "no clap_entry";
        return;
    }

    // The order matters: the version is checked before any function pointer of the entry is used,
    // and init is tested for null before it is called.
    if (! clap::isCompatible (entry->clapVersion) || entry->init == nullptr || ! entry->init (path.c_str()))
    {
        error = "entry refused to initialise";
        // Clearing entry marks it as unusable. The handle stays set, so the destructor still
        // unloads the library.
        entry = nullptr;
        return;
    }

    // Set before the factory is requested, so a module without a factory still gets the deinit
    // that pairs with its successful init.
    initialised = true;
    factory = static_cast<const clap::PluginFactory*> (entry->getFactory (clap::pluginFactoryId));

    if (factory == nullptr)
        error = "no plug-in factory";
}

Module::~Module()
{
    // deinit is code inside the library, so it has to run before the library is unloaded.
    if (initialised && entry != nullptr)
        entry->deinit();

    if (handle != nullptr)
    {
       #if defined (_WIN32)
        ::FreeLibrary ((HMODULE) handle);
       #else
        ::dlclose (handle);
       #endif
    }
}

//==============================================================================
void EventList::addRaw (const void* event, size_t size)
{
    // Storage is in 64-bit words so that the bytes are aligned for the event structs read back
    // from them. The size rounds up: 20 bytes give (20 + 7) / 8 = 3 words.
    std::vector<uint64_t> storage ((size + sizeof (uint64_t) - 1) / sizeof (uint64_t));
    std::memcpy (storage.data(), event, size);

    const auto time = static_cast<const clap::EventHeader*> (event)->time;
    // Keeps the list sorted by time whatever the order of the add calls. upper_bound puts a new
    // event after those with an equal time: with events at 0 and 64, another one at 0 lands
    // between them.
    const auto at = std::upper_bound (events.begin(), events.end(), time, [] (uint32_t t, const std::vector<uint64_t>& e)
    {
        return t < reinterpret_cast<const clap::EventHeader*> (e.data())->time;
    });

    events.insert (at, std::move (storage));
}

void EventList::addParamValue (uint32_t time, clap::Id id, double value)
{
    clap::EventParamValue e {};
    e.header = { (uint32_t) sizeof (e), time, clap::coreEventSpace, clap::eventType::paramValue, 0 };
    e.paramId = id;
    // In CLAP, -1 is the wildcard for note, port, channel and key, so the value applies to the
    // whole parameter and not to a single voice.
    e.noteId = -1;
    e.portIndex = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    addRaw (&e, sizeof (e));
}

void EventList::addTransport (uint32_t time, const clap::EventTransport& transport)
{
    auto e = transport;
    // The header is rebuilt, so the time argument replaces any time the passed transport carried.
    e.header = { (uint32_t) sizeof (e), time, clap::coreEventSpace, clap::eventType::transport, 0 };
    addRaw (&e, sizeof (e));
}

uint32_t QUENDAL_CLAP_ABI EventList::sizeOf (const clap::InputEvents* list)
{
    return (uint32_t) static_cast<const EventList*> (list->context)->events.size();
}

const clap::EventHeader* QUENDAL_CLAP_ABI EventList::eventAt (const clap::InputEvents* list, uint32_t index)
{
    const auto& events = static_cast<const EventList*> (list->context)->events;
    // An index past the end gives null. The pointer leads into the list's own storage, so it is
    // good only while the list lives and keeps that event.
    return index < events.size() ? reinterpret_cast<const clap::EventHeader*> (events[index].data()) : nullptr;
}

// Stores a short record of each event and not the event itself, as the pointer need not stay valid
// after the call. A full sink answers false, which lets a test see how a plug-in copes with a
// refused push.
bool QUENDAL_CLAP_ABI EventSink::push (const clap::OutputEvents* list, const clap::EventHeader* event)
{
    auto& sink = *static_cast<EventSink*> (list->context);

    if (event == nullptr || sink.records.size() >= sink.capacity)
        return false;

    // Events that are neither values nor gestures keep this invalid id and 0.0, so just their type
    // is informative. Gestures fill in the id and leave the value at 0.0.
    Record r { event->type, clap::invalidId, 0.0 };

    // The size declared in the header is checked before the cast, so an event that claims the type
    // but is too short is recorded without reading past its end.
    if (event->type == clap::eventType::paramValue && event->size >= sizeof (clap::EventParamValue))
    {
        const auto& v = *reinterpret_cast<const clap::EventParamValue*> (event);
        r.paramId = v.paramId;
        r.value = v.value;
    }
    else if ((event->type == clap::eventType::paramGestureBegin || event->type == clap::eventType::paramGestureEnd)
             && event->size >= sizeof (clap::EventParamGesture))
    {
        r.paramId = reinterpret_cast<const clap::EventParamGesture*> (event)->paramId;
    }

    sink.records.push_back (r);
    return true;
}

clap::EventTransport makeTransport (double bpm, bool playing, int numerator, int denominator)
{
    // Zero-initialised, so the beat and second positions flagged as present below both read as 0,
    // the start of the timeline.
    clap::EventTransport t {};
    t.header = { (uint32_t) sizeof (t), 0, clap::coreEventSpace, clap::eventType::transport, 0 };
    t.flags = clap::transportFlag::hasTempo | clap::transportFlag::hasBeatsTimeline
            | clap::transportFlag::hasSecondsTimeline | clap::transportFlag::hasTimeSignature
            | (playing ? clap::transportFlag::isPlaying : 0u);
    t.tempo = bpm;
    t.timeSigNumerator = (uint16_t) numerator;
    t.timeSigDenominator = (uint16_t) denominator;
    return t;
}

//==============================================================================
/** One long-lived thread that runs the audio calls, one at a time. */
struct Host::AudioThread
{
    AudioThread() : thread ([this] { run(); }) {}

    ~AudioThread()
    {
        {
            // quit changes under the mutex, so the thread can't test it, miss the notification and
            // then sleep for good.
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }

        wake.notify_all();
        thread.join();
    }

    // Blocks until the job has run, which is why keeping a bare pointer to the caller's function
    // is enough. There is one pending slot, so calls must come one at a time, and a job must not
    // use call itself: the mutex is held while it runs.
    void call (const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = &job;
        wake.notify_all();
        done.wait (lock, [this] { return pending == nullptr; });
    }

    std::thread::id id() const  { return thread.get_id(); }

private:
    // Holds the mutex except while waiting. The job therefore runs locked, and the caller, asleep
    // in done.wait, resumes after pending is cleared and the lock is free again.
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return quit || pending != nullptr; });

            if (quit)
                return;

            (*pending)();
            pending = nullptr;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    const std::function<void()>* pending = nullptr;
    bool quit = false;
    // Declared last because members are initialised in this order: the thread starts run at once,
    // and run uses every member above.
    std::thread thread;
};

//==============================================================================
Host::Host()
    : mainThread (std::this_thread::get_id()),
      audioThread (std::make_unique<AudioThread>())
{
    host.clapVersion = clap::interfaceVersion;
    // The callbacks are plain function pointers without captures and get back to this object from
    // the host struct they are passed.
    host.hostData = this;
    host.name = "Quendal test host";
    host.vendor = "Kelvaro";
    host.url = "";
    host.version = "1.0.0";
    host.getExtension = getExtension;
    host.requestRestart = [] (const clap::Host* h) { ++from (h).restartRequests; };
    host.requestProcess = [] (const clap::Host* h) { ++from (h).processRequests; };
    host.requestCallback = [] (const clap::Host* h)
    {
        ++from (h).callbackRequests;
        // The counter is for tests to read. The flag is what pumpMainThread consumes, so several
        // requests before one pump lead to a single onMainThread call.
        from (h).callbackPending = true;
    };
}

Host::~Host()
{
    // Runs while the members still exist: stopping an active plug-in needs the audio thread.
    destroy();
}

// Notes a call from the wrong thread by name and lets it go on, so a test can collect every
// violation and look at them at the end. notAudioThread accepts any thread but the audio one, not
// just the main thread.
void Host::checkThread (const clap::Host* h, Allowed allowed, const char* function)
{
    auto& self = from (h);
    const auto here = std::this_thread::get_id();
    const bool onAudio = here == self.audioThread->id();
    const bool fine = allowed == Allowed::mainThread    ? here == self.mainThread
                    : allowed == Allowed::audioThread   ? onAudio
                                                        : ! onAudio;
    if (! fine)
    {
        // Wrong calls can come from several threads at once, hence a lock around the list.
        const std::lock_guard<std::mutex> lock (self.misplacedLock);
        self.misplaced.emplace_back (function);
    }
}

std::vector<std::string> Host::wrongThreadCalls() const
{
    const std::lock_guard<std::mutex> lock (misplacedLock);
    return misplaced;
}

// The tables are static and shared by all hosts, so their functions hold no state and find the
// right host through the pointer they receive. An id that isn't listed yields null, the CLAP way
// to say an extension is unsupported.
const void* QUENDAL_CLAP_ABI Host::getExtension (const clap::Host* caller, const char* id)
{
    // Each function checks the thread its contract names before it records the call.
    static const clap::HostThreadCheck threadCheck {
        [] (const clap::Host* h) { return std::this_thread::get_id() == from (h).mainThread; },
        [] (const clap::Host* h) { return std::this_thread::get_id() == from (h).audioThread->id(); }
    };

    static const clap::HostParams params {
        [] (const clap::Host* h, uint32_t flags)
        {
            checkThread (h, Allowed::mainThread, "params.rescan");
            from (h).paramRescans.push_back (flags);
        },
        [] (const clap::Host* h, clap::Id, uint32_t) { checkThread (h, Allowed::mainThread, "params.clear"); },
        [] (const clap::Host* h)
        {
            checkThread (h, Allowed::notAudioThread, "params.request_flush");
            ++from (h).flushRequests;
        }
    };

    static const clap::HostState state { [] (const clap::Host* h)
    {
        checkThread (h, Allowed::mainThread, "state.mark_dirty");
        ++from (h).markDirtyCalls;
    } };

    static const clap::HostLatency latency { [] (const clap::Host* h)
    {
        checkThread (h, Allowed::mainThread, "latency.changed");
        ++from (h).latencyChanges;
    } };

    static const clap::HostTail tail { [] (const clap::Host* h)
    {
        checkThread (h, Allowed::audioThread, "tail.changed");
        ++from (h).tailChanges;
    } };

    static const clap::HostAudioPorts audioPorts {
        [] (const clap::Host* h, uint32_t)
        {
            checkThread (h, Allowed::mainThread, "audio_ports.is_rescan_flag_supported");
            return true;
        },
        [] (const clap::Host* h, uint32_t) { checkThread (h, Allowed::mainThread, "audio_ports.rescan"); }
    };

    static const clap::HostGui gui {
        [] (const clap::Host*) {},
        [] (const clap::Host* h, uint32_t w, uint32_t hgt)
        {
            from (h).resizeRequests.emplace_back (w, hgt);
            // The request is logged either way, and acceptResize lets a test play a host that
            // agrees or one that refuses.
            return from (h).acceptResize;
        },
        [] (const clap::Host*) { return false; },
        [] (const clap::Host*) { return false; },
        [] (const clap::Host*, bool) {}
    };

    static const clap::HostPosixFdSupport fds {
        [] (const clap::Host* h, int fd, uint32_t)
        {
            checkThread (h, Allowed::mainThread, "posix_fd_support.register_fd");
            // Registering a descriptor twice returns false, since the set already holds it. The
            // flags are not stored, and modify_fd just reports whether the descriptor is known.
            return from (h).descriptors.insert (fd).second;
        },
        [] (const clap::Host* h, int fd, uint32_t)
        {
            checkThread (h, Allowed::mainThread, "posix_fd_support.modify_fd");
            return from (h).descriptors.count (fd) > 0;
        },
        [] (const clap::Host* h, int fd)
        {
            checkThread (h, Allowed::mainThread, "posix_fd_support.unregister_fd");
            return from (h).descriptors.erase (fd) > 0;
        }
    };

    static const clap::HostTimerSupport timerSupport {
        [] (const clap::Host* h, uint32_t period, clap::Id* id)
        {
            checkThread (h, Allowed::mainThread, "timer_support.register_timer");

            if (id == nullptr)
                return false;

            auto& self = from (h);
            *id = self.nextTimerId++;
            self.timers.emplace_back (*id, period);
            return true;
        },
        [] (const clap::Host* h, clap::Id id)
        {
            checkThread (h, Allowed::mainThread, "timer_support.unregister_timer");
            auto& t = from (h).timers;
            const auto before = t.size();
            t.erase (std::remove_if (t.begin(), t.end(), [id] (auto& e) { return e.first == id; }), t.end());
            // An unknown id removes nothing, so the size is unchanged and the answer is false.
            return t.size() != before;
        }
    };

    if (id == nullptr)
        return nullptr;

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (clap::extension::threadCheck))     return &threadCheck;
    if (is (clap::extension::params))          return &params;
    if (is (clap::extension::state))           return &state;
    if (is (clap::extension::latency))         return &latency;
    if (is (clap::extension::tail))            return &tail;
    if (is (clap::extension::audioPorts))      return &audioPorts;
    if (is (clap::extension::gui))             return &gui;
    // These two extensions can be switched off per host, to see how a plug-in manages without
    // them.
    if (is (clap::extension::posixFdSupport))  return from (caller).offersPosixFdSupport ? &fds : nullptr;
    if (is (clap::extension::timerSupport))    return from (caller).offersTimerSupport ? &timerSupport : nullptr;
    return nullptr;
}

bool Host::create (const clap::PluginFactory& factory, const char* pluginId)
{
    return adopt (factory.createPlugin (&factory, &host, pluginId));
}

// Takes ownership of the plug-in, and a null pointer or a failed init leaves the host empty. The
// previous plug-in goes first, so clearing its timers and descriptors can't wipe those the new one
// registers during init.
bool Host::adopt (const clap::Plugin* newPlugin)
{
    destroy();
    plugin = newPlugin;

    if (plugin == nullptr)
        return false;

    if (! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
        return false;
    }

    return true;
}

void Host::destroy()
{
    if (plugin == nullptr)
        return;

    // Stops and deactivates first, as CLAP forbids destroying an active plug-in. Does nothing when
    // the plug-in is inactive.
    deactivate();
    plugin->destroy (plugin);
    plugin = nullptr;
    // Leftover registrations are dropped so that the next plug-in isn't called for descriptors or
    // timers it didn't register.
    descriptors.clear();
    timers.clear();
}

//==============================================================================
bool Host::activate (double sampleRate, uint32_t maxFrames)
{
    if (plugin == nullptr || active)
        return false;

    active = plugin->activate (plugin, sampleRate, 1, maxFrames);

    if (active)
    {
        bool started = false;
        onAudioThread ([&] { started = plugin->startProcessing (plugin); });
        active = started;
    }

    return active;
}

void Host::deactivate()
{
    if (plugin == nullptr || ! active)
        return;

    // Mirrors activate in reverse: processing ends on the audio thread before deactivate runs on
    // the calling one.
    onAudioThread ([this] { plugin->stopProcessing (plugin); });
    plugin->deactivate (plugin);
    active = false;
}

void Host::onAudioThread (const std::function<void()>& call)
{
    audioThread->call (call);
}

// Runs one block and returns the plug-in's status. It needs a plug-in that is present and
// activated. Each channel must hold at least as many samples as the first output channel, or the
// first input channel if there are no outputs.
int32_t Host::process (const std::vector<std::vector<float>>& inputs,
                       std::vector<std::vector<float>>& outputs,
                       const EventList* in,
                       EventSink* out,
                       const clap::EventTransport* transport)
{
    // Two output channels of 512 samples give 512 frames. With neither outputs nor inputs the
    // block has 0 frames.
    const auto frames = (uint32_t) (outputs.empty() ? (inputs.empty() ? 0 : inputs[0].size()) : outputs[0].size());

    std::vector<float*> inPointers, outPointers;

    for (auto& channel : inputs)
        inPointers.push_back (const_cast<float*> (channel.data()));

    for (auto& channel : outputs)
        outPointers.push_back (channel.data());

    clap::AudioBuffer inBuffer { inPointers.data(), nullptr, (uint32_t) inPointers.size(), 0, 0 };
    clap::AudioBuffer outBuffer { outPointers.data(), nullptr, (uint32_t) outPointers.size(), 0, 0 };

    // Stand in for lists the caller left out, so the plug-in gets valid lists either way. They
    // outlive the block because onAudioThread waits for it to finish.
    EventList noEvents;
    EventSink discard;

    clap::Process block {};
    // In CLAP, -1 means that no steady sample clock is available.
    block.steadyTime = -1;
    block.framesCount = frames;
    block.transport = transport;
    block.audioInputs = &inBuffer;
    block.audioOutputs = &outBuffer;
    block.audioInputsCount = inputs.empty() ? 0 : 1;
    block.audioOutputsCount = outputs.empty() ? 0 : 1;
    block.inEvents = in != nullptr ? in->get() : noEvents.get();
    block.outEvents = out != nullptr ? out->get() : discard.get();

    int32_t status = clap::processStatus::error;
    onAudioThread ([&] { status = plugin->process (plugin, &block); });
    return status;
}

//==============================================================================
void Host::pumpMainThread()
{
    if (plugin == nullptr)
        return;

   #if ! defined (_WIN32)
    if (! descriptors.empty())
    {
        if (auto* fdSupport = extension<clap::PluginPosixFdSupport> (clap::extension::posixFdSupport))
        {
            std::vector<pollfd> polled;

            for (auto fd : descriptors)
                polled.push_back ({ fd, POLLIN, 0 });

            // The timeout of 0 makes poll return at once. The set is checked again for each entry,
            // because an earlier onFd may have unregistered a later descriptor.
            if (::poll (polled.data(), (nfds_t) polled.size(), 0) > 0)
                for (auto& p : polled)
                    if (p.revents != 0 && descriptors.count (p.fd) > 0)
                        fdSupport->onFd (plugin, p.fd, clap::posixFdFlag::read);
        }
    }
   #endif

    if (! timers.empty())
        if (auto* timerSupport = extension<clap::PluginTimerSupport> (clap::extension::timerSupport))
            for (auto [id, period] : std::vector<std::pair<clap::Id, uint32_t>> (timers))
                timerSupport->onTimer (plugin, id);

    // The flag is cleared before the call, so a request made inside onMainThread survives until
    // the next pump. With callsOnMainThread off, the flag isn't touched and the request stays
    // pending.
    if (callsOnMainThread && callbackPending.exchange (false))
        plugin->onMainThread (plugin);
}

void Host::pumpFor (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    while (std::chrono::steady_clock::now() < end)
    {
        pumpMainThread();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // Pumps once more after the deadline, so even a duration of 0 does one round.
    pumpMainThread();
}

// Pumps before it tests the condition and tests before it looks at the clock, so a timeout of 0
// still gets one pump and one test.
bool Host::pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);

    for (;;)
    {
        pumpMainThread();

        if (condition())
            return true;

        if (std::chrono::steady_clock::now() >= end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

//==============================================================================
std::vector<uint8_t> Host::saveState (size_t writeChunk)
{
    struct Sink
    {
        std::vector<uint8_t> bytes;
        // At least 1, because a chunk of 0 would accept nothing and a plug-in that loops until all
        // is written would make no progress.
        size_t chunk;
    } sink { {}, std::max<size_t> (1, writeChunk) };

    clap::OutputStream stream { &sink, [] (const clap::OutputStream* s, const void* data, uint64_t size) -> int64_t
    {
        auto& target = *static_cast<Sink*> (s->context);
        const auto n = (size_t) std::min<uint64_t> (size, target.chunk);
        auto* bytes = static_cast<const uint8_t*> (data);
        target.bytes.insert (target.bytes.end(), bytes, bytes + n);
        return (int64_t) n;
    } };

    auto* state = extension<clap::PluginState> (clap::extension::state);

    if (state == nullptr || ! state->save (plugin, &stream))
        return {};

    return sink.bytes;
}

// The counterpart of saveState, with short reads: for 10 bytes, a chunk of 4 and requests for 8,
// the reads return 4, 4, 2 and then 0, which marks the end of the stream.
bool Host::loadState (const std::vector<uint8_t>& bytes, size_t readChunk)
{
    struct Source
    {
        const std::vector<uint8_t>& bytes;
        size_t position;
        size_t chunk;
    } source { bytes, 0, std::max<size_t> (1, readChunk) };

    clap::InputStream stream { &source, [] (const clap::InputStream* s, void* data, uint64_t size) -> int64_t
    {
        auto& from = *static_cast<Source*> (s->context);
        // Capping at the remaining bytes keeps position from passing the size, so the unsigned
        // subtraction can't wrap.
        const auto n = (size_t) std::min<uint64_t> ({ size, (uint64_t) from.chunk, (uint64_t) (from.bytes.size() - from.position) });
        if (n > 0)   // an empty state has no bytes to point at
            std::memcpy (data, from.bytes.data() + from.position, n);
        from.position += n;
        return (int64_t) n;
    } };

    auto* state = extension<clap::PluginState> (clap::extension::state);
    return state != nullptr && state->load (plugin, &stream);
}

} // namespace clap_test
