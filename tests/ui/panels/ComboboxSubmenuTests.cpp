/*
 * Checks the preset browser, which turns the presets folder on disk into a nested menu and steps
 * through it by item id. The tests write files, make the browser rebuild or select, and compare
 * the menu flattened to text, the current id and path, and the shown name. The browser is built
 * before a test adds its files, so a rebuild or a refreshing selection has to come before they
 * show in the menu. Change messages arrive through the message loop, so they are counted only
 * after it has run.
 */
#include "support/UiTestFixture.h"
#include "support/RecordingPlatformServices.h"
#include "support/TestDataRoot.h"
#include "ui/panels/ComboboxSubmenu.h"
#include "support/WineSkip.h"

namespace
{
    using ostrel::ComboboxSubmenu;

    /** One menu level as text: "name=id", "[Folder]", "---"; submenus follow in braces. */
    juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray parts;

        // The iterator stays on one level by default, so folders are followed by the recursion
        // below. An empty folder still has a submenu and comes out as "[Empty]{}".
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                parts.add ("---");
            else if (item.subMenu != nullptr)
                parts.add ("[" + item.text + "]{" + describe (*item.subMenu) + "}");
            else
                parts.add (item.text + "=" + juce::String (item.itemID) + (item.isTicked ? "*" : ""));
        }

        return parts.joinIntoString (" ");
    }

    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override  { ++count; }
        int count = 0;
    };

    /** Hangs menus from the browser's parent, as the product's look-and-feel does, so
        they open without a display. */
    struct MenuInParent : juce::LookAndFeel_V4
    {
        // The menu becomes a child of the returned component. With a null result JUCE gives the
        // menu a desktop window of its own.
        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& o) override
        {
            auto* target = o.getTargetComponent();
            return target != nullptr ? target->getParentComponent() : nullptr;
        }
    };

    class ComboboxSubmenuTest : public testing_support::UiTest
    {
    protected:
        ComboboxSubmenuTest()
        {
            browser.addChangeListener (&changes);
            browser.setBounds (0, 0, 202, 25);
        }

        ~ComboboxSubmenuTest() override
        {
            // changes is declared after browser and destroyed before it, so it has to be
            // unregistered while both still exist.
            browser.removeChangeListener (&changes);
        }

        juce::File presets() const  { return ostrel::SettingsStore().getPresetsFolder(); }

        juce::File addPreset (const juce::String& relativePath) const
        {
            const auto file = presets().getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (file.replaceWithText ("<Quendal_SETTINGS/>"));
            return file;
        }

        // The count is never set back, so a test that expects one message from each of three steps
        // reads 1, 2 and 3.
        int changeMessages()
        {
            EXPECT_TRUE (deliverPostedMessages());
            return changes.count;
        }

        testing_support::TestDataRoot root;
        ComboboxSubmenu browser;
        ChangeCounter changes;
    };
}

TEST_F (ComboboxSubmenuTest, ListsSubFoldersFirstThenPresetsInNaturalOrderNumberedDepthFirst)
{
    for (auto name : { "B.kvp", "a.kvp", "Pad 10.kvp", "Pad 9.kvp", "Bass/x.kvp", "notes.txt" })
        addPreset (name);
    presets().getChildFile ("Empty").createDirectory();

    browser.rebuildMenu (false);

    // Folders come before files, and ids are given on the way down, so x inside Bass gets 1 before
    // a gets 2. Sorting ignores case (a before B) and compares numbers by value (9 before 10).
    // notes.txt is left out, and an empty folder uses no id.
    EXPECT_EQ (describe (browser.getMenu()),
               "[Bass]{x=1} [Empty]{} a=2 B=3 Pad 9=4 Pad 10=5 --- Open presets folder=99999");
    // The next free id is one past the last preset's 5, and the path of id n is at index n - 1.
    EXPECT_EQ (browser.getNextId(), 6);
    EXPECT_EQ (browser.getPresetPaths()[0], presets().getChildFile ("Bass/x.kvp").getFullPathName());
}

TEST_F (ComboboxSubmenuTest, APresetIsNamedByTheTextBeforeItsLastDot)
{
    // Only the last dot counts, so "Take 1.2.kvp" keeps its inner one. A name whose only dot comes
    // first would become empty and is shown whole. The files need not exist; none is created here.
    const struct { const char* fileName; const char* shown; } cases[] = {
        { "Take 1.2.kvp", "Take 1.2" }, { ".kvp", ".kvp" }, { "Lead.kvp", "Lead" }, { "plain", "plain" } };

    for (const auto& c : cases)
        EXPECT_EQ (ComboboxSubmenu::presetNameOf (presets().getChildFile (c.fileName).getFullPathName()),
                   juce::String (c.shown)) << c.fileName;
}

TEST_F (ComboboxSubmenuTest, NextAndPreviousWrapAroundThroughTheWholeTree)
{
    for (auto name : { "a.kvp", "b.kvp", "Sub/s.kvp" })
        addPreset (name);

    // The files are new to the browser, so this selection has to refresh the menu as well. The
    // order is then Sub/s = 1, a = 2, b = 3.
    browser.selectPreset (presets().getChildFile ("b.kvp").getFullPathName(), false, true);
    ASSERT_EQ (browser.getCurrentId(), 3);
    EXPECT_EQ (browser.getText(), "b");

    browser.selectNextPreset();
    EXPECT_EQ (browser.getCurrentId(), 1) << "past the last comes the first, inside its submenu";
    EXPECT_EQ (browser.getText(), "s");
    EXPECT_EQ (describe (browser.getMenu()), "[Sub]{s=1*} a=2 b=3 --- Open presets folder=99999");
    EXPECT_EQ (changeMessages(), 1);

    browser.selectPreviousPreset();
    EXPECT_EQ (browser.getCurrentId(), 3) << "before the first comes the last";
    EXPECT_EQ (changeMessages(), 2);

    browser.setCurrentId (0);
    browser.selectPreviousPreset();
    EXPECT_EQ (browser.getCurrentId(), 3) << "with none current, the last";
    EXPECT_EQ (changeMessages(), 3);
}

TEST_F (ComboboxSubmenuTest, AStaleCurrentIdNeverStepsToNoPreset)
{
    for (auto name : { "a.kvp", "b.kvp", "c.kvp", "d.kvp" })
        addPreset (name);

    browser.selectPreset (presets().getChildFile ("d.kvp").getFullPathName(), false, true);
    ASSERT_EQ (browser.getCurrentId(), 4);

    // Two presets go while the menu still counts four; then the menu is rebuilt.
    presets().getChildFile ("c.kvp").deleteFile();
    presets().getChildFile ("d.kvp").deleteFile();
    browser.rebuildMenu (false);
    ASSERT_EQ (browser.getNextId(), 3);

    // Counting down from the old 4 would give 3, which no preset has now, so the step goes to the
    // last one, 2.
    browser.selectPreviousPreset();
    EXPECT_EQ (browser.getCurrentPresetPath(), presets().getChildFile ("b.kvp").getFullPathName());

    // While a deferred rebuild waits, no preset is current (-1).
    browser.rebuildMenu (true);
    ASSERT_EQ (browser.getCurrentId(), -1);
    // Counting up from -1 would give 0, which is no preset either, so the step has to land on the
    // first.
    browser.selectNextPreset();
    EXPECT_EQ (browser.getCurrentPresetPath(), presets().getChildFile ("a.kvp").getFullPathName());

    browser.rebuildMenu (true);
    browser.selectPreviousPreset();
    EXPECT_EQ (browser.getCurrentPresetPath(), presets().getChildFile ("b.kvp").getFullPathName());
}

TEST_F (ComboboxSubmenuTest, WithoutPresetsStepsShowNothingAndStillTellTheListeners)
{
    browser.selectNextPreset();
    EXPECT_EQ (browser.getText(), "");
    EXPECT_EQ (browser.getCurrentPresetPath(), "");
    EXPECT_EQ (describe (browser.getMenu()), "Open presets folder=99999");
    EXPECT_EQ (changeMessages(), 1);
}

TEST_F (ComboboxSubmenuTest, InitNamesTheInitPresetsOwnItemOrNone)
{
    for (auto name : { "Aaa.kvp", "Init.kvp", "Sub/z.kvp" })
        addPreset (name);

    // "Init " is how a new processor names its preset before any file is loaded.
    for (auto text : { "Init", "Init " })
    {
        // Clears the last round's result, so the second spelling cannot pass on the first one's
        // selection.
        browser.setCurrentId (0);
        browser.selectPreset (text, false, true);
        EXPECT_EQ (browser.getText(), "Init");
        EXPECT_EQ (browser.getCurrentPresetPath(), presets().getChildFile ("Init.kvp").getFullPathName()) << text;
    }

    presets().getChildFile ("Init.kvp").deleteFile();
    // The id drops from the deleted file's 3 to 0 here, unlike the path of a missing file, which
    // leaves the current id alone.
    browser.selectPreset ("Init ", false, true);
    EXPECT_EQ (browser.getText(), "Init");
    EXPECT_EQ (browser.getCurrentId(), 0) << "not the first item, which is some other preset";
}

TEST_F (ComboboxSubmenuTest, SelectingAMissingFileShowsItsNameAndKeepsTheCurrentItem)
{
    addPreset ("a.kvp");
    const auto b = addPreset ("b.kvp");
    browser.selectPreset (b.getFullPathName(), false, true);
    ASSERT_EQ (browser.getCurrentId(), 2);

    browser.selectPreset (presets().getChildFile ("gone.kvp").getFullPathName(), false, false);
    EXPECT_EQ (browser.getText(), "gone");
    EXPECT_EQ (browser.getCurrentId(), 2);

    // The second argument asks for the text to be shown unchanged, so the extension stays.
    browser.selectPreset ("shown as it is.kvp", true, false);
    EXPECT_EQ (browser.getText(), "shown as it is.kvp");
    EXPECT_EQ (changeMessages(), 0);
}

TEST_F (ComboboxSubmenuTest, FolderLinksLeadingBackUpTheTreeEndTheListing)
{
    QUENDAL_SKIP_UNDER_WINE ("Wine 8 makes no symbolic links");

    addPreset ("top.kvp");
    addPreset ("Sub/inner.kvp");
    addPreset ("Other/o.kvp");
    const auto sub = presets().getChildFile ("Sub");
    // createSymbolicLink is called on the target and given the place of the link: up leads to the
    // presets folder, self to Sub and side to Other.
    ASSERT_TRUE (presets().createSymbolicLink (sub.getChildFile ("up"), true));
    ASSERT_TRUE (sub.createSymbolicLink (sub.getChildFile ("self"), true));
    ASSERT_TRUE (presets().getChildFile ("Other").createSymbolicLink (sub.getChildFile ("side"), true));

    browser.rebuildMenu (false);

    // up and self lead back to a folder that is being listed, and following them would never end,
    // so they are left out. side leads to a folder beside Sub and is listed again: o appears as 1
    // and, through the link, as 2.
    EXPECT_EQ (describe (browser.getMenu()),
               "[Other]{o=1} [Sub]{[side]{o=2} inner=3} top=4 --- Open presets folder=99999");
}

TEST_F (ComboboxSubmenuTest, ADeferredRebuildWaitsASecondWithNoPresetCurrent)
{
    const auto a = addPreset ("a.kvp");
    browser.selectPreset (a.getFullPathName(), false, true);
    addPreset ("b.kvp");

    browser.rebuildMenu (true);
    EXPECT_EQ (browser.getCurrentId(), -1);
    EXPECT_EQ (browser.getNextId(), 2) << "nothing rebuilt yet";

    // The rebuild happens from the message loop. 3000 ms is only the upper limit, as the wait ends
    // once b has raised the next id from 2 to 3.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return browser.getNextId() == 3; }, 3000));
    EXPECT_EQ (describe (browser.getMenu()), "a=1 b=2 --- Open presets folder=99999");
}

TEST_F (ComboboxSubmenuTest, TheMenuPicksAPresetAndOpensThePresetsFolder)
{
    QUENDAL_SKIP_UNDER_WINE ("Wine's null graphics driver has no DXGI, which JUCE's vertical-blank dispatcher needs");

    testing_support::ScopedPlatformServices services;
    MenuInParent lookAndFeel;
    juce::Component parent;
    parent.setBounds (0, 0, 400, 300);
    parent.setLookAndFeel (&lookAndFeel);
    parent.addAndMakeVisible (browser);

    addPreset ("a.kvp");
    addPreset ("Bass/x.kvp");
    // There is no Init.kvp, so this sets the text without making a preset current, and the folder
    // item must leave that text alone.
    browser.selectPreset ("Init", false, true);

    click (browser, { 100.0f, 12.0f });
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    EXPECT_EQ (menuTexts(), juce::StringArray ({ "Bass", "a", "---", "Open presets folder" }));

    ASSERT_TRUE (chooseMenuItem ("Open presets folder"));
    ASSERT_EQ (services->folders.size(), 1u);
    EXPECT_EQ (services->folders[0], presets());
    EXPECT_TRUE (services->dialogs.empty());
    EXPECT_EQ (browser.getText(), "Init");
    EXPECT_EQ (changeMessages(), 0);

    // Without a file browser to start, the user is told where the presets are.
    services->folderOpens = false;
    click (browser, { 100.0f, 12.0f });
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    ASSERT_TRUE (chooseMenuItem ("Open presets folder"));
    ASSERT_EQ (services->dialogs.size(), 1u);
    EXPECT_EQ (services->dialogs[0].title, ostrel::ComboboxSubmenu::noFileBrowserTitle);
    EXPECT_TRUE (services->dialogs[0].message.contains (presets().getFullPathName()));
    EXPECT_EQ (services->dialogs[0].associated, &browser);
    EXPECT_EQ (changeMessages(), 0);

    click (browser, { 100.0f, 12.0f });
    ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; }));
    // The slash leads into the submenu. This is the first choice that picks a preset, so the
    // message count goes from 0 to 1.
    ASSERT_TRUE (chooseMenuItem ("Bass/x"));
    EXPECT_EQ (browser.getText(), "x");
    EXPECT_EQ (browser.getCurrentPresetPath(), presets().getChildFile ("Bass/x.kvp").getFullPathName());
    EXPECT_EQ (changeMessages(), 1);

    // browser belongs to the fixture and outlives the local parent, so the menus are closed and
    // browser is taken out before parent and lookAndFeel go.
    dismissMenus();
    parent.removeChildComponent (&browser);
    parent.setLookAndFeel (nullptr);
}
