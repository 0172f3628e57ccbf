#include "QuendalPluginWindowParts.h"

// The options menu: rebuilt at every opening, so that its ticks show the state as it is.

namespace
{
    struct Adjustment { const char* text; float value; };

    constexpr std::array<Adjustment, 13> adjustments {{
        { "-30%", -0.3f }, { "-25%", -0.25f }, { "-20%", -0.2f }, { "-15%", -0.15f }, { "-10%", -0.1f },
        { "-5%", -0.05f }, { "0%", 0.0f }, { "+5%", 0.05f }, { "+10%", 0.1f }, { "+15%", 0.15f },
        { "+20%", 0.2f }, { "+25%", 0.25f }, { "+30%", 0.3f },
    }};

    // scale is what a click applies; lowest and highest only decide which entry is ticked, so a
    // window dragged to an in-between size still has a tick.
    struct SizeChoice { const char* text; double scale, lowest, highest; bool lowestIncluded; };

    // The ticks cover 0.5 .. 2 without a gap: 100 % takes a little either side of 1.
    constexpr std::array<SizeChoice, 3> sizeChoices {{
        { "75%",  0.75, 0.5,  0.99, true },
        { "100%", 1.0,  0.99, 1.01, true },
        { "125%", 1.25, 1.01, 2.0,  false },
    }};

    bool sizeIsTicked (const SizeChoice& c, double scale)
    {
        // The limits are shared between neighbours but claimed once: 0.99 and 1.01 both tick 100%,
        // 0.98 ticks 75% and 1.5 ticks 125%. A scale below 0.5 or above 2 ticks nothing.
        if (c.scale == 1.0)
            return scale >= c.lowest && scale <= c.highest;

        if (c.lowestIncluded)
            return scale >= c.lowest && scale < c.highest;

        return scale > c.lowest && scale <= c.highest;
    }

    /** The product's page on the maker's site, beside the logo menu's pages. */
    constexpr const char* makerWebPage = "https://www.kelvaro.com/quendal";
}

void QuendalPluginWindow::buildOptionsMenu()
{
    optionsMenu.clear();

    juce::PopupMenu state;
    state.addItem ("Copy State", [this] { onCopyState(); });
    state.addItem ("Paste State", [this] { onPasteState(); });
    optionsMenu.addSubMenu ("State", state);
    optionsMenu.addSeparator();

    settings.loadGlobalStore();
    const bool notificationsOn = settings.getGlobalBool (ostrel::SettingsKeys::notificationsOn, true);
    optionsMenu.addItem ("Notifications", true, notificationsOn, [this, notificationsOn] { onToggleNotifications (notificationsOn); });

    optionsMenu.addItem ("Left-Handed Mouse", true, processor->leftHandedMouse, [this] { onToggleSwapMouseButtons(); });
    optionsMenu.addSeparator();

    processor->gpuDrawing = settings.getGlobalBool (ostrel::SettingsKeys::accelerateGui, false);
    optionsMenu.addItem ("GPU Drawing", true, processor->gpuDrawing, [this] { onToggleOpenGL(); });

    juce::PopupMenu brightnessMenu, contrastMenu;
    const auto artworkNow = processor->shared.getArtwork();

    for (const auto& a : adjustments)
    {
        const auto value = a.value;
        brightnessMenu.addItem (a.text, true, value == artworkNow.brightness, [this, value] { onBrightnessChosen (value); });
        contrastMenu.addItem (a.text, true, value == artworkNow.contrast, [this, value] { onContrastChosen (value); });
    }

    juce::PopupMenu artwork;
    artwork.addSubMenu ("Brightness", brightnessMenu);
    artwork.addSubMenu ("Contrast", contrastMenu);
    artwork.addSeparator();
    artwork.addItem ("Reset", [this] { onResetImageAdjustments(); });
    optionsMenu.addSubMenu ("Artwork", artwork);

    juce::PopupMenu sizes;
    const auto scaleNow = processor->shared.getWindowScale();

    for (const auto& c : sizeChoices)
    {
        const auto scale = c.scale;
        sizes.addItem (c.text, true, sizeIsTicked (c, scaleNow), [this, scale] { onGuiSizeChosen (scale); });
    }

    optionsMenu.addSubMenu ("Window Size", sizes);
    optionsMenu.addSeparator();

    optionsMenu.addItem ("Visit Kelvaro Online", [this] { openOptionsWebPage(); });
    optionsMenu.addItem ("About Quendal", [this] { onAboutClicked(); });
}

void QuendalPluginWindow::showOptionsMenu()
{
    buildOptionsMenu();
    // Returns at once; the entry's handler runs later, from the message loop.
    optionsMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton.get()));
}

void QuendalPluginWindow::onCopyState()
{
    // A clipboard set on the window takes precedence over the system's one.
    processor->copyStateToClipboard (clipboard != nullptr ? *clipboard : ostrel::Clipboard::system());
}

void QuendalPluginWindow::onPasteState()
{
    processor->pasteStateFromClipboard (clipboard != nullptr ? *clipboard : ostrel::Clipboard::system());
}

void QuendalPluginWindow::onToggleNotifications (bool wasOn)
{
    // Loading first keeps the save below from writing back outdated values of the other keys.
    settings.loadGlobalStore();
    // Stored as 0 or 1 and read back with getGlobalBool.
    settings.setGlobalInt (ostrel::SettingsKeys::notificationsOn, wasOn ? 0 : 1);
    settings.saveGlobalStore();
}

void QuendalPluginWindow::onToggleSwapMouseButtons()
{
    settings.loadGlobalStore();
    processor->leftHandedMouse = ! processor->leftHandedMouse;
    settings.setGlobalInt (ostrel::SettingsKeys::leftHandedMouse, processor->leftHandedMouse ? 1 : 0);
    settings.saveGlobalStore();

    // The widgets hold copies of the flag, so existing ones have to be told. The bypass switch is
    // in buttonList and is reached too.
    for (auto* k : knobList)
        k->swapMouseButtons = processor->leftHandedMouse;

    for (auto* b : buttonList)
        b->swapMouseButtons = processor->leftHandedMouse;
}

void QuendalPluginWindow::onToggleOpenGL()
{
    processor->gpuDrawing = ! processor->gpuDrawing;
    settings.loadGlobalStore();
    settings.setGlobalInt (ostrel::SettingsKeys::accelerateGui, processor->gpuDrawing ? 1 : 0);
    settings.saveGlobalStore();
    // Applied last, when the new choice is already stored.
    setGpuDrawing (processor->gpuDrawing);
}

void QuendalPluginWindow::onBrightnessChosen (float value)
{
    processor->shared.setBrightness (value);
    processor->saveGlobalSettings();
    refreshGraphics();
}

void QuendalPluginWindow::onContrastChosen (float value)
{
    processor->shared.setContrast (value);
    processor->saveGlobalSettings();
    refreshGraphics();
}

void QuendalPluginWindow::onResetImageAdjustments()
{
    processor->shared.setArtwork ({});
    processor->saveGlobalSettings();
    refreshGraphics();
}

void QuendalPluginWindow::onGuiSizeChosen (double scale)
{
    processor->shared.setWindowScale (scale);
    editor->setBounds (editor->getX(), editor->getY(),
                       (int) (scale * QuendalEditor::designWidth), (int) (scale * QuendalEditor::designHeight));
    processor->saveGlobalSettings();
}

void QuendalPluginWindow::openOptionsWebPage()
{
    ostrel::PlatformServices::get().openUrl (juce::URL (makerWebPage));
}

void QuendalPluginWindow::onAboutClicked()
{
    aboutPanel->show();
}
