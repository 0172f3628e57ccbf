#include "PlatformServices.h"
#include "DetachedProcess.h"

namespace ostrel
{

namespace
{
   #if JUCE_LINUX
    /** JUCE's own list of the programs that open an address or a folder on Linux, in
        its order; JUCE's launch itself is not used (see DetachedProcess.h). */
    bool startOpener (const juce::String& target)
    {
        return startDetached ({ "xdg-open", "/etc/alternatives/x-www-browser", "firefox", "mozilla",
                                "google-chrome", "chromium-browser", "opera", "konqueror" },
                              target);
    }
   #endif

    /** A save dialog through JUCE's chooser, closed when this goes. */
    class FileChooserDialog final : public PlatformServices::OpenDialog
    {
    public:
        FileChooserDialog (const juce::String& title, const juce::File& suggested, const juce::String& patterns)
            : chooser (title, suggested, patterns)
        {
        }

        void launch (std::function<void (const juce::File&)> onChosen)
        {
            const auto flags = juce::FileBrowserComponent::saveMode
                             | juce::FileBrowserComponent::canSelectFiles
                             | juce::FileBrowserComponent::warnAboutOverwriting;

            chooser.launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
            {
                if (onChosen != nullptr)
                    onChosen (fc.getResult());
            });
        }

    private:
        // Its destructor closes the dialog (or ends the system's one) and drops the answer.
        juce::FileChooser chooser;
    };

    /** The services through JUCE. A box goes to the system's own dialog when the
        look-and-feel of the component it belongs to asks for native alert windows:
        JUCE itself only asks the process default, which is not ours. */
    class JucePlatformServices final : public PlatformServices
    {
    public:
        bool openUrl (const juce::URL& url) override
        {
           #if JUCE_LINUX
            return startOpener (url.toString (true));
           #else
            return url.launchInDefaultBrowser();
           #endif
        }

        bool revealFolder (const juce::File& folder) override
        {
            // A folder opens as itself; revealToUser would open its parent.
           #if JUCE_LINUX
            return startOpener ((folder.isDirectory() ? folder : folder.getParentDirectory()).getFullPathName());
           #else
            if (folder.isDirectory())
                return folder.startAsProcess();

            folder.revealToUser();
            return true;
           #endif
        }

        std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String& title, const juce::File& suggested,
                                                      const juce::String& patterns,
                                                      std::function<void (const juce::File&)> onChosen) override
        {
            auto dialog = std::make_unique<FileChooserDialog> (title, suggested, patterns);
            dialog->launch (std::move (onChosen));
            return dialog;
        }

        void showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                          const juce::String& message, juce::Component* associated) override
        {
            // Nobody waits for the answer, so show() gets no result callback.
            show (optionsFor (icon, title, message, associated).withButton ("OK"), associated, nullptr);
        }

        void askOkCancel (juce::MessageBoxIconType icon, const juce::String& title,
                          const juce::String& message, juce::Component* associated,
                          std::function<void (bool)> onAnswer) override
        {
            // The number passed to the lambda below depends on the order of the buttons, so OK has
            // to stay first.
            const auto options = optionsFor (icon, title, message, associated).withButton ("OK").withButton ("Cancel");

            // Both kinds of box answer 1 for the first button (OK) and 0 for the last.
            show (options, associated, [onAnswer = std::move (onAnswer)] (int result)
            {
                if (onAnswer != nullptr)
                    onAnswer (result == 1);
            });
        }

    private:
        static juce::MessageBoxOptions optionsFor (juce::MessageBoxIconType icon, const juce::String& title,
                                                   const juce::String& message, juce::Component* associated)
        {
            return juce::MessageBoxOptions()
                       .withIconType (icon)
                       .withTitle (title)
                       .withMessage (message)
                       .withAssociatedComponent (associated);
        }

        static void show (const juce::MessageBoxOptions& options, juce::Component* associated,
                          std::function<void (int)> onResult)
        {
            // create() allocates the callback, and the message box takes over the raw pointer and
            // deletes it, so nothing here may free it. A null pointer means that nobody is told
            // the answer.
            auto* callback = onResult != nullptr ? juce::ModalCallbackFunction::create (std::move (onResult))
                                                 : nullptr;

            // Without an associated component there is no look-and-feel to ask but the default
            // one.
            const auto native = associated != nullptr
                                    ? associated->getLookAndFeel().isUsingNativeAlertWindows()
                                    : juce::LookAndFeel::getDefaultLookAndFeel().isUsingNativeAlertWindows();

            if (native)
                juce::NativeMessageBox::showAsync (options, callback);
            else
                juce::AlertWindow::showAsync (options, callback);
        }
    };

    // Not owned: whoever sets a fake must keep it alive until setForTesting() has replaced it.
    PlatformServices* testServices = nullptr;
}

PlatformServices& PlatformServices::get()
{
    JUCE_ASSERT_MESSAGE_THREAD
    static JucePlatformServices juceServices;
    // The choice is made on each call, so a fake takes effect from the next get(); a reference
    // kept from an earlier call still points at the previous services.
    return testServices != nullptr ? *testServices : juceServices;
}

void PlatformServices::setForTesting (PlatformServices* services)
{
    JUCE_ASSERT_MESSAGE_THREAD
    testServices = services;
}

} // namespace ostrel
