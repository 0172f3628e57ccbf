#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace ostrel
{

/** The system calls the editor makes: a web address in the browser, a folder in the
    file browser, the save dialog and the message boxes. They sit behind this one small
    interface so that tests can record them instead of opening real windows.

    Message thread only. Every dialog is asynchronous: nothing here blocks the host.
    What these services start on the system (a browser, a file browser) is theirs to
    reap; a dialog that belongs to a window is handed to that window, which closes it
    by destroying it.
*/
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    /** A dialog that is open. Destroying it closes the dialog, and its answer never
        comes; so a window that keeps it cannot be answered after it has gone. */
    class OpenDialog
    {
    public:
        virtual ~OpenDialog() = default;
    };

    /** Opens the address in the system's browser; false when no browser could be started. */
    virtual bool openUrl (const juce::URL&) = 0;

    /** Shows the folder in the system's file browser; false when none could be started. */
    virtual bool revealFolder (const juce::File&) = 0;

    /** Asynchronous save dialog; onChosen gets the file, or a default File when cancelled.
        The dialog stays open for as long as the caller keeps what this returns. */
    [[nodiscard]] virtual std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String& title,
                                                                        const juce::File& suggested,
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
