/*
 * Declares the identifiers, flag bits and function tables through which plug-in and host reach
 * each other's optional features. Tables named Plugin... are filled in here and called by the
 * host; those named Host... come from the host and are called by the plug-in. Each function takes
 * the Plugin or Host it concerns as its first argument. Names may differ from the C ones, but
 * member order, types and calling convention are the binary contract, and the assertions at the
 * end check part of it on 64-bit targets.
 */
#pragma once

// The CLAP 1.x extensions this plug-in offers or asks its host for, laid out
// exactly as the C interface lays them out.

#include "ClapAbi.h"

namespace clap
{

//==============================================================================
namespace extension
{
    // The two sides match extensions by this text, so a changed character makes the extension
    // unknown to the other.
    constexpr const char* audioPorts = "clap.audio-ports";
    constexpr const char* audioPortsConfig = "clap.audio-ports-config";
    constexpr const char* params = "clap.params";
    constexpr const char* state = "clap.state";
    constexpr const char* latency = "clap.latency";
    constexpr const char* tail = "clap.tail";
    constexpr const char* threadCheck = "clap.thread-check";
    constexpr const char* gui = "clap.gui";
    constexpr const char* posixFdSupport = "clap.posix-fd-support";
    constexpr const char* timerSupport = "clap.timer-support";
}

//==============================================================================
namespace portType
{
    constexpr const char* mono = "mono";
    constexpr const char* stereo = "stereo";
}

namespace audioPortFlag
{
    // Bits to be combined: a main port that supports 64-bit samples has 1 | 2 = 3.
    constexpr uint32_t isMain = 1u << 0;
    constexpr uint32_t supports64Bits = 1u << 1;
    constexpr uint32_t prefers64Bits = 1u << 2;
    constexpr uint32_t requiresCommonSampleSize = 1u << 3;
}

// The name is copied into the struct, but portType is only a pointer, so its text must outlive the
// call; the constants above do.
struct AudioPortInfo
{
    Id id;
    char name[nameSize];
    uint32_t flags;
    uint32_t channelCount;
    const char* portType;
    // Names the port in the other direction that may share this one's buffer, or holds the invalid
    // id when there is none.
    Id inPlacePair;
};

struct PluginAudioPorts
{
    // Inputs and outputs are counted and indexed separately, each from 0.
    uint32_t (QUENDAL_CLAP_ABI* count) (const Plugin* plugin, bool isInput);
    bool (QUENDAL_CLAP_ABI* get) (const Plugin* plugin, uint32_t index, bool isInput, AudioPortInfo* info);
};

namespace audioPortsRescan
{
    // Only a change of names may be announced while the plug-in is active; the other changes need
    // it deactivated.
    constexpr uint32_t names = 1u << 0;
    constexpr uint32_t flags = 1u << 1;
    constexpr uint32_t channelCount = 1u << 2;
    constexpr uint32_t portType = 1u << 3;
    constexpr uint32_t inPlacePair = 1u << 4;
    constexpr uint32_t list = 1u << 5;
}

struct HostAudioPorts
{
    bool (QUENDAL_CLAP_ABI* isRescanFlagSupported) (const Host* host, uint32_t flag);
    void (QUENDAL_CLAP_ABI* rescan) (const Host* host, uint32_t flags);
};

//==============================================================================
struct AudioPortsConfig
{
    Id id;
    char name[nameSize];
    uint32_t inputPortCount;
    uint32_t outputPortCount;
    // When false, the channel count and type that follow carry no meaning; hasMainOutput works the
    // same way.
    bool hasMainInput;
    uint32_t mainInputChannelCount;
    const char* mainInputPortType;
    bool hasMainOutput;
    uint32_t mainOutputChannelCount;
    const char* mainOutputPortType;
};

struct PluginAudioPortsConfig
{
    uint32_t (QUENDAL_CLAP_ABI* count) (const Plugin* plugin);
    bool (QUENDAL_CLAP_ABI* get) (const Plugin* plugin, uint32_t index, AudioPortsConfig* config);
    // Takes the configuration's id, not its index, and only while the plug-in is deactivated.
    bool (QUENDAL_CLAP_ABI* select) (const Plugin* plugin, Id configId);
};

struct HostAudioPortsConfig
{
    void (QUENDAL_CLAP_ABI* rescan) (const Host* host);
};

//==============================================================================
namespace paramFlag
{
    // A stepped value still travels as a double, but stands for a whole number.
    constexpr uint32_t isStepped = 1u << 0;
    constexpr uint32_t isPeriodic = 1u << 1;
    constexpr uint32_t isHidden = 1u << 2;
    constexpr uint32_t isReadOnly = 1u << 3;
    constexpr uint32_t isBypass = 1u << 4;
    constexpr uint32_t isAutomatable = 1u << 5;
    constexpr uint32_t isAutomatablePerNoteId = 1u << 6;
    constexpr uint32_t isAutomatablePerKey = 1u << 7;
    constexpr uint32_t isAutomatablePerChannel = 1u << 8;
    constexpr uint32_t isAutomatablePerPort = 1u << 9;
    constexpr uint32_t isModulatable = 1u << 10;
    constexpr uint32_t isModulatablePerNoteId = 1u << 11;
    constexpr uint32_t isModulatablePerKey = 1u << 12;
    constexpr uint32_t isModulatablePerChannel = 1u << 13;
    constexpr uint32_t isModulatablePerPort = 1u << 14;
    constexpr uint32_t requiresProcess = 1u << 15;
}

struct ParamInfo
{
    Id id;
    uint32_t flags;
    // The host may hand this pointer back in parameter events to spare a lookup. It may also send
    // null, so the id must be enough.
    void* cookie;
    char name[nameSize];
    char module[pathSize];
    // Values use the parameter's own range, not necessarily 0 to 1.
    double minValue;
    double maxValue;
    double defaultValue;
};

struct PluginParams
{
    uint32_t (QUENDAL_CLAP_ABI* count) (const Plugin* plugin);
    bool (QUENDAL_CLAP_ABI* getInfo) (const Plugin* plugin, uint32_t index, ParamInfo* info);
    bool (QUENDAL_CLAP_ABI* getValue) (const Plugin* plugin, Id paramId, double* value);
    // The host owns the buffer, and capacity includes the terminating zero.
    bool (QUENDAL_CLAP_ABI* valueToText) (const Plugin* plugin, Id paramId, double value, char* buffer, uint32_t capacity);
    bool (QUENDAL_CLAP_ABI* textToValue) (const Plugin* plugin, Id paramId, const char* text, double* value);
    // Carries parameter events while process is not running; the two never overlap. It comes on
    // the audio thread when active, otherwise on the main thread.
    void (QUENDAL_CLAP_ABI* flush) (const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

namespace paramRescan
{
    constexpr uint32_t values = 1u << 0;
    constexpr uint32_t text = 1u << 1;
    constexpr uint32_t info = 1u << 2;
    // Needs a deactivated plug-in, as parameters may have come or gone.
    constexpr uint32_t all = 1u << 3;
}

namespace paramClear
{
    // Here "all" is bit 0, whereas in paramRescan it is bit 3, so the two sets cannot be mixed.
    constexpr uint32_t all = 1u << 0;
    constexpr uint32_t automations = 1u << 1;
    constexpr uint32_t modulations = 1u << 2;
}

struct HostParams
{
    void (QUENDAL_CLAP_ABI* rescan) (const Host* host, uint32_t flags);
    void (QUENDAL_CLAP_ABI* clear) (const Host* host, Id paramId, uint32_t flags);
    // Not for the audio thread, which exchanges its events in process or flush anyway.
    void (QUENDAL_CLAP_ABI* requestFlush) (const Host* host);
};

//==============================================================================
struct PluginState
{
    // A stream may take or give fewer bytes than asked, so both directions have to loop.
    bool (QUENDAL_CLAP_ABI* save) (const Plugin* plugin, const OutputStream* stream);
    bool (QUENDAL_CLAP_ABI* load) (const Plugin* plugin, const InputStream* stream);
};

struct HostState
{
    void (QUENDAL_CLAP_ABI* markDirty) (const Host* host);
};

//==============================================================================
struct PluginLatency
{
    uint32_t (QUENDAL_CLAP_ABI* get) (const Plugin* plugin);
};

struct HostLatency
{
    // Latency may change only during activation, so an active plug-in has to be restarted first.
    void (QUENDAL_CLAP_ABI* changed) (const Host* host);
};

/** A tail of this many samples or more means "endless". */
constexpr uint32_t infiniteTail = 0xffffffffu;

struct PluginTail
{
    uint32_t (QUENDAL_CLAP_ABI* get) (const Plugin* plugin);
};

struct HostTail
{
    // Called on the audio thread, unlike the latency notice.
    void (QUENDAL_CLAP_ABI* changed) (const Host* host);
};

//==============================================================================
struct HostThreadCheck
{
    bool (QUENDAL_CLAP_ABI* isMainThread) (const Host* host);
    bool (QUENDAL_CLAP_ABI* isAudioThread) (const Host* host);
};

//==============================================================================
namespace windowApi
{
    constexpr const char* win32 = "win32";
    constexpr const char* cocoa = "cocoa";
    constexpr const char* x11 = "x11";
    constexpr const char* wayland = "wayland";
}

// The api text decides which union member is valid, so it has to be checked before one is read.
struct Window
{
    const char* api;
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct GuiResizeHints
{
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    // Read only when preserveAspectRatio is set; 8 and 5 here mean a ratio of 1.6.
    uint32_t aspectRatioWidth;
    uint32_t aspectRatioHeight;
};

// For an embedded editor the order is create, getSize, setParent, show, and finally destroy.
struct PluginGui
{
    bool (QUENDAL_CLAP_ABI* isApiSupported) (const Plugin* plugin, const char* api, bool isFloating);
    bool (QUENDAL_CLAP_ABI* getPreferredApi) (const Plugin* plugin, const char** api, bool* isFloating);
    bool (QUENDAL_CLAP_ABI* create) (const Plugin* plugin, const char* api, bool isFloating);
    void (QUENDAL_CLAP_ABI* destroy) (const Plugin* plugin);
    bool (QUENDAL_CLAP_ABI* setScale) (const Plugin* plugin, double scale);
    bool (QUENDAL_CLAP_ABI* getSize) (const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (QUENDAL_CLAP_ABI* canResize) (const Plugin* plugin);
    bool (QUENDAL_CLAP_ABI* getResizeHints) (const Plugin* plugin, GuiResizeHints* hints);
    // Only calculates: it replaces the proposed size with the nearest usable one, while setSize
    // applies a size.
    bool (QUENDAL_CLAP_ABI* adjustSize) (const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (QUENDAL_CLAP_ABI* setSize) (const Plugin* plugin, uint32_t width, uint32_t height);
    // For embedded windows; setTransient serves floating ones.
    bool (QUENDAL_CLAP_ABI* setParent) (const Plugin* plugin, const Window* window);
    bool (QUENDAL_CLAP_ABI* setTransient) (const Plugin* plugin, const Window* window);
    void (QUENDAL_CLAP_ABI* suggestTitle) (const Plugin* plugin, const char* title);
    bool (QUENDAL_CLAP_ABI* show) (const Plugin* plugin);
    bool (QUENDAL_CLAP_ABI* hide) (const Plugin* plugin);
};

struct HostGui
{
    void (QUENDAL_CLAP_ABI* resizeHintsChanged) (const Host* host);
    // False means the host keeps its size, and the editor then has to return to the old one.
    bool (QUENDAL_CLAP_ABI* requestResize) (const Host* host, uint32_t width, uint32_t height);
    bool (QUENDAL_CLAP_ABI* requestShow) (const Host* host);
    bool (QUENDAL_CLAP_ABI* requestHide) (const Host* host);
    // With wasDestroyed true, the host still has to call the plug-in's destroy to acknowledge it.
    void (QUENDAL_CLAP_ABI* closed) (const Host* host, bool wasDestroyed);
};

//==============================================================================
namespace posixFdFlag
{
    // The message pump asks for read and error together: 1 | 4 = 5.
    constexpr uint32_t read = 1u << 0;
    constexpr uint32_t write = 1u << 1;
    constexpr uint32_t error = 1u << 2;
}

struct PluginPosixFdSupport
{
    void (QUENDAL_CLAP_ABI* onFd) (const Plugin* plugin, int fd, uint32_t flags);
};

struct HostPosixFdSupport
{
    bool (QUENDAL_CLAP_ABI* registerFd) (const Host* host, int fd, uint32_t flags);
    bool (QUENDAL_CLAP_ABI* modifyFd) (const Host* host, int fd, uint32_t flags);
    bool (QUENDAL_CLAP_ABI* unregisterFd) (const Host* host, int fd);
};

struct PluginTimerSupport
{
    void (QUENDAL_CLAP_ABI* onTimer) (const Plugin* plugin, Id timerId);
};

struct HostTimerSupport
{
    // The host chooses the id and writes it through timerId; onTimer later brings the same id,
    // which tells timers apart.
    bool (QUENDAL_CLAP_ABI* registerTimer) (const Host* host, uint32_t periodMs, Id* timerId);
    bool (QUENDAL_CLAP_ABI* unregisterTimer) (const Host* host, Id timerId);
};

//==============================================================================
#if INTPTR_MAX == INT64_MAX
static_assert (sizeof (AudioPortInfo) == 288 && offsetof (AudioPortInfo, portType) == 272);
// The bool at 268 is padded so that its count starts at 272; the type pointer at 280 then ends at
// 288.
static_assert (sizeof (AudioPortsConfig) == 304 && offsetof (AudioPortsConfig, hasMainOutput) == 288);
// 16 bytes precede the 256-byte name, giving 272; 1024 bytes of module lead to 1296, and three
// doubles to 1320.
static_assert (sizeof (ParamInfo) == 1320 && offsetof (ParamInfo, module) == 272 && offsetof (ParamInfo, minValue) == 1296);
// Three bools and one padding byte, then two 4-byte numbers.
static_assert (sizeof (GuiResizeHints) == 12);
// The pointers keep the union at 8 bytes even where unsigned long has 4, as on Windows.
static_assert (sizeof (Window) == 16);
#endif

} // namespace clap
