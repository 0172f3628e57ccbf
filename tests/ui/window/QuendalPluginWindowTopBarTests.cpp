/*
 * Drives the plug-in window's preset controls, menus, switches and notification list through its
 * handlers and simulated clicks, then checks the processor, the browser, the preset folder and the
 * recorded platform services. Dialogs do not block here: a handler leaves one recorded, and the
 * test finishes the action later with chooseFile or answerLastQuestion, so other events can be
 * placed in between. A preset chosen in the browser reaches the parameters through a posted
 * message, which deliver() has to pump before values are read. Presets prepared with savePreset
 * are written before the editor opens.
 */
#include "WindowTestFixture.h"
#include "ui/panels/NotificationWindow.h"
#include "ui/panels/NotificationList.h"
#include "ui/panels/OstrelTopNotificationAmount.h"
#include "ui/widgets/OstrelBox.h"
#include "ui/widgets/OstrelButton.h"
#include "ui/widgets/OstrelKnob.h"
#include "ui/window/QuendalPresetActions.h"
#include "core/settings/SettingsKeys.h"
#include "support/WineSkip.h"
#include "core/state/Clipboard.h"
#include "ui/panels/AboutWindow.h"
#include "ui/components/LoadingOverlay.h"

namespace
{
    using Dialog = testing_support::RecordingPlatformServices::Dialog;

    // A fatal assertion inside deliver() leaves only deliver(). The calling test goes on, so when
    // the message was not delivered its later expectations fail as well.
    class TopBar : public testing_support::WindowTest
    {
    protected:
        /** Lets the browser's change message reach the window. */
        void deliver()  { ASSERT_TRUE (deliverPostedMessages()); }
    };
}

// Round trip of one preset: saved at mix 0.3, moved away from, then loaded again. The widgets are
// compared with their own parameters rather than with fixed numbers, so a widget added to one of
// the window's lists is covered without a change here.
TEST_F (TopBar, ASavedPresetIsListedShownAndLoadsBackIntoEveryWidgetAtOnce)
{
    openEditor();
    set (Index::mix, 0.3f);
    window->onSavePreset();

    const auto saves = services->dialogsOfKind (Dialog::Kind::saveFile);
    ASSERT_EQ (saves.size(), 1u);
    EXPECT_EQ (saves[0].suggested, presets()) << "nothing current: the folder itself";
    EXPECT_EQ (saves[0].patterns, "*.kvp");

    // The chosen name has neither an extension nor an existing parent folder, so the save must
    // make Bass and write Lead.kvp into it. The browser then shows the bare file name, while the
    // current preset is kept as a full path.
    ASSERT_TRUE (services->chooseFile (presets().getChildFile ("Bass/Lead")));
    const auto lead = presets().getChildFile ("Bass/Lead.kvp");
    ASSERT_TRUE (lead.existsAsFile()) << "the extension is appended";
    EXPECT_EQ (browser().getText(), "Lead");
    EXPECT_EQ (processor->shared.getCurrentPreset(), lead.getFullPathName());
    EXPECT_EQ (browser().getCurrentPresetPath(), lead.getFullPathName());

    // Everything else moves away; then the preset is chosen in the browser with the poll
    // stopped: every widget follows the load itself.
    window->stopTimer (QuendalPluginWindow::pollTimer);
    // Each kind of widget gets a value to come back from: knobs, boxes on steps other than the
    // first, and switches. With the poll stopped, a widget that the load forgets stays out of step
    // with its parameter and fails below.
    set (Index::mix, 0.9f);
    set (Index::drive, 0.6f);
    set (Index::model, 2.0f / 9.0f);
    set (Index::coilMode, 4.0f / 9.0f);
    set (Index::softClip, 0.0f);
    set (Index::echoANoiseEnv, 1.0f);
    // Menu ids start at 1 and list positions at 0, hence the + 1. A path missing from the list
    // gives indexOf -1 and so id 0, which names no preset, and the mix check below would fail.
    browser().menuItemChosen (browser().getPresetPaths().indexOf (lead.getFullPathName()) + 1);
    deliver();

    EXPECT_NEAR (value (Index::mix), 0.3f, 1.0e-4f);

    for (auto* knob : window->knobList)
        EXPECT_NEAR (knob->getValue(), knob->getParameter()->getValue(), 1.0e-4) << knob->getParameter()->getName (50);

    // A switch parameter counts as on from 0.5 upwards, the same threshold that the button has to
    // use.
    for (auto* button : window->buttonList)
        EXPECT_EQ (button->getToggleState(), button->getParameter()->getValue() >= 0.5f) << button->getParameter()->getName (50);

    // Box parameters spread ten choices over 0 to 1, and item ids start at 1. A value of 2/9 times
    // 9 rounds to 2 and so selects id 3; 1.0 selects id 10.
    for (auto* box : window->boxList)
        EXPECT_EQ (box->getSelectedId(), juce::roundToInt (box->getParameter()->getValue() * 9.0f) + 1);
}

// With a current preset the dialog suggests that very file, subfolder included, where the first
// test gets only the presets folder.
TEST_F (TopBar, SaveOffersToOverwriteTheCurrentPreset)
{
    const auto own = savePreset ("Sub/Mine.kvp", 0.2f, 0.2f);
    openEditor();

    browser().selectPreset (own.getFullPathName(), false, true);
    window->onSavePreset();
    EXPECT_EQ (services->dialogs.back().suggested, own);
    EXPECT_EQ (services->dialogs.back().title, QuendalPresetActions::saveDialogTitle);
}

// Covers two ways for a save to end without a file: a cancel, which stays silent, and a write that
// cannot succeed, which must report a reason. Neither may change the name shown in the browser.
TEST_F (TopBar, ACancelledSaveChangesNothingAndAFailedOneSaysWhy)
{
    openEditor();
    const auto shown = browser().getText();

    window->onSavePreset();
    // An empty juce::File is how the chooser reports a cancel. The folder must still have no
    // children afterwards, not even an empty subfolder.
    ASSERT_TRUE (services->chooseFile (juce::File()));
    EXPECT_EQ (presets().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (services->dialogsOfKind (Dialog::Kind::message).empty());

    // A file standing where a folder would have to be made.
    ASSERT_TRUE (presets().getChildFile ("Blocker").replaceWithText ("x"));
    window->onSavePreset();
    // Blocker is a regular file, so no folder of that name can be made and the save has to fail
    // whatever rights the test runs with.
    ASSERT_TRUE (services->chooseFile (presets().getChildFile ("Blocker/New.kvp")));

    const auto messages = services->dialogsOfKind (Dialog::Kind::message);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, QuendalPresetActions::saveErrorTitle);
    EXPECT_TRUE (messages[0].message.isNotEmpty());
    EXPECT_EQ (browser().getText(), shown);
}

// The typed name is Pad and the file on disk is Pad.kvp, so the clash only appears once the
// extension has been appended. The question therefore has to come from the save action, after the
// file dialog has been answered.
TEST_F (TopBar, ATypedNameThatMeetsAnExistingPresetAsksBeforeReplacingIt)
{
    const auto existing = savePreset ("Pad.kvp", 0.1f, 0.1f);
    const auto before = existing.loadFileAsString();
    openEditor();
    // The file was saved with mix at 0.1. Moving mix to 0.8 makes a real replacement change the
    // file's text, which is what the two comparisons with the earlier content rely on.
    set (Index::mix, 0.8f);

    window->onSavePreset();
    ASSERT_TRUE (services->chooseFile (presets().getChildFile ("Pad")));
    ASSERT_EQ (services->dialogsOfKind (Dialog::Kind::question).size(), 1u);
    ASSERT_TRUE (services->answerLastQuestion (false));
    EXPECT_EQ (existing.loadFileAsString(), before);

    // Refusing the question ended the first save, so the whole sequence starts again from the
    // button's handler.
    window->onSavePreset();
    ASSERT_TRUE (services->chooseFile (presets().getChildFile ("Pad")));
    ASSERT_TRUE (services->answerLastQuestion (true));
    EXPECT_NE (existing.loadFileAsString(), before);
    EXPECT_EQ (browser().getText(), "Pad");
}

TEST_F (TopBar, EachWindowOwnsItsSaveDialogWhichClosesWithIt)
{
    // The processor is declared before the editor made from it. Locals are destroyed in reverse
    // order, so the editor goes first even if an assertion ends the test early.
    QuendalProcessor otherProcessor;
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (otherProcessor.createEditor());
    auto* other = testing_support::findPluginWindow (*otherEditor);
    ASSERT_NE (other, nullptr);

    openEditor();
    window->onSavePreset();
    window->onSavePreset();
    EXPECT_EQ (services->openSaveDialogs(), 1u) << "a new dialog replaces the window's previous one";

    other->onSavePreset();
    EXPECT_EQ (services->openSaveDialogs(), 2u);

    // Two dialogs are open at this point, one for each window. Closing the fixture's editor must
    // take only its own along, which leaves the other window's dialog as the one that chooseFile
    // answers next.
    closeEditor();
    EXPECT_EQ (services->openSaveDialogs(), 1u) << "the closed window's dialog went with it";

    // The other instance's dialog still saves, through its own window.
    ASSERT_TRUE (services->chooseFile (presets().getChildFile ("Other.kvp")));
    EXPECT_TRUE (presets().getChildFile ("Other.kvp").existsAsFile());
    EXPECT_EQ (otherProcessor.shared.getCurrentPreset(), presets().getChildFile ("Other.kvp").getFullPathName());

    otherEditor.reset();
    EXPECT_EQ (services->openSaveDialogs(), 0u);
}

// Unlike the save dialog, the replace question outlives its window. Confirming it then must leave
// the file as it was and say so, because the user has just agreed to a replacement and would
// otherwise believe it had happened.
TEST_F (TopBar, AReplaceConfirmedAfterTheWindowClosedSaysThatNothingWasSaved)
{
    const auto existing = savePreset ("Pad.kvp", 0.1f, 0.1f);
    const auto before = existing.loadFileAsString();
    openEditor();

    window->onSavePreset();
    ASSERT_TRUE (services->chooseFile (presets().getChildFile ("Pad")));
    // Closing has to fall between the question and its answer. Any earlier, and the save dialog
    // would go with the window and no question would be asked.
    closeEditor();
    ASSERT_TRUE (services->answerLastQuestion (true));

    EXPECT_EQ (existing.loadFileAsString(), before);
    const auto messages = services->dialogsOfKind (Dialog::Kind::message);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, QuendalPresetActions::saveErrorTitle);
    EXPECT_EQ (messages[0].message, QuendalPresetActions::windowClosedBeforeSave);
}

// The preset to delete is fixed when the question is asked, not when it is answered. Here the
// question names a, the browser steps on to b, and the confirmation must still remove a and leave
// b.
TEST_F (TopBar, DeleteRemovesThePresetItAskedAboutEvenWhenTheBrowserMovedOn)
{
    const auto a = savePreset ("a.kvp", 0.1f, 0.1f);
    const auto b = savePreset ("b.kvp", 0.2f, 0.2f);
    openEditor();
    browser().selectPreset (a.getFullPathName(), false, true);
    // Compared exactly further down, without a tolerance, since a delete has no reason to write
    // the parameter at all.
    const auto mix = value (Index::mix);

    window->onDeletePreset();
    const auto questions = services->dialogsOfKind (Dialog::Kind::question);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].title, "Delete Preset");
    EXPECT_EQ (questions[0].message, "Are you sure you want to delete a?");
    EXPECT_EQ (questions[0].icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (questions[0].associated, window);

    browser().selectNextPreset();
    ASSERT_TRUE (services->answerLastQuestion (true));

    EXPECT_FALSE (a.exists());
    EXPECT_TRUE (b.existsAsFile());
    EXPECT_EQ (browser().getCurrentId(), -1) << "the menu is rebuilt a second later";
    EXPECT_EQ (value (Index::mix), mix) << "no parameter is touched";

    window->onDeletePreset();
    ASSERT_TRUE (services->answerLastQuestion (false));
    EXPECT_TRUE (b.existsAsFile()) << "Cancel deletes nothing";
}

// Two cases in which a confirmed delete must remove nothing: the entry is a symbolic link, or the
// window closed while the question was open. In the first, both the link and the file it points to
// have to survive.
TEST_F (TopBar, DeleteLeavesLinkedFilesAloneAndDoesNothingOnceTheWindowIsGone)
{
    QUENDAL_SKIP_UNDER_WINE ("Wine 8 makes no symbolic links");

    const auto outside = root.getFolder().getChildFile ("Elsewhere/Theirs.kvp");
    ASSERT_EQ (processor->savePresetFile (outside), juce::String());
    // In JUCE the call is made on the target and the argument is the link to create, so Link.kvp
    // in the presets folder points to Theirs.kvp outside it.
    ASSERT_TRUE (outside.createSymbolicLink (presets().getChildFile ("Link.kvp"), true));
    const auto a = savePreset ("a.kvp", 0.1f, 0.1f);
    openEditor();

    browser().selectPreset (presets().getChildFile ("Link.kvp").getFullPathName(), false, true);
    // Proves that the link is listed and current. Without this the delete would have no preset to
    // act on, and the checks below would pass without testing links.
    ASSERT_GT (browser().getCurrentId(), 0);
    window->onDeletePreset();
    ASSERT_TRUE (services->answerLastQuestion (true));
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (presets().getChildFile ("Link.kvp").isSymbolicLink());

    browser().selectPreset (a.getFullPathName(), false, true);
    window->onDeletePreset();
    closeEditor();
    ASSERT_TRUE (services->answerLastQuestion (true));
    EXPECT_TRUE (a.existsAsFile());
}

// With no current preset the question is still asked, and the name between "delete " and "?" is
// simply empty. Confirming it must not fall back on some listed preset, so a.kvp has to stay.
TEST_F (TopBar, NoCurrentPresetAsksWithAnEmptyNameAndDeletesNothing)
{
    const auto a = savePreset ("a.kvp", 0.1f, 0.1f);
    openEditor();
    window->onDeletePreset();
    EXPECT_EQ (services->dialogs.back().message, "Are you sure you want to delete ?");
    ASSERT_TRUE (services->answerLastQuestion (true));
    EXPECT_TRUE (a.existsAsFile());
}

// Mix starts at 0.5 while the two files hold 0.1 and 0.2, so each load can be told from the others
// and from no load at all. The path is none to b, b round to a, and a back round to b.
TEST_F (TopBar, PreviousAndNextWrapAroundAndLoadWhatTheyShow)
{
    savePreset ("a.kvp", 0.1f, 0.0f);
    savePreset ("b.kvp", 0.2f, 0.0f);
    set (Index::mix, 0.5f);
    openEditor();

    window->onPreviousPreset();
    deliver();
    EXPECT_EQ (browser().getText(), "b") << "with none current, the last";
    EXPECT_NEAR (value (Index::mix), 0.2f, 1.0e-4f);

    window->onNextPreset();
    deliver();
    EXPECT_EQ (browser().getText(), "a") << "after the last, the first";
    EXPECT_NEAR (value (Index::mix), 0.1f, 1.0e-4f);

    window->onPreviousPreset();
    deliver();
    EXPECT_EQ (browser().getText(), "b");
}

// Id 0 with the text Init stands for the starting state without a file. When Init.kvp exists the
// text stays the same, but the browser's path must point to that file.
TEST_F (TopBar, ANewInstanceShowsInitWithOrWithoutAnInitPresetFile)
{
    openEditor();
    EXPECT_EQ (browser().getText(), "Init");
    EXPECT_EQ (browser().getCurrentId(), 0);
    closeEditor();

    savePreset ("Init.kvp", 0.4f, 0.0f);
    // Aaa sorts before Init, so a window that merely took the first listed preset would show the
    // wrong name.
    savePreset ("Aaa.kvp", 0.1f, 0.0f);
    // The processor is replaced while no editor is open, since an editor must not outlive the
    // processor it was created from.
    processor = std::make_unique<QuendalProcessor>();
    openEditor();
    EXPECT_EQ (browser().getText(), "Init");
    EXPECT_EQ (browser().getCurrentPresetPath(), presets().getChildFile ("Init.kvp").getFullPathName());
}

// The file holds mix 0.3 and drive 0.4, and both parameters start at 0.9. After the load the
// locked mix is still 0.9, while drive has moved to 0.4 and so proves that the preset was loaded.
TEST_F (TopBar, ALockedParameterKeepsItsValueWhenAPresetLoads)
{
    const auto p = savePreset ("p.kvp", 0.3f, 0.4f);
    set (Index::mix, 0.9f);
    set (Index::drive, 0.9f);
    openEditor();

    window->knob (QuendalPluginWindow::KnobSlot::mix).setLocked (true);
    // The lock was set on the knob directly, so the window's set of locked parameters is rebuilt
    // by hand before the load that has to respect it.
    window->rebuildLockedParameters();
    browser().selectPreset (p.getFullPathName(), false, true);
    browser().menuItemChosen (browser().getCurrentId());
    deliver();

    EXPECT_NEAR (value (Index::mix), 0.9f, 1.0e-4f);
    EXPECT_NEAR (value (Index::drive), 0.4f, 1.0e-4f);
}

// The menu's texts are built from the same table that the window uses, with a separator after the
// first entry. The second half calls openWebLink directly with a foreign web page and a local
// file; neither may add to the recorded addresses.
TEST_F (TopBar, TheLogoMenuOpensOnlyTheMakersOwnPages)
{
    openEditor();
    window->showLogoMenu();
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));

    juce::StringArray expected;
    for (size_t i = 0; i < QuendalPresetActions::logoLinks.size(); ++i)
    {
        expected.add (QuendalPresetActions::logoLinks[i].text);
        if (i == 0)
            expected.add ("---");
    }
    EXPECT_EQ (menuTexts(), expected);

    ASSERT_TRUE (chooseMenuItem ("Join our Discord server"));
    ASSERT_EQ (services->urls.size(), 1u);
    EXPECT_EQ (services->urls[0].toString (false), "https://www.kelvaro.com/discord");

    window->openWebLink ("https://example.org/");
    window->openWebLink ("file:///etc/passwd");
    EXPECT_EQ (services->urls.size(), 1u);
}

// With notifications off, a click lists a single row, the notice, and must not count as reading:
// the badge still shows the 3 set beforehand.
TEST_F (TopBar, NotificationsSwitchedOffShowOnlyTheNoticeAndKeepTheCount)
{
    ostrel::SettingsStore store;
    store.loadGlobalStore();
    store.setGlobalInt (ostrel::SettingsKeys::notificationsOn, 0);
    ASSERT_TRUE (store.saveGlobalStore());
    openEditor();
    window->notificationBadge->setCount (3);

    window->onNotificationsClicked();

    auto& list = window->notificationWindow->getList();
    ASSERT_EQ (list.getNumRows(), 1);
    EXPECT_EQ (window->notificationBadge->getCount(), 3);
}

// Bypass is locked for good: it offers no padlock and unlocking everything passes it by. Its
// parameter stays in the processor's locked set, so loading a preset cannot switch the plug-in on
// or off.
TEST_F (TopBar, TheBypassSwitchStaysLockedWithoutAPadlock)
{
    openEditor();
    auto& bypass = *window->bypassButton;

    EXPECT_EQ (window->buttonList.getFirst(), &bypass);
    EXPECT_FALSE (bypass.lockable);
    EXPECT_TRUE (bypass.locked);
    EXPECT_FALSE (bypass.lockBadge.isVisible());
    EXPECT_EQ (bypass.getTitle(), "Bypass");

    window->setAllLocked (false);
    EXPECT_TRUE (bypass.locked);
    EXPECT_TRUE (processor->shared.getLockedParameters().contains ("DSPBypass"));
}

TEST_F (TopBar, TheButtonsKeepTheirPicturesWhileTheBackgroundFollowsTheBrightness)
{
    openEditor();
    // Both lambdas fetch the image anew on each call, so they see a picture that has been swapped
    // for a new one as well as one redrawn in place.
    const auto buttonPixel = [this] { return window->saveButton->getNormalImage().getPixelAt (20, 20); };
    const auto backgroundPixel = [this] { return window->background.getImage().getPixelAt (1000, 330); };
    const auto button = buttonPixel(), before = backgroundPixel();

    processor->shared.setBrightness (0.3f);
    window->refreshGraphics();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return backgroundPixel() != before; }, 20000));
    // The wait above ends as soon as the background changes. Running the loop a little longer
    // gives a wrongly changed button picture time to arrive before the comparison.
    runMessageLoop (50);

    EXPECT_EQ (buttonPixel(), button);
}

// Goes through real clicks where the other tests call the handlers, so it checks the wiring. Each
// step builds on the last: previous selects b, next wraps to a, and both the save suggestion and
// the delete question then have to name a.
TEST_F (TopBar, EachButtonClickReachesItsAction)
{
    savePreset ("a.kvp", 0.1f, 0.0f);
    savePreset ("b.kvp", 0.2f, 0.0f);
    openEditor();
    const auto centreOf = [] (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); };

    click (*window->previousButton, centreOf (*window->previousButton));
    // A click takes effect through the message loop, hence the wait. The text is compared again
    // afterwards because a wait that runs out only reports false, while the comparison prints what
    // the browser actually showed.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return browser().getText() == "b"; }));
    EXPECT_EQ (browser().getText(), "b");

    click (*window->nextButton, centreOf (*window->nextButton));
    EXPECT_TRUE (runMessageLoopUntil ([this] { return browser().getText() == "a"; }));
    EXPECT_EQ (browser().getText(), "a");

    click (*window->saveButton, centreOf (*window->saveButton));
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! services->dialogsOfKind (Dialog::Kind::saveFile).empty(); }));
    ASSERT_EQ (services->dialogsOfKind (Dialog::Kind::saveFile).size(), 1u);
    EXPECT_EQ (services->dialogs.back().suggested, presets().getChildFile ("a.kvp"));
    // An empty file cancels the save, so no dialog is left waiting when the delete button is
    // tried. The delete question is refused further down for the same reason.
    services->chooseFile ({});

    click (*window->deleteButton, centreOf (*window->deleteButton));
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! services->dialogsOfKind (Dialog::Kind::question).empty(); }));
    ASSERT_EQ (services->dialogsOfKind (Dialog::Kind::question).size(), 1u);
    EXPECT_EQ (services->dialogs.back().message, "Are you sure you want to delete a?");
    services->answerLastQuestion (false);

    click (*window->logoButton, { 60.0f, 20.0f });
    EXPECT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));

    // The titles the host's accessibility reads.
    EXPECT_EQ (window->previousButton->getTitle(), "Prev Preset");
    EXPECT_EQ (window->presetBox->getTitle(), "Preset Box");
    EXPECT_EQ (window->notificationsButton->getTitle(), "Notifications");
    EXPECT_TRUE (window->notificationsButton->getClickingTogglesState());
}

TEST_F (TopBar, EveryMenuOpensWhollyInsideTheWindowJustBelowItsButton)
{
    QUENDAL_SKIP_UNDER_WINE ("Wine's null graphics driver has no DXGI, which JUCE's vertical-blank dispatcher needs");

    // The menus hang inside the editor (so that they follow its scale): one that ran
    // past the window's edge would be cut off by the host's window.
    openEditor();

    struct Row { const char* name; std::function<void()> open; juce::Component* button; };
    const Row rows[] = {
        { "logo",    [this] { window->showLogoMenu(); },    window->logoButton.get() },
        { "options", [this] { window->showOptionsMenu(); }, window->optionsButton.get() },
        { "presets", [this] { click (*window->presetBox, window->presetBox->getLocalBounds().getCentre().toFloat()); },
                     window->presetBox.get() },
    };

    for (const auto& row : rows)
    {
        // A menu left over from the previous row would satisfy the wait below at once, and the
        // wrong menu would then be measured.
        dismissMenus();
        row.open();
        ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; })) << row.name;

        auto* menu = openMenu();
        // Besides checking where the menu lives, this makes its bounds relative to the window, so
        // they can be compared directly with the window's own area.
        ASSERT_EQ (menu->getParentComponent(), window) << row.name;
        const auto bounds = menu->getBounds();
        const auto button = row.button->getBounds();

        EXPECT_TRUE (window->getLocalBounds().contains (bounds)) << row.name << " " << bounds.toString();
        // The menu's top may lie from one pixel above the button's lower edge to four below it.
        // With a lower edge at 40, tops from 39 to 44 pass.
        EXPECT_GE (bounds.getY(), button.getBottom() - 1) << row.name;
        EXPECT_LE (bounds.getY(), button.getBottom() + 4) << row.name;
        EXPECT_TRUE (bounds.getHorizontalRange().intersects (button.getHorizontalRange())) << row.name;
    }

    dismissMenus();
}

TEST_F (TopBar, AWheelNotchTurnsEverySwitchAndPressesNoButton)
{
    savePreset ("a.kvp", 0.1f, 0.0f);
    savePreset ("b.kvp", 0.2f, 0.0f);
    set (Index::mix, 0.77f);
    openEditor();
    // Panel 1 has to be showing because the notches are sent to positions in the window, and a
    // switch on a hidden panel would not be hit.
    window->setPanel (1);   // the lower panel's switches too

    // A snapshot of every processor parameter, compared exactly, so a notch that moves any value
    // at all is noticed, also one that belongs to no button.
    const auto values = [this]
    {
        std::vector<float> v;
        for (auto* p : processor->getParameters())
            v.push_back (p->getValue());
        return v;
    };

    // Scrolling past the top bar: no preset loaded, nothing randomized, no dialog,
    // menu or panel opened, and no button left drawn down.
    struct Row { const char* name; ostrel::OstrelButton* button; };
    const Row pushButtons[] = {
        { "logo", window->logoButton.get() },           { "previous", window->previousButton.get() },
        { "next", window->nextButton.get() },           { "save", window->saveButton.get() },
        { "delete", window->deleteButton.get() },       { "randomizer", window->randomizerButton.get() },
        { "notifications", window->notificationsButton.get() }, { "options", window->optionsButton.get() },
    };

    const auto before = values();
    const auto shown = browser().getText();

    for (const auto& row : pushButtons)
    {
        const auto centre = row.button->getBounds().getCentre().toFloat();

        // Small and full notches in both directions, since a button might react to only one sign
        // or only above some amount.
        for (const float notch : { 0.195f, -0.195f, 1.0f, -1.0f })
        {
            wheel (*window, centre, notch);
            // A preset load started by the notch would still be a posted message, so it is
            // delivered before the values are compared.
            deliver();

            EXPECT_EQ (values(), before) << row.name;
            EXPECT_EQ (browser().getText(), shown) << row.name;
            EXPECT_TRUE (services->dialogs.empty()) << row.name;
            EXPECT_TRUE (services->urls.empty()) << row.name;
            EXPECT_EQ (openMenu(), nullptr) << row.name;
            EXPECT_FALSE (window->notificationWindow->isVisible()) << row.name;
            EXPECT_FALSE (row.button->getToggleState()) << row.name << " drawn down";
        }
    }

    // Every switch, the bypass first: up turns it on, down off, one notch each.
    ASSERT_EQ (window->buttonList.size(), 12);

    for (auto* button : window->buttonList)
    {
        auto& parameter = *button->getParameter();
        const auto name = parameter.getName (50);
        const auto centre = button->getBounds().getCentre().toFloat();
        // The value is set behind the button's back, and the poll brings the button into line with
        // it. Every switch therefore starts visibly off, so the upward notch has something to
        // change.
        parameter.setValueNotifyingHost (0.0f);
        window->pollParameters();

        wheel (*window, centre, 0.195f);
        EXPECT_EQ (parameter.getValue(), 1.0f) << name;
        EXPECT_TRUE (button->getToggleState()) << name;

        wheel (*window, centre, -0.195f);
        EXPECT_EQ (parameter.getValue(), 0.0f) << name;
        EXPECT_FALSE (button->getToggleState()) << name;
    }
}

// Chooses nearly every enabled item in the three menus, then clicks the notification notices and
// the about panel, and collects each address the window asked to open. The result must be exactly
// the expected pages, each requested once.
TEST_F (TopBar, TheUiOpensExactlyTheMakersPagesAndNothingElse)
{
    ostrel::MemoryClipboard clipboard;
    savePreset ("a.kvp", 0.1f, 0.0f);
    openEditor();
    // Menu items that copy something write to this in-memory clipboard, so running the test leaves
    // the system clipboard alone.
    window->clipboard = &clipboard;

    // Every item of every menu that can be chosen, found by opening the menus.
    std::function<void (const std::function<void()>&, const juce::String&, juce::StringArray&)> leaves;
    // Walks one menu and adds the path of each item that can be chosen, such as "Artwork/Reset".
    // An empty prefix means the top level. It is declared as a std::function first because the
    // lambda calls itself by name. A failed wait leaves only the current call, so the list comes
    // out shorter rather than the test ending there.
    leaves = [&] (const std::function<void()>& open, const juce::String& prefix, juce::StringArray& found)
    {
        dismissMenus();
        open();
        ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; })) << prefix;
        const auto items = prefix.isEmpty() ? menuItems() : openSubmenu (prefix);
        // The items have been collected by now, and the menu is closed before the loop because
        // each recursive call opens it again from the top to reach its submenu.
        dismissMenus();

        for (const auto& item : items)
        {
            if (item.isSeparator || item.isSectionHeader || ! item.isEnabled)
                continue;

            const auto path = prefix.isEmpty() ? item.text : prefix + "/" + item.text;

            if (item.hasSubMenu)
                leaves (open, path, found);
            else
                found.add (path);
        }
    };

    struct Menu { const char* name; std::function<void()> open; };
    const Menu menus[] = {
        { "logo", [this] { window->showLogoMenu(); } },
        { "options", [this] { window->showOptionsMenu(); } },
        { "presets", [this] { click (*window->presetBox, window->presetBox->getLocalBounds().getCentre().toFloat()); } },
    };

    for (const auto& menu : menus)
    {
        juce::StringArray paths;
        leaves (menu.open, {}, paths);
        // A walk that found nothing would make the loop below pass without choosing an item.
        EXPECT_GT (paths.size(), 1) << menu.name;

        for (const auto& path : paths)
        {
            // A GPU context needs a display (the on-screen tests attach one), and the
            // brightness and contrast values all run the one artwork refresh that
            // "Artwork/Reset" runs too.
            if (path == "GPU Drawing" || path.startsWith ("Artwork/Brightness/") || path.startsWith ("Artwork/Contrast/"))
                continue;

            dismissMenus();
            menu.open();
            ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; })) << path;
            EXPECT_TRUE (chooseMenuItem (path)) << menu.name << ": " << path;
            // Some items start work that covers the window with the loading overlay. Waiting until
            // it has gone keeps the next choice from landing in the middle of that work.
            EXPECT_TRUE (runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }, 20000)) << path;
        }
    }

    // The notices the notification window shows by itself, off and on, and the about
    // panel: a click on them opens nothing.
    for (const bool notificationsOn : { false, true })
    {
        ostrel::SettingsStore store;
        store.loadGlobalStore();
        store.setGlobalInt (ostrel::SettingsKeys::notificationsOn, notificationsOn ? 1 : 0);
        ASSERT_TRUE (store.saveGlobalStore());

        window->onNotificationsClicked();
        auto& list = window->notificationWindow->getList();
        ASSERT_EQ (list.getNumRows(), 1);
        click (*list.getRow (0), { 40.0f, 20.0f });
    }

    window->onAboutClicked();
    click (*window->aboutPanel, window->aboutPanel->getLocalBounds().getCentre().toFloat());

    juce::StringArray opened;
    // Duplicates are dropped and the rest sorted, because the order in which the pages were opened
    // depends on the menus. Passing true keeps any query parameters in the text, so an unexpected
    // one would show up as a difference.
    for (const auto& url : services->urls)
        opened.addIfNotAlreadyThere (url.toString (true));
    opened.sort (false);

    const juce::StringArray expected { "https://www.kelvaro.com/", "https://www.kelvaro.com/bluesky",
                                       "https://www.kelvaro.com/discord", "https://www.kelvaro.com/facebook",
                                       "https://www.kelvaro.com/instagram", "https://www.kelvaro.com/quendal",
                                       "https://www.kelvaro.com/youtube" };
    EXPECT_EQ (opened, expected);
    // Counts the raw requests, since the list above has lost its duplicates and could not reveal a
    // page opened twice.
    EXPECT_EQ (services->urls.size(), (size_t) expected.size()) << "each once, from its own item";
}
