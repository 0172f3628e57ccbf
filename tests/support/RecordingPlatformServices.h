#pragma once

// Stand-in until the foundation branch lands.
#include "ui/platform/PlatformServices.h"

struct RecordingPlatformServices : ostrel::PlatformServices
{
    juce::StringArray urls;
    bool openUrl (const juce::URL& u) override  { urls.add (u.toString (true)); return true; }
    void revealFolder (const juce::File&) override {}
    void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&,
                           std::function<void (const juce::File&)>) override {}
    void showMessage (juce::MessageBoxIconType, const juce::String&, const juce::String&, juce::Component*) override {}
    void askOkCancel (juce::MessageBoxIconType, const juce::String&, const juce::String&, juce::Component*,
                      std::function<void (bool)>) override {}
};

struct ScopedPlatformServices
{
    explicit ScopedPlatformServices (ostrel::PlatformServices& s)  { ostrel::PlatformServices::setForTesting (&s); }
    ~ScopedPlatformServices()  { ostrel::PlatformServices::setForTesting (nullptr); }
};
