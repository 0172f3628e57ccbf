#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "../../core/settings/SettingsStore.h"

#include <functional>

namespace ostrel
{

/** The preset browser: a label with the current preset's name that opens a menu of
    the preset files, one submenu per sub-folder, and an item that shows the presets
    folder in the system's file browser.

    Items are numbered 1, 2, ... depth first through the folder tree (every level lists
    its sub-folders first, then its presets, each in natural name order), so the root's
    own presets come last. The browser remembers which item is current and steps
    through them with wrap-around; it tells its change listeners when the user picked a
    preset and never loads one itself.

    Folder links are followed, but never back into a folder already on the way down and
    never deeper than maxFolderDepth, so a link that points up the tree cannot make the
    menu endless.

    Message thread only.
*/
class ComboboxSubmenu : public juce::Component,
                        public juce::ChangeBroadcaster,
                        private juce::Timer
{
public:
    static constexpr int openFolderItemId = 99999;
    static constexpr int maxFolderDepth = 16;
    static constexpr int deferredRebuildMs = 1000;
    static constexpr int itemHeight = 24;
    static constexpr int maxColumns = 2;
    static constexpr float labelFontHeight = 14.0f;
    static constexpr juce::uint32 labelColour = 0xffd2d2d2;

    static constexpr const char* presetPattern = "*.kvp";
    static constexpr const char* initPresetName = "Init";
    static constexpr const char* openFolderText = "Open presets folder";
    static constexpr const char* noFileBrowserTitle = "Presets Folder";

    ComboboxSubmenu();
    ~ComboboxSubmenu() override;

    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override;

    /** Takes the look-and-feel for itself (when it differs) and for its menu. */
    void applyLookAndFeel (juce::LookAndFeel&);

    /** Deferred: no preset is current until the menu is rebuilt a second later. */
    void rebuildMenu (bool deferred);

    /** The menu's result: a preset id makes it current and tells the listeners; the
        folder item shows the presets folder and changes nothing. */
    void menuItemChosen (int id);

    /** "" when no listed preset is current. */
    juce::String getCurrentPresetPath() const;

    /** The next listed preset, the first after the last; tells the listeners. */
    void selectNextPreset();

    /** The previous listed preset, the last before the first and when none (or one no
        longer listed) is current; tells the listeners. */
    void selectPreviousPreset();

    /** Shows a preset by its path (either separator) or the text "Init"; textOnly
        shows the text as it is. Tells no listener. */
    void selectPreset (const juce::String& pathOrName, bool textOnly, bool rebuild);

    /** Natural order of the names, case ignored ("Pad 9" before "Pad 10"). */
    static int comparePresetNames (const juce::File&, const juce::File&);

    /** The name a preset is listed by: its file name without the extension, or the
        whole file name when nothing stands before the extension. */
    static juce::String presetNameOf (const juce::String& path);

    /** The previous id from a current one, as selectPreviousPreset() steps. */
    static int previousId (int currentId, int nextId) noexcept;

    /** The folder the menu lists. */
    juce::File getRootFolder() const;

    int getCurrentId() const noexcept                 { return currentId; }
    void setCurrentId (int id) noexcept               { currentId = id; }
    int getNextId() const noexcept                    { return nextId; }
    const juce::StringArray& getPresetPaths() const noexcept  { return presetPaths; }
    const juce::PopupMenu& getMenu() const noexcept   { return menu; }
    juce::String getText() const                      { return label.getText(); }
    bool isMenuBuilt() const noexcept                 { return menuBuilt; }

    // Options this product leaves alone.
    std::function<void (const juce::MouseEvent&)> onClick;
    juce::String customRoot;
    juce::StringArray excludedNames;
    bool onlyFoldersWithPresets = false;
    juce::StringArray extraRoots;

private:
    void timerCallback() override;

    void addFolder (juce::PopupMenu& target, const juce::File& folder, juce::Array<juce::File>& path);
    void addPresetFiles (juce::PopupMenu& target, const juce::File& folder);

    bool menuBuilt = false;
    juce::Label label;
    juce::PopupMenu menu;
    juce::StringArray presetPaths;
    int nextId = 1;
    int currentId = 0;
    SettingsStore settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};

} // namespace ostrel
