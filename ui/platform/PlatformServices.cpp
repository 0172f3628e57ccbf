/*
 * Carries out the editor's system calls through JUCE and hands out the object that does so.
 * Callers go through get(), which returns the replacement set for tests or else one shared
 * instance. Both message box calls build their options in optionsFor() and end in show(), which
 * picks a native or a JUCE-drawn box. Answers arrive later, through callbacks.
 */
#include "PlatformServices.h"

namespace ostrel
{

namespace
{
    /** The services through JUCE. A box goes to the system's own dialog when the
        look-and-feel of the component it belongs to asks for native alert windows:
        JUCE itself only asks the process default, which is not ours. */
    class JucePlatformServices final : public PlatformServices
    {
    public:
        bool openUrl (const juce::URL& url) override
        {
            return url.launchInDefaultBrowser();
        }

        void revealFolder (const juce::File& folder) override
        {
            // A folder opens as itself; revealToUser would open its parent.
            if (folder.isDirectory())
                folder.startAsProcess();
            else
                folder.revealToUser();
        }

        void chooseFileToSave (const juce::String& title, const juce::File& suggested,
                               const juce::String& patterns,
                               std::function<void (const juce::File&)> onChosen) override
        {
            // The chooser must outlive its dialog; a second request replaces the first.
            chooser = std::make_unique<juce::FileChooser> (title, suggested, patterns);

            const auto flags = juce::FileBrowserComponent::saveMode
                             | juce::FileBrowserComponent::canSelectFiles
                             | juce::FileBrowserComponent::warnAboutOverwriting;

            // launchAsync() returns at once, so the callback is moved into the lambda to live
            // until the dialog closes. onChosen runs after a cancel too and has to check for the
            // empty File.
            chooser->launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
            {
                if (onChosen != nullptr)
                    onChosen (fc.getResult());
            });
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

        std::unique_ptr<juce::FileChooser> chooser;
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
