/*
 * Turns a preset path or a dialog's choice into the file to save or delete, builds the delete
 * question and checks link addresses; it only inspects the disk, and an empty file means no for
 * deletion.
 */
#include "QuendalPresetActions.h"
#include "../../core/state/Presets.h"

namespace QuendalPresetActions
{

juce::File suggestedSaveFile (const juce::File& presetsFolder, const juce::String& currentPresetPath)
{
    const auto current = ostrel::Presets::presetFileInFolder (currentPresetPath, presetsFolder);

    // The path is lowercased first, so the marker must stay lowercase to match.
    if (current.existsAsFile() && ! currentPresetPath.toLowerCase().contains (factoryMarker))
        return current;

    // "Init " (a new instance's name before any file) and factory presets alike.
    auto name = currentPresetPath.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false).trim();

    // "Init " was trimmed above and becomes "Init.kvp"; a path without separators passes through
    // whole.
    if (name.isNotEmpty() && ! name.endsWithIgnoreCase (presetExtension))
        name << presetExtension;

    return name.isEmpty() ? presetsFolder : presetsFolder.getChildFile (name);
}

juce::File presetFileToSave (const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.hasFileExtension (presetExtension))
        return chosen;

    // Appending rather than replacing the extension keeps dotted names intact: "Bass 1.5" becomes
    // "Bass 1.5.kvp", not "Bass 1.kvp".
    return chosen.getSiblingFile (chosen.getFileName() + presetExtension);
}

juce::File deletablePresetFile (const juce::String& path, const juce::File& presetsFolder)
{
    const auto file = ostrel::Presets::presetFileInFolder (path, presetsFolder);

    if (! file.existsAsFile())
        return {};

    // A link inside the folder may lead anywhere; only what really lies there goes.
    for (auto f = file; f != presetsFolder && f.isAChildOf (presetsFolder); f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return {};

    // The walk stops before presetsFolder, so that folder may itself be a link.
    return file;
}

juce::String deleteQuestion (const juce::String& presetPath)
{
    // juce::File expects an absolute path, so a bare name is shown unchanged.
    const auto name = presetPath.isEmpty() ? juce::String()
                                           : juce::File::isAbsolutePath (presetPath) ? juce::File (presetPath).getFileNameWithoutExtension()
                                                                                    : presetPath;
    return deleteQuestionStart + name + "?";
}

bool isLogoLink (const juce::String& address)
{
    for (const auto& link : logoLinks)
        if (address == link.address)
            return true;

    return false;
}

}
