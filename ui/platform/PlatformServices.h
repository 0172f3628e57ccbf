#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
/** Stand-in until the foundation branch lands: the system calls the editor makes. Message thread. */
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;
    virtual bool openUrl (const juce::URL&) = 0;
    virtual void revealFolder (const juce::File&) = 0;
    virtual void chooseFileToSave (const juce::String& title, const juce::File& suggested,
                                   const juce::String& patterns, std::function<void (const juce::File&)> onChosen) = 0;
    virtual void showMessage (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                              juce::Component* associated) = 0;
    virtual void askOkCancel (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                              juce::Component* associated, std::function<void (bool)> onAnswer) = 0;

    static PlatformServices& get();
    static void setForTesting (PlatformServices*);
};
}
