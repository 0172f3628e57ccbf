#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace ostrel
{

/** The system calls the editor makes: a web address in the browser, a folder in the
    file browser, the save dialog and the message boxes. They sit behind this one small
    interface so that tests can record them instead of opening real windows.

    Message thread only. Every dialog is asynchronous: nothing here blocks the host.
*/
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    /** Opens the address in the system's browser; false when the system refused. */
    virtual bool openUrl (const juce::URL&) = 0;

    /** Shows the folder in the system's file browser. */
    virtual void revealFolder (const juce::File&) = 0;

    /** Asynchronous save dialog; onChosen gets the file, or a default File when cancelled. */
    virtual void chooseFileToSave (const juce::String& title, const juce::File& suggested,
                                   const juce::String& patterns,
                                   std::function<void (const juce::File&)> onChosen) = 0;

    /** Asynchronous message box with an OK button. */
    virtual void showMessage (juce::MessageBoxIconType, const juce::String& title,
                              const juce::String& message, juce::Component* associated) = 0;

    /** Asynchronous OK/Cancel question; onAnswer (true) for OK. */
    virtual void askOkCancel (juce::MessageBoxIconType, const juce::String& title,
                              const juce::String& message, juce::Component* associated,
                              std::function<void (bool)> onAnswer) = 0;

    /** The services in use: JUCE's own unless a test has put its fake in. */
    static PlatformServices& get();

    /** Tests only: nullptr goes back to JUCE's. */
    static void setForTesting (PlatformServices*);
};

} // namespace ostrel
