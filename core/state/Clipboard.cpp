/*
 * Passes text to and from JUCE's system clipboard through a single object, built on the first call
 * to system() and shared by its callers.
 */
#include "Clipboard.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

namespace
{
    class SystemClipboard : public Clipboard
    {
    public:
        void copyText (const juce::String& text) override  { juce::SystemClipboard::copyTextToClipboard (text); }
        juce::String getText() override                    { return juce::SystemClipboard::getTextFromClipboard(); }
    };
}

Clipboard& Clipboard::system()
{
    static SystemClipboard clipboard;
    return clipboard;
}

} // namespace ostrel
