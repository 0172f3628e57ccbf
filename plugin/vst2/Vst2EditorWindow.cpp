#include "Vst2EditorWindow.h"

// JUCE's X declarations, as its own wrapper sees them: the editor's window lives on
// JUCE's connection to the server, and only requests on that connection are ordered
// with the ones JUCE made.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel::vst2
{

std::intptr_t openEditorInHostWindow (unsigned long hostWindow, const std::function<std::intptr_t (void* parent)>& openIn)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return openIn (reinterpret_cast<void*> (hostWindow));

    auto* x = juce::X11Symbols::getInstance();

    // Never mapped: what JUCE creates and sizes in it is seen by no one until it moves.
    const auto staging = x->xCreateWindow (display, x->xDefaultRootWindow (display), 0, 0, 1, 1, 0,
                                           CopyFromParent, InputOutput, nullptr /* the parent's visual */, 0, nullptr);

    const auto result = openIn (reinterpret_cast<void*> (staging));

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (x->xQueryTree (display, staging, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            x->xReparentWindow (display, children[i], (::Window) hostWindow, 0, 0);

        if (children != nullptr)
            x->xFree (children);
    }

    x->xDestroyWindow (display, staging);

    // The host may size and embed its window as soon as effEditOpen returns: ours is
    // inside it by then.
    x->xSync (display, False);
    return result;
}

} // namespace ostrel::vst2
