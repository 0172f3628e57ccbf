#include "PlatformServices.h"

namespace ostrel
{
namespace
{
    struct JuceServices final : PlatformServices
    {
        bool openUrl (const juce::URL& url) override  { return url.launchInDefaultBrowser(); }
        void revealFolder (const juce::File& f) override  { f.revealToUser(); }
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&,
                               std::function<void (const juce::File&)> onChosen) override  { onChosen ({}); }
        void showMessage (juce::MessageBoxIconType, const juce::String&, const juce::String&, juce::Component*) override {}
        void askOkCancel (juce::MessageBoxIconType, const juce::String&, const juce::String&, juce::Component*,
                          std::function<void (bool)> onAnswer) override  { onAnswer (false); }
    };

    PlatformServices* testServices = nullptr;
}

PlatformServices& PlatformServices::get()
{
    static JuceServices juceServices;
    return testServices != nullptr ? *testServices : juceServices;
}

void PlatformServices::setForTesting (PlatformServices* s)  { testServices = s; }
}
