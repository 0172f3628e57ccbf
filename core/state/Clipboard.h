#pragma once

#include <juce_core/juce_core.h>

namespace ostrel
{

/** Somewhere to put the state as text and take it back from: the system's
    clipboard in the plug-in, a plain string where there is no display. */
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    virtual void copyText (const juce::String& text) = 0;

    /** Empty when the clipboard holds no text. */
    virtual juce::String getText() = 0;

    /** The system's clipboard. Message thread. */
    static Clipboard& system();
};

/** A clipboard that lives in memory. */
class MemoryClipboard : public Clipboard
{
public:
    void copyText (const juce::String& newText) override  { text = newText; }
    juce::String getText() override                       { return text; }

private:
    juce::String text;
};

} // namespace ostrel
