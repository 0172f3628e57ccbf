// The VST2 plug-in's entry: JUCE's own, with a check of our own in front of its
// dispatcher for the opcodes that carry a host's text in.
//
// JUCE's wrapper turns a text typed into a parameter (effString2Parameter) into
// a juce::String with String::fromUTF8 before any product code runs, and that
// conversion writes past its buffer for a lead byte without its continuation
// bytes. So the text is checked here, by the strict UTF-8 check that every
// other outside text passes, and a text that fails it goes no further: the
// parameter stays as it was. A text that is valid UTF-8 but holds nothing the
// parameter can read is refused too, with 0 as the format allows: JUCE's wrapper
// would report success whatever the parameter made of it, so the entry asks the
// processor first (Vst2TextQuery.h).
//
// Two more guards sit here, for what JUCE's wrapper reads and writes through a
// host's pointers: an opcode that needs its pointer answers 0 for a null one
// (the wrapper would dereference it), and the pin properties are answered into
// room of their original size (see answerPinProperties). Everything else goes to
// JUCE's dispatcher untouched.
//
// On Linux the editor opens through a window of our own (Vst2EditorWindow.h), so that
// a host learns of the editor's window before it sees it configured.
//
// The build compiles JUCE's wrapper with its VSTPluginMain renamed to
// juceVstPluginMain (plugin/CMakeLists.txt), so this file's VSTPluginMain is the
// module's entry; the module exports nothing else.

#include <atomic>
#include <cstdio>
#include <cstring>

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
#include "core/processor/Vst2TextQuery.h"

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

    /** The opcodes whose pointer JUCE's wrapper reads or writes through. The
        vendor-specific opcode isn't one (the wrapper checks its pointer itself, and
        the content scale comes without one), nor is the editor's opening, whose
        pointer is a window handle the wrapper never reads through. */
    bool readsOrWritesThroughPointer (int opcode) noexcept
    {
        switch (opcode)
        {
            case effSetProgramName:
            case effGetProgramName:
            case effGetParamLabel:
            case effGetParamDisplay:
            case effGetParamName:
            case effEditGetRect:
            case effGetChunk:
            case effSetChunk:
            case effProcessEvents:
            case effString2Parameter:
            case effGetProgramNameIndexed:
            case effGetInputProperties:
            case effGetOutputProperties:
            case effSetSpeakerArrangement:
            case effGetEffectName:
            case effGetVendorString:
            case effGetProductString:
            case effCanDo:
            case effGetSpeakerArrangement:
                return true;

            default:
                return false;
        }
    }

    bool isMissingAPointer (int opcode, t_fstPtrInt value, const void* ptr) noexcept
    {
        // The speaker arrangement comes back through the value as well.
        return (readsOrWritesThroughPointer (opcode) && ptr == nullptr)
            || (opcode == effGetSpeakerArrangement && value == 0);
    }

    /** The pin properties as the format first laid them out: fst's struct ends with
        the short label, where the original has reserved bytes after it. */
    struct PinPropertiesWithRoom
    {
        VstPinProperties fields;
        char reserved[48];
    };

    /** The host's struct holds the fields up to the short label and nothing after
        it (a host built on fst's header has no more). JUCE's wrapper writes the
        short label with the long one's length limit and its terminator one byte
        past that ("Output L" has eight letters), so it answers into a struct of the
        original size here, and the host gets those fields, with a short label that
        fits: "In" or "Out" and the channel's abbreviation ("Out L"). */
    t_fstPtrInt answerPinProperties (AEffectDispatcherProc dispatcher, AEffect* effect, int opcode, int index,
                                     t_fstPtrInt value, void* hostProperties, float opt)
    {
        PinPropertiesWithRoom answer {};
        const auto result = dispatcher (effect, opcode, index, value, &answer.fields, opt);
        auto& fields = answer.fields;

        if (result != 0)
        {
            fields.label[sizeof (fields.label) - 1] = 0;
            const char* channel = std::strrchr (fields.label, ' ');
            std::memset (fields.shortLabel, 0, sizeof (fields.shortLabel));
            std::snprintf (fields.shortLabel, sizeof (fields.shortLabel), "%s%s",
                           opcode == effGetInputProperties ? "In" : "Out", channel != nullptr ? channel : "");
        }

        std::memcpy (hostProperties, &fields, sizeof (fields));
        return result;
    }

    t_fstPtrInt checkedDispatcher (AEffect* effect, int opcode, int index, t_fstPtrInt value, void* const ptr, float opt)
    {
        if (isMissingAPointer (opcode, value, ptr))
            return 0;

        if (carriesTextIn (opcode) && ! isAcceptableText (ptr))
            return 0;

        auto* dispatcher = juceDispatcher.load();

        if (dispatcher == nullptr)
            return 0;

        if (opcode == effString2Parameter
            && dispatcher (effect, effVendorSpecific, ostrel::vst2TextQuery::opcode, index, ptr, 0.0f)
                   == ostrel::vst2TextQuery::unreadable)
            return 0;

        if (opcode == effGetInputProperties || opcode == effGetOutputProperties)
            return answerPinProperties (dispatcher, effect, opcode, index, value, ptr, opt);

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
