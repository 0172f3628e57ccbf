/*
 * Pins down how the recording fake behaves: ScopedPlatformServices puts it behind
 * PlatformServices::get() for as long as the scope lasts, calls to it are recorded, and dialogs
 * stay pending until the test answers them. A dialog takes one answer, and a save dialog also
 * needs its returned handle kept alive.
 */
#include <gtest/gtest.h>
#include "support/RecordingPlatformServices.h"

using testing_support::RecordingPlatformServices;
using testing_support::ScopedPlatformServices;

TEST (PlatformServices, ATestsFakeIsUsedWhileInstalledAndJucesAfterwards)
{
    auto* before = &ostrel::PlatformServices::get();
    {
        ScopedPlatformServices fake;
        EXPECT_EQ (&ostrel::PlatformServices::get(), &*fake);
    }
    EXPECT_EQ (&ostrel::PlatformServices::get(), before);
}

TEST (PlatformServices, TheFakeRecordsCallsAndAnswersPendingDialogs)
{
    ScopedPlatformServices fake;
    auto& services = ostrel::PlatformServices::get();

    EXPECT_TRUE (services.openUrl (juce::URL ("https://example.org/a")));
    EXPECT_TRUE (services.revealFolder (juce::File ("/tmp/presets")));

    // A value the test never answers with, so that the empty File passed on below is told from a
    // callback that never ran.
    juce::File chosen ("/not/yet");
    // The handle is not read again but must be held: letting it go withdraws the dialog before it
    // can be answered.
    const auto dialog = services.chooseFileToSave ("Save preset", juce::File ("/tmp/presets/a.kvp"), "*.kvp",
                                                   [&] (const juce::File& f) { chosen = f; });
    int answers = 0;
    bool lastAnswer = false;
    services.askOkCancel (juce::MessageBoxIconType::QuestionIcon, "Delete", "Delete a?", nullptr,
                          [&] (bool ok) { ++answers; lastAnswer = ok; });
    services.showMessage (juce::MessageBoxIconType::WarningIcon, "Error", "Could not save", nullptr);

    ASSERT_EQ (fake->urls.size(), 1u);
    EXPECT_EQ (fake->urls[0].toString (false), "https://example.org/a");
    ASSERT_EQ (fake->folders.size(), 1u);
    ASSERT_EQ (fake->dialogs.size(), 3u);
    EXPECT_EQ (fake->dialogs[0].patterns, "*.kvp");
    EXPECT_EQ (fake->dialogs[1].message, "Delete a?");
    EXPECT_EQ (fake->dialogsOfKind (RecordingPlatformServices::Dialog::Kind::message).at (0).title, "Error");

    EXPECT_TRUE (fake->chooseFile (juce::File()));
    EXPECT_EQ (chosen, juce::File());
    EXPECT_FALSE (fake->chooseFile (juce::File ("/again")));   // answered once only

    // The second answer is refused, so the callback has run once and lastAnswer is still true.
    EXPECT_TRUE (fake->answerLastQuestion (true));
    EXPECT_FALSE (fake->answerLastQuestion (false));
    EXPECT_EQ (answers, 1);
    EXPECT_TRUE (lastAnswer);
}

TEST (PlatformServices, ASaveDialogOfTheFakeAnswersOnlyWhileItsHandleIsKept)
{
    ScopedPlatformServices fake;
    auto& services = ostrel::PlatformServices::get();
    juce::StringArray answered;
    // The name is captured by value because the callback outlives this call; answered is captured
    // by reference and is declared before the handles.
    const auto save = [&] (const juce::String& who)
    {
        return services.chooseFileToSave ("Save preset", {}, "*.kvp",
                                          [&answered, who] (const juce::File&) { answered.add (who); });
    };

    auto first = save ("first");
    auto second = save ("second");
    EXPECT_EQ (fake->openSaveDialogs(), 2u);

    // Dropping the newer handle withdraws that dialog, so the answer goes to the first, the one
    // still open.
    second.reset();
    EXPECT_EQ (fake->openSaveDialogs(), 1u);
    EXPECT_TRUE (fake->chooseFile (juce::File ("/a.kvp")));
    EXPECT_EQ (answered, juce::StringArray ({ "first" }));

    first.reset();
    EXPECT_FALSE (fake->chooseFile (juce::File ("/b.kvp")));
    EXPECT_EQ (fake->openSaveDialogs(), 0u);
}
