// The options menu: its entries and ticks, rebuilt at every opening, and what each
// entry does.

#include "WindowTestSupport.h"
#include "support/RecordingPlatformServices.h"

using window_tests::Index;
using window_tests::OpenEditor;

// Each test starts with the editor already open. Ticks are worked out when a menu opens, so a test
// sets the processor first and opens the menu afterwards; after a choice it calls
// deliverPostedMessages() before it checks the effect.
class OptionsMenu : public OpenEditor
{
protected:
    // Dismissing comes first, so the base class's teardown begins with no menu open.
    void TearDown() override
    {
        dismissMenus();
        OpenEditor::TearDown();
    }

    /** Opens the menu from the Options button and, along a path ("Artwork/Brightness"),
        its submenus, walking the highlight with the menu's own keys as a user does. */
    std::vector<testing_support::MenuItemInfo> openAt (const juce::String& submenuPath = {})
    {
        // A menu still open from an earlier call would satisfy the wait below at once, and its old
        // ticks would be read instead of fresh ones.
        dismissMenus();
        window->showOptionsMenu();
        runMessageLoopUntil ([] { return openMenu() != nullptr; });
        return openSubmenu (submenuPath);
    }

    /** Chooses an item of the menu as it opens from the Options button. */
    void choose (const juce::String& path)
    {
        dismissMenus();
        window->showOptionsMenu();
        runMessageLoopUntil ([] { return openMenu() != nullptr; });
        chooseMenuItem (path);
    }

    // Keeps the menu's order. With nothing ticked the joined text is "", which is what the rows
    // without a tick expect.
    static juce::StringArray tickedTexts (const std::vector<testing_support::MenuItemInfo>& items)
    {
        juce::StringArray ticked;

        for (const auto& i : items)
            if (i.isTicked)
                ticked.add (i.text);

        return ticked;
    }
};

TEST_F (OptionsMenu, HoldsEveryEntryInItsOrder)
{
    openAt();
    EXPECT_EQ (menuTexts().joinIntoString ("|"),
               "State|---|Notifications|Left-Handed Mouse|---|GPU Drawing|Artwork|Window Size|---|Visit Kelvaro Online|About Quendal");

    openAt ("Artwork");
    EXPECT_EQ (menuTexts().joinIntoString ("|"), "Brightness|Contrast|---|Reset");

    openAt ("Artwork/Brightness");
    EXPECT_EQ (menuTexts().joinIntoString ("|"), "-30%|-25%|-20%|-15%|-10%|-5%|0%|+5%|+10%|+15%|+20%|+25%|+30%");
}

TEST_F (OptionsMenu, TicksTheWindowSizeByTheProcessorsScale)
{
    struct Row { double scale; const char* ticked; };
    // The neighbouring rows pin the edges of the ranges: 0.98 still ticks 75% and 0.99 already
    // ticks 100%, 1.01 ticks 100% and 1.02 ticks 125%. The values 0.4 and 2.1 lie outside 0.5 to
    // 2.0 and tick nothing.
    const Row rows[] = { { 0.5, "75%" }, { 0.98, "75%" }, { 0.99, "100%" }, { 1.01, "100%" }, { 1.02, "125%" },
                         { 2.0, "125%" }, { 0.4, "" }, { 2.1, "" } };

    for (const auto& row : rows)
    {
        processor->shared.setWindowScale (row.scale);
        // Joining all ticks also catches a second one: two ticked sizes would read "75%|100%" and
        // fail.
        EXPECT_EQ (tickedTexts (openAt ("Window Size")).joinIntoString ("|"), row.ticked) << row.scale;
    }
}

TEST_F (OptionsMenu, TicksTheBrightnessAndContrastThatEqualTheProcessorsExactly)
{
    struct Row { float brightness, contrast; const char* brightnessTick; const char* contrastTick; };
    // 0.07 falls between the +5% and +10% items and ticks neither, so there is no rounding to the
    // nearest step. Brightness and contrast differ in the later rows, which shows that each
    // submenu reads its own value.
    const Row rows[] = { { 0.0f, 0.0f, "0%", "0%" }, { 0.05f, -0.3f, "+5%", "-30%" }, { 0.07f, 0.25f, "", "+25%" } };

    for (const auto& row : rows)
    {
        processor->shared.setBrightness (row.brightness);
        processor->shared.setContrast (row.contrast);
        EXPECT_EQ (tickedTexts (openAt ("Artwork/Brightness")).joinIntoString ("|"), row.brightnessTick);
        EXPECT_EQ (tickedTexts (openAt ("Artwork/Contrast")).joinIntoString ("|"), row.contrastTick);
    }
}

TEST_F (OptionsMenu, TheTogglesAreTickedByTheirSettingsAndWriteThemBack)
{
    struct Row { const char* item; const char* key; bool defaultValue; };
    const Row rows[] = { { "Notifications", ostrel::SettingsKeys::notificationsOn, true },
                         { "Left-Handed Mouse", ostrel::SettingsKeys::leftHandedMouse, false },
                         { "GPU Drawing", ostrel::SettingsKeys::accelerateGui, false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.item);
        // The row works from whatever the setting holds now, and its second toggle puts that value
        // back.
        const bool before = globalSetting (row.key, row.defaultValue);
        auto find = [&row] (const std::vector<testing_support::MenuItemInfo>& items)
        {
            return std::find_if (items.begin(), items.end(), [&row] (auto& i) { return i.text == row.item; })->isTicked;
        };

        EXPECT_EQ (find (openAt()), before);
        // Uses the menu that openAt() has just left open; choose() further down opens one for
        // itself.
        chooseMenuItem (row.item);
        ASSERT_TRUE (deliverPostedMessages());
        EXPECT_EQ (globalSetting (row.key, row.defaultValue), ! before);
        EXPECT_EQ (find (openAt()), ! before);

        choose (row.item);
        ASSERT_TRUE (deliverPostedMessages());
        EXPECT_EQ (globalSetting (row.key, row.defaultValue), before);
    }
}

TEST_F (OptionsMenu, LeftHandedMouseSwapsEveryKnobAndButtonButNoBox)
{
    const bool before = processor->leftHandedMouse;
    choose ("Left-Handed Mouse");
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_EQ (processor->leftHandedMouse, ! before);

    for (auto* k : window->knobList)
        EXPECT_EQ (k->swapMouseButtons, ! before);

    for (auto* b : window->buttonList)
        EXPECT_EQ (b->swapMouseButtons, ! before);

    EXPECT_TRUE (window->bypassButton->swapMouseButtons == ! before);

    // The expected value does not depend on the setting: a box keeps its buttons unswapped in
    // either state.
    for (auto* b : window->boxList)
        EXPECT_FALSE (b->swapMouseButtons);

    // Toggles a second time, directly on the window, to undo the change made through the menu.
    window->onToggleSwapMouseButtons();
}

TEST_F (OptionsMenu, ASizeItemResizesTheEditorAndSavesTheScale)
{
    struct Row { const char* item; int width, height; double scale; };
    // The design size is 1000 by 330 and half pixels are dropped: 330 * 0.75 = 247.5 gives 247,
    // and 330 * 1.25 = 412.5 gives 412. The 100% row comes last, so the saved scale ends at 1.0.
    const Row rows[] = { { "75%", 750, 247, 0.75 }, { "125%", 1250, 412, 1.25 }, { "100%", 1000, 330, 1.0 } };

    for (const auto& row : rows)
    {
        choose (juce::String ("Window Size/") + row.item);
        ASSERT_TRUE (deliverPostedMessages());

        EXPECT_EQ (editor->getWidth(), row.width);
        EXPECT_EQ (editor->getHeight(), row.height);
        EXPECT_DOUBLE_EQ (productSetting ("WindowSize", 0.0), row.scale);
    }
}

TEST_F (OptionsMenu, ABrightnessChoiceSavesAndRecomputesEvenWhenAlreadyTicked)
{
    // Makes +10% the ticked item before it is chosen, so a handler that skipped an unchanged value
    // would not start the recomputation.
    processor->shared.setBrightness (0.1f);
    choose ("Artwork/Brightness/+10%");
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_FLOAT_EQ (processor->shared.getArtwork().brightness, 0.1f);
    // The tolerance is needed because the float 0.1f, widened to double, is not exactly 0.1.
    EXPECT_NEAR (productSetting ("Brightness", 0.0), 0.1, 1.0e-6);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }, 10000));

    // Chosen only after the overlay has gone, so that two recomputations do not overlap.
    choose ("Artwork/Contrast/-15%");
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_FLOAT_EQ (processor->shared.getArtwork().contrast, -0.15f);
    runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }, 10000);

    choose ("Artwork/Reset");
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (processor->shared.getArtwork().brightness, 0.0f);
    EXPECT_EQ (processor->shared.getArtwork().contrast, 0.0f);
    // The fallback of 1.0 makes a missing setting fail; with 0.0 it would look like a successful
    // reset.
    EXPECT_EQ (productSetting ("Contrast", 1.0), 0.0);
    runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }, 10000);
}

TEST_F (OptionsMenu, CopiesAndPastesTheStateThroughTheClipboard)
{
    // A clipboard in memory keeps the test off the desktop's own and lets it read what was copied.
    ostrel::MemoryClipboard clipboard;
    window->clipboard = &clipboard;

    set (Index::mix, 0.2f);
    choose ("State/Copy State");
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (clipboard.getText().contains ("Quendal_SETTINGS"));

    // The value has to move away from 0.2 in between, or the check below would pass even if
    // pasting did nothing.
    set (Index::mix, 0.9f);
    choose ("State/Paste State");
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_NEAR (parameter (Index::mix).getValue(), 0.2f, 1.0e-6);
}

TEST_F (OptionsMenu, TheWebPageAndAboutEntriesGoThroughThePlatformAndTheAboutPanel)
{
    testing_support::ScopedPlatformServices installed;
    auto& services = *installed;

    choose ("Visit Kelvaro Online");
    ASSERT_TRUE (deliverPostedMessages());
    // Asserted, because the next line indexes the first address.
    ASSERT_EQ (services.urls.size(), 1u);
    EXPECT_TRUE (services.urls[0].toString (false).startsWith ("https://"));

    choose ("About Quendal");
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (window->aboutPanel->isVisible());
}

TEST_F (OptionsMenu, DismissingChangesNothing)
{
    const auto scale = processor->shared.getWindowScale();
    const auto brightness = processor->shared.getArtwork().brightness;
    openAt();
    dismissMenus();
    // Anything the dismissal had posted gets its chance to run before the comparisons.
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_EQ (processor->shared.getWindowScale(), scale);
    EXPECT_EQ (processor->shared.getArtwork().brightness, brightness);
    EXPECT_FALSE (window->loadingOverlay->isVisible());
    EXPECT_FALSE (window->aboutPanel->isVisible());
}
