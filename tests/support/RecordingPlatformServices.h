#pragma once

// A stand-in for the system services: it records every call instead of opening a
// browser, a file browser or a dialog, and keeps the pending callbacks so that a test
// can answer a question or pick a file. A save dialog is open for as long as its
// caller keeps the handle, as with the real services.

#include "ui/platform/PlatformServices.h"
#include <algorithm>
#include <memory>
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

    bool revealFolder (const juce::File& folder) override
    {
        folders.push_back (folder);
        return folderOpens;
    }

    std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String& title, const juce::File& suggested,
                                                  const juce::String& patterns,
                                                  std::function<void (const juce::File&)> onChosen) override
    {
        Dialog d;
        d.kind = Dialog::Kind::saveFile;
        d.title = title;
        d.suggested = suggested;
        d.patterns = patterns;
        dialogs.push_back (d);

        const auto id = ++lastSaveId;
        openSaves->push_back ({ id, std::move (onChosen) });
        return std::make_unique<SaveHandle> (openSaves, id);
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

    /** Completes the newest save dialog still open with this file (a default File
        cancels); false when none is open. An answered dialog stays open, as JUCE's
        chooser does, until its handle goes, but answers only once. */
    bool chooseFile (const juce::File& file)
    {
        for (auto it = openSaves->rbegin(); it != openSaves->rend(); ++it)
        {
            if (it->onChosen != nullptr)
            {
                auto chosen = std::exchange (it->onChosen, nullptr);
                chosen (file);
                return true;
            }
        }
        return false;
    }

    /** The save dialogs whose handles are still kept. */
    size_t openSaveDialogs() const    { return openSaves->size(); }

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
    bool folderOpens = true;
    std::function<void (bool)> pendingQuestion;

private:
    struct OpenSave
    {
        int id;
        std::function<void (const juce::File&)> onChosen;
    };
    using OpenSaves = std::vector<OpenSave>;

    /** Closes its dialog when it goes; harmless once the fake has gone. */
    struct SaveHandle final : OpenDialog
    {
        SaveHandle (const std::shared_ptr<OpenSaves>& saves, int idIn) : open (saves), id (idIn) {}

        ~SaveHandle() override
        {
            if (auto saves = open.lock())
                saves->erase (std::remove_if (saves->begin(), saves->end(),
                                              [this] (const OpenSave& s) { return s.id == id; }),
                              saves->end());
        }

        std::weak_ptr<OpenSaves> open;
        int id;
    };

    std::shared_ptr<OpenSaves> openSaves = std::make_shared<OpenSaves>();
    int lastSaveId = 0;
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
