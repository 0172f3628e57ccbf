#pragma once

#include <memory>

namespace juce { class AudioProcessorEditor; }
namespace ostrel { class OstrelLookAndFeel; }
class SharedData;
class QuendalProcessor;

/** What the processor asks of its user interface: its editors, the look-and-feel they
    share and the process-wide image store.

    Declared here and defined with the editor (ui/window/QuendalEditorFactory.cpp), so
    that the engine names the interface's types without including any of them: the
    engine's sources compile without ui/ (tests/engine/EngineAlone.cmake proves it).

    Threads: the thread that constructs or destroys a processor (the first three), the
    message thread (createEditor).
*/
namespace QuendalEditorFactory
{
    struct LookAndFeelDeleter
    {
        void operator() (ostrel::OstrelLookAndFeel*) const noexcept;
    };

    using LookAndFeelPointer = std::unique_ptr<ostrel::OstrelLookAndFeel, LookAndFeelDeleter>;

    /** A new look-and-feel for the editors of one processor. */
    LookAndFeelPointer makeLookAndFeel();

    /** The process-wide image store: the living one, or a new one. */
    std::shared_ptr<SharedData> imageStore();

    /** Hands the global settings' brightness and contrast to the store. */
    void takeArtworkSettings (SharedData&, float brightness, float contrast);

    /** A new editor on the processor; the caller (the host's format layer) owns it. */
    juce::AudioProcessorEditor* createEditor (QuendalProcessor&);
}
