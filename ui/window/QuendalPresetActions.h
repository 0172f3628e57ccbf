#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The decisions behind the top bar's preset and link buttons, apart from the window
    so that each can be checked on its own: which file the save dialog offers, what a
    typed name is saved as, which file a delete may remove, and which web addresses
    the logo menu may open. Plain functions of their arguments; message thread.
*/
namespace QuendalPresetActions
{
    constexpr const char* presetExtension = ".kvp";
    constexpr const char* presetPattern = "*.kvp";

    constexpr const char* saveDialogTitle = "Save Preset";
    constexpr const char* saveErrorTitle = "Preset Not Saved";
    constexpr const char* replaceTitle = "Replace Preset";

    /** Why a replace confirmed after the plug-in window closed wrote nothing. */
    constexpr const char* windowClosedBeforeSave = "The plug-in window was closed before the preset was saved. "
                                                   "Open it again to save.";
    constexpr const char* deleteTitle = "Delete Preset";
    constexpr const char* deleteQuestionStart = "Are you sure you want to delete ";

    /** Presets under a folder whose path holds this word (in any case) came with the
        product: a save offers a copy in the presets folder instead of overwriting them. */
    constexpr const char* factoryMarker = "factory";

    /** What the save dialog offers: the current preset itself when it is an existing
        ".kvp" file inside the presets folder (outside a factory folder), else a file
        of the current preset's name directly in the presets folder. */
    juce::File suggestedSaveFile (const juce::File& presetsFolder, const juce::String& currentPresetPath);

    /** The file a dialog's choice is saved as: a name without ".kvp" gets it
        appended, so that the browser lists the preset. An empty file stays empty. */
    juce::File presetFileToSave (const juce::File& chosen);

    /** The file a delete may remove: an existing regular ".kvp" file inside the
        presets folder, reached through no link; else an empty file. */
    juce::File deletablePresetFile (const juce::String& path, const juce::File& presetsFolder);

    /** The question's text for a preset path (its name; empty for none). */
    juce::String deleteQuestion (const juce::String& presetPath);

    //==============================================================================
    enum class LinkIcon { makerLogo, chat, photo, cloud, thumbsUp, play };

    struct Link
    {
        const char* text;
        LinkIcon icon;
        const char* address;
    };

    /** The logo menu's six entries: fixed https pages of the maker's own site, one per
        service, so that nothing from outside ever reaches the system's browser. */
    constexpr std::array<Link, 6> logoLinks {{
        { "www.kelvaro.com",         LinkIcon::makerLogo, "https://www.kelvaro.com/" },
        { "Join our Discord server", LinkIcon::chat,      "https://www.kelvaro.com/discord" },
        { "Follow us on Instagram",  LinkIcon::photo,     "https://www.kelvaro.com/instagram" },
        { "Follow us on Bluesky",    LinkIcon::cloud,     "https://www.kelvaro.com/bluesky" },
        { "Follow us on Facebook",   LinkIcon::thumbsUp,  "https://www.kelvaro.com/facebook" },
        { "Watch us on Youtube",     LinkIcon::play,      "https://www.kelvaro.com/youtube" },
    }};

    /** True only for an address of the table above, exactly. */
    bool isLogoLink (const juce::String& address);
}
