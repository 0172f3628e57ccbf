#pragma once

// A stand-in for the system services: it records every call instead of opening a
// browser, a file browser or a dialog, and keeps the pending callbacks so that a test
// can answer a question or pick a file.

#include "ui/platform/PlatformServices.h"
#include <vector>

namespace testing_support
{

struct RecordingPlatformServices : ostrel::PlatformServices
{
    struct Dialog
    {
        enum class Kind { message, question, saveFile };
        Kind kind = Kind::message;
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title, message;
        juce::Component* associated = nullptr;
        juce::File suggested;        // save dialogs
        juce::String patterns;       // save dialogs
    };

    bool openUrl (const juce::URL& url) override
    {
        urls.push_back (url);
        return urlOpens;
    }

    void revealFolder (const juce::File& folder) override
    {
        folders.push_back (folder);
    }

    void chooseFileToSave (const juce::String& title, const juce::File& suggested, const juce::String& patterns,
                           std::function<void (const juce::File&)> onChosen) override
    {
        Dialog d;
        d.kind = Dialog::Kind::saveFile;
        d.title = title;
        d.suggested = suggested;
        d.patterns = patterns;
        dialogs.push_back (d);
        pendingSave = std::move (onChosen);
    }

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                      juce::Component* associated) override
    {
        Dialog d;
        d.kind = Dialog::Kind::message;
        d.icon = icon;
        d.title = title;
        d.message = message;
        d.associated = associated;
        dialogs.push_back (d);
    }

    void askOkCancel (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                      juce::Component* associated, std::function<void (bool)> onAnswer) override
    {
        Dialog d;
        d.kind = Dialog::Kind::question;
        d.icon = icon;
        d.title = title;
        d.message = message;
        d.associated = associated;
        dialogs.push_back (d);
        pendingQuestion = std::move (onAnswer);
    }

    /** Answers the newest question (true for OK); false when none is pending. */
    bool answerLastQuestion (bool ok)
    {
        if (pendingQuestion == nullptr)
            return false;
        auto answer = std::exchange (pendingQuestion, nullptr);
        answer (ok);
        return true;
    }

    /** Completes the newest save dialog with this file (a default File cancels). */
    bool chooseFile (const juce::File& file)
    {
        if (pendingSave == nullptr)
            return false;
        auto chosen = std::exchange (pendingSave, nullptr);
        chosen (file);
        return true;
    }

    std::vector<Dialog> dialogsOfKind (Dialog::Kind kind) const
    {
        std::vector<Dialog> found;
        for (const auto& d : dialogs)
            if (d.kind == kind)
                found.push_back (d);
        return found;
    }

    std::vector<juce::URL> urls;
    std::vector<juce::File> folders;
    std::vector<Dialog> dialogs;
    bool urlOpens = true;
    std::function<void (bool)> pendingQuestion;
    std::function<void (const juce::File&)> pendingSave;
};

/** Puts a recording fake in for its lifetime, and JUCE's services back afterwards. */
class ScopedPlatformServices
{
public:
    ScopedPlatformServices()    { ostrel::PlatformServices::setForTesting (&services); }
    ~ScopedPlatformServices()   { ostrel::PlatformServices::setForTesting (nullptr); }

    RecordingPlatformServices* operator->() noexcept  { return &services; }
    RecordingPlatformServices& operator*() noexcept   { return services; }

private:
    RecordingPlatformServices services;
    JUCE_DECLARE_NON_COPYABLE (ScopedPlatformServices)
};

} // namespace testing_support
