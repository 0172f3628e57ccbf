#pragma once

// The core of the CLAP 1.x binary interface, declared for this plug-in: entry,
// plug-in factory, descriptor, plug-in, host, events, audio buffers, process and
// streams. Every struct here is laid out exactly as the C interface lays it out;
// the names are ours, the string identifiers and numbers are the interface's.

#include <cstdint>
#include <cstddef>

#if defined (_WIN32)
 #define QUENDAL_CLAP_ABI __cdecl
 #define QUENDAL_CLAP_EXPORT __declspec (dllexport)
#else
 #define QUENDAL_CLAP_ABI
 #define QUENDAL_CLAP_EXPORT __attribute__ ((visibility ("default")))
#endif

namespace clap
{

//==============================================================================
struct Version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

/** The interface version this plug-in is written against. */
constexpr Version interfaceVersion { 1, 1, 8 };

/** Any 1.x peer speaks the same binary interface. */
constexpr bool isCompatible (const Version& v) noexcept  { return v.major >= 1; }

using Id = uint32_t;
constexpr Id invalidId = 0xffffffffu;

constexpr size_t nameSize = 256;
constexpr size_t pathSize = 1024;

struct Host;
struct Plugin;

//==============================================================================
struct PluginDescriptor
{
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features;   // ends with a null pointer
};

namespace feature
{
    constexpr const char* audioEffect = "audio-effect";
    constexpr const char* delay = "delay";
    constexpr const char* stereo = "stereo";
    constexpr const char* mono = "mono";
}

//==============================================================================
struct EventHeader
{
    uint32_t size;      // of the whole event, header included
    uint32_t time;      // sample offset within the block
    uint16_t spaceId;
    uint16_t type;
    uint32_t flags;
};

constexpr uint16_t coreEventSpace = 0;

namespace eventFlag
{
    constexpr uint32_t isLive = 1u << 0;
    constexpr uint32_t dontRecord = 1u << 1;
}

namespace eventType
{
    constexpr uint16_t noteOn = 0;
    constexpr uint16_t noteOff = 1;
    constexpr uint16_t noteChoke = 2;
    constexpr uint16_t noteEnd = 3;
    constexpr uint16_t noteExpression = 4;
    constexpr uint16_t paramValue = 5;
    constexpr uint16_t paramMod = 6;
    constexpr uint16_t paramGestureBegin = 7;
    constexpr uint16_t paramGestureEnd = 8;
    constexpr uint16_t transport = 9;
    constexpr uint16_t midi = 10;
    constexpr uint16_t midiSysex = 11;
    constexpr uint16_t midi2 = 12;
}

struct EventParamValue
{
    EventHeader header;
    Id paramId;
    void* cookie;
    int32_t noteId;     // -1 for "any"
    int16_t portIndex;
    int16_t channel;
    int16_t key;
    double value;
};

struct EventParamMod
{
    EventHeader header;
    Id paramId;
    void* cookie;
    int32_t noteId;
    int16_t portIndex;
    int16_t channel;
    int16_t key;
    double amount;
};

struct EventParamGesture
{
    EventHeader header;
    Id paramId;
};

/** Beat and second positions are fixed point with 31 fractional bits. */
using BeatTime = int64_t;
using SecTime = int64_t;
constexpr double beatTimeFactor = (double) (1ll << 31);
constexpr double secTimeFactor = (double) (1ll << 31);

namespace transportFlag
{
    constexpr uint32_t hasTempo = 1u << 0;
    constexpr uint32_t hasBeatsTimeline = 1u << 1;
    constexpr uint32_t hasSecondsTimeline = 1u << 2;
    constexpr uint32_t hasTimeSignature = 1u << 3;
    constexpr uint32_t isPlaying = 1u << 4;
    constexpr uint32_t isRecording = 1u << 5;
    constexpr uint32_t isLoopActive = 1u << 6;
    constexpr uint32_t isWithinPreRoll = 1u << 7;
}

struct EventTransport
{
    EventHeader header;
    uint32_t flags;
    BeatTime songPosBeats;
    SecTime songPosSeconds;
    double tempo;       // beats per minute
    double tempoInc;    // tempo change per sample
    BeatTime loopStartBeats;
    BeatTime loopEndBeats;
    SecTime loopStartSeconds;
    SecTime loopEndSeconds;
    BeatTime barStart;
    int32_t barNumber;
    uint16_t timeSigNumerator;
    uint16_t timeSigDenominator;
};

struct InputEvents
{
    void* context;
    uint32_t (QUENDAL_CLAP_ABI* size) (const InputEvents* list);
    const EventHeader* (QUENDAL_CLAP_ABI* get) (const InputEvents* list, uint32_t index);
};

struct OutputEvents
{
    void* context;
    bool (QUENDAL_CLAP_ABI* tryPush) (const OutputEvents* list, const EventHeader* event);
};

//==============================================================================
struct AudioBuffer
{
    float** data32;
    double** data64;
    uint32_t channelCount;
    uint32_t latency;
    uint64_t constantMask;
};

namespace processStatus
{
    constexpr int32_t error = 0;
    constexpr int32_t continueProcessing = 1;
    constexpr int32_t continueIfNotQuiet = 2;
    constexpr int32_t tail = 3;
    constexpr int32_t sleep = 4;
}

struct Process
{
    int64_t steadyTime;     // -1 when the host has none
    uint32_t framesCount;
    const EventTransport* transport;    // null when the host runs free
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    uint32_t audioInputsCount;
    uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

//==============================================================================
struct Host
{
    Version clapVersion;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (QUENDAL_CLAP_ABI* getExtension) (const Host* host, const char* extensionId);
    void (QUENDAL_CLAP_ABI* requestRestart) (const Host* host);
    void (QUENDAL_CLAP_ABI* requestProcess) (const Host* host);
    void (QUENDAL_CLAP_ABI* requestCallback) (const Host* host);
};

struct Plugin
{
    const PluginDescriptor* descriptor;
    void* pluginData;
    bool (QUENDAL_CLAP_ABI* init) (const Plugin* plugin);
    void (QUENDAL_CLAP_ABI* destroy) (const Plugin* plugin);
    bool (QUENDAL_CLAP_ABI* activate) (const Plugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void (QUENDAL_CLAP_ABI* deactivate) (const Plugin* plugin);
    bool (QUENDAL_CLAP_ABI* startProcessing) (const Plugin* plugin);
    void (QUENDAL_CLAP_ABI* stopProcessing) (const Plugin* plugin);
    void (QUENDAL_CLAP_ABI* reset) (const Plugin* plugin);
    int32_t (QUENDAL_CLAP_ABI* process) (const Plugin* plugin, const Process* process);
    const void* (QUENDAL_CLAP_ABI* getExtension) (const Plugin* plugin, const char* id);
    void (QUENDAL_CLAP_ABI* onMainThread) (const Plugin* plugin);
};

//==============================================================================
constexpr const char* pluginFactoryId = "clap.plugin-factory";

struct PluginFactory
{
    uint32_t (QUENDAL_CLAP_ABI* getPluginCount) (const PluginFactory* factory);
    const PluginDescriptor* (QUENDAL_CLAP_ABI* getPluginDescriptor) (const PluginFactory* factory, uint32_t index);
    const Plugin* (QUENDAL_CLAP_ABI* createPlugin) (const PluginFactory* factory, const Host* host, const char* pluginId);
};

/** The one symbol a CLAP module exports, under the name "clap_entry". */
struct PluginEntry
{
    Version clapVersion;
    bool (QUENDAL_CLAP_ABI* init) (const char* pluginPath);
    void (QUENDAL_CLAP_ABI* deinit)();
    const void* (QUENDAL_CLAP_ABI* getFactory) (const char* factoryId);
};

constexpr const char* entrySymbol = "clap_entry";

//==============================================================================
struct InputStream
{
    void* context;
    /** Bytes read, 0 at the end, -1 on error. */
    int64_t (QUENDAL_CLAP_ABI* read) (const InputStream* stream, void* buffer, uint64_t size);
};

struct OutputStream
{
    void* context;
    /** Bytes written, -1 on error. */
    int64_t (QUENDAL_CLAP_ABI* write) (const OutputStream* stream, const void* buffer, uint64_t size);
};

//==============================================================================
// The layouts above are fixed by the interface; these checks hold them to it on
// the 64-bit targets the plug-in is built for.
#if INTPTR_MAX == INT64_MAX
static_assert (sizeof (PluginDescriptor) == 88);
static_assert (sizeof (EventHeader) == 16);
static_assert (sizeof (EventParamValue) == 56 && offsetof (EventParamValue, cookie) == 24 && offsetof (EventParamValue, value) == 48);
static_assert (sizeof (EventParamGesture) == 20);
static_assert (sizeof (EventTransport) == 104 && offsetof (EventTransport, tempo) == 40 && offsetof (EventTransport, barNumber) == 96);
static_assert (sizeof (AudioBuffer) == 32);
static_assert (sizeof (Process) == 64 && offsetof (Process, inEvents) == 48);
static_assert (sizeof (Host) == 88);
static_assert (sizeof (Plugin) == 96);
static_assert (sizeof (PluginEntry) == 40);
#endif

} // namespace clap
