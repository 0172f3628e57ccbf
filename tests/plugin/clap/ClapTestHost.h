#pragma once

// A small CLAP host for the tests, written on the plug-in's own declarations of
// the interface: it loads a module, creates and drives one plug-in, runs the
// audio calls on an audio thread of its own and records what the plug-in asks
// of the host.

#include "ClapExtensions.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace clap_test
{

/** The window system a host on this platform embeds editors with. */
#if defined (_WIN32)
constexpr const char* nativeGuiApi = "win32";
constexpr const char* foreignGuiApi = "x11";
#else
constexpr const char* nativeGuiApi = "x11";
constexpr const char* foreignGuiApi = "win32";
#endif


/** A CLAP module opened with the dynamic loader, its entry initialised. */
class Module
{
public:
    explicit Module (const std::string& path);
    ~Module();

    bool isLoaded() const noexcept                        { return entry != nullptr && factory != nullptr; }
    const clap::PluginEntry* getEntry() const noexcept    { return entry; }
    const clap::PluginFactory* getFactory() const noexcept { return factory; }
    const std::string& getError() const noexcept          { return error; }

private:
    void* handle = nullptr;
    const clap::PluginEntry* entry = nullptr;
    const clap::PluginFactory* factory = nullptr;
    bool initialised = false;
    std::string error;
};

//==============================================================================
/** Input events for one call, kept in time order. */
class EventList
{
public:
    void addParamValue (uint32_t time, clap::Id id, double value);
    void addTransport (uint32_t time, const clap::EventTransport& transport);
    void addRaw (const void* event, size_t size);
    void clear()                                          { events.clear(); }

    const clap::InputEvents* get() const noexcept         { return &list; }
    size_t size() const noexcept                          { return events.size(); }

private:
    static uint32_t QUENDAL_CLAP_ABI sizeOf (const clap::InputEvents*);
    static const clap::EventHeader* QUENDAL_CLAP_ABI eventAt (const clap::InputEvents*, uint32_t);

    std::vector<std::vector<uint64_t>> events;    // 8-byte aligned storage per event
    clap::InputEvents list { this, sizeOf, eventAt };
};

/** The events a plug-in hands back, as plain records. */
class EventSink
{
public:
    struct Record
    {
        uint16_t type;
        clap::Id paramId;
        double value;
    };

    const clap::OutputEvents* get() const noexcept        { return &list; }
    std::vector<Record> records;
    size_t capacity = 1u << 20;                           // refuses beyond this many

private:
    static bool QUENDAL_CLAP_ABI push (const clap::OutputEvents*, const clap::EventHeader*);
    clap::OutputEvents list { this, push };
};

/** A transport record at a tempo, playing from the start of the timeline. */
clap::EventTransport makeTransport (double bpm, bool playing = true, int numerator = 4, int denominator = 4);

//==============================================================================
/** A host for one plug-in instance. */
class Host
{
public:
    Host();
    ~Host();

    const clap::Host* getClapHost() const noexcept        { return &host; }

    /** Creates and initialises the plug-in from a factory. */
    bool create (const clap::PluginFactory& factory, const char* pluginId);

    /** Takes a plug-in created elsewhere and initialises it. */
    bool adopt (const clap::Plugin* plugin);

    /** Destroys the plug-in, deactivating it first when needed. */
    void destroy();

    const clap::Plugin* getPlugin() const noexcept        { return plugin; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return plugin != nullptr ? static_cast<const Extension*> (plugin->getExtension (plugin, id)) : nullptr;
    }

    //==============================================================================
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();
    bool isActive() const noexcept                        { return active; }

    /** One process call on the audio thread; channel vectors are the port's channels. */
    int32_t process (const std::vector<std::vector<float>>& inputs,
                     std::vector<std::vector<float>>& outputs,
                     const EventList* in = nullptr,
                     EventSink* out = nullptr,
                     const clap::EventTransport* transport = nullptr);

    /** Runs any call on the audio thread and waits for it. */
    void onAudioThread (const std::function<void()>& call);

    /** Serves the main thread's side once: ready file descriptors, due timers and a requested callback. */
    void pumpMainThread();

    /** Pumps for a while, for work that comes back through JUCE's messages. */
    void pumpFor (int milliseconds);

    /** Pumps until the condition holds or the limit has passed; whether it held. What a
        window shows arrives through the X server and JUCE's messages, so a busy machine
        makes it late, never wrong. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 20000);

    //==============================================================================
    std::vector<uint8_t> saveState (size_t writeChunk = 1000);
    bool loadState (const std::vector<uint8_t>& bytes, size_t readChunk = 7);

    //==============================================================================
    // What the host offers; set before create.
    bool offersPosixFdSupport = true;
    bool offersTimerSupport = true;

    /** False for a host that never answers request_callback with on_main_thread. */
    bool callsOnMainThread = true;

    //==============================================================================
    // What the plug-in asked of the host.
    std::vector<uint32_t> paramRescans;
    int flushRequests = 0;
    std::atomic<int> callbackRequests { 0 };
    std::atomic<int> restartRequests { 0 };
    std::atomic<int> processRequests { 0 };
    int markDirtyCalls = 0;
    int latencyChanges = 0;
    std::atomic<int> tailChanges { 0 };

    /** The host functions the plug-in called on a thread their contract forbids
        (a main-thread function elsewhere, an audio-thread one elsewhere, a flush
        request from the audio thread), one name per call. */
    std::vector<std::string> wrongThreadCalls() const;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    bool acceptResize = true;
    std::set<int> descriptors;
    std::vector<std::pair<clap::Id, uint32_t>> timers;   // id, period

private:
    struct AudioThread;

    /** The threads a host function's contract allows it on. */
    enum class Allowed { mainThread, audioThread, notAudioThread };

    static void checkThread (const clap::Host* h, Allowed allowed, const char* function);

    static Host& from (const clap::Host* h)               { return *static_cast<Host*> (h->hostData); }
    static const void* QUENDAL_CLAP_ABI getExtension (const clap::Host*, const char* id);

    clap::Host host {};
    const clap::Plugin* plugin = nullptr;
    bool active = false;
    std::atomic<bool> callbackPending { false };
    clap::Id nextTimerId = 1;
    std::thread::id mainThread;
    std::unique_ptr<AudioThread> audioThread;

    mutable std::mutex misplacedLock;
    std::vector<std::string> misplaced;
};

} // namespace clap_test
