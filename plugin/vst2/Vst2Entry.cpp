// The VST2 plug-in's entry: JUCE's own, with a check of our own in front of its
// dispatcher for the opcodes that carry a host's text in.
//
// JUCE's wrapper turns a text typed into a parameter (effString2Parameter) into
// a juce::String with String::fromUTF8 before any product code runs, and that
// conversion writes past its buffer for a lead byte without its continuation
// bytes. So the text is checked here, by the strict UTF-8 check that every
// other outside text passes, and a text that fails it goes no further: the
// parameter stays as it was. Everything else goes to JUCE's dispatcher untouched.
//
// On Linux the editor opens through a window of our own (Vst2EditorWindow.h), so that
// a host learns of the editor's window before it sees it configured.
//
// The build compiles JUCE's wrapper with its VSTPluginMain renamed to
// juceVstPluginMain (plugin/CMakeLists.txt), so this file's VSTPluginMain is the
// module's entry; the module exports nothing else.

#include <atomic>

// The interface's header marks its own open questions with #warning.
#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wcpp"
#endif
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif

#include "core/files/Utf8.h"

#if defined (__linux__)
 #include "Vst2EditorWindow.h"
#endif

#undef VSTPluginMain

#if defined (_WIN32)
 #define QUENDAL_VST2_EXPORT extern "C" __declspec (dllexport)
#else
 #define QUENDAL_VST2_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

extern "C" AEffect* juceVstPluginMain (audioMasterCallback audioMaster);

namespace
{
    // Every instance of the module is built by the same wrapper class, so one
    // dispatcher serves them all.
    std::atomic<AEffectDispatcherProc> juceDispatcher { nullptr };

    bool carriesTextIn (int opcode) noexcept
    {
        return opcode == effString2Parameter || opcode == effSetProgramName;
    }

    bool isAcceptableText (const void* ptr) noexcept
    {
        size_t length = 0;
        return ostrel::Utf8::isValidHostText (static_cast<const char*> (ptr), ostrel::Utf8::maxHostTextBytes, length);
    }

    t_fstPtrInt checkedDispatcher (AEffect* effect, int opcode, int index, t_fstPtrInt value, void* const ptr, float opt)
    {
        if (carriesTextIn (opcode) && ! isAcceptableText (ptr))
            return 0;

        auto* dispatcher = juceDispatcher.load();

        if (dispatcher == nullptr)
            return 0;

       #if defined (__linux__)
        if (opcode == effEditOpen && ptr != nullptr)
            return ostrel::vst2::openEditorInHostWindow ((unsigned long) (uintptr_t) ptr, [&] (void* parent)
            {
                return (std::intptr_t) dispatcher (effect, opcode, index, value, parent, opt);
            });
       #endif

        return dispatcher (effect, opcode, index, value, ptr, opt);
    }
}

QUENDAL_VST2_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster);

QUENDAL_VST2_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    auto* effect = juceVstPluginMain (audioMaster);

    if (effect != nullptr && effect->dispatcher != checkedDispatcher)
    {
        juceDispatcher.store (effect->dispatcher);
        effect->dispatcher = checkedDispatcher;
    }

    return effect;
}
