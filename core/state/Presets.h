#pragma once

#include "Clipboard.h"
#include "../processor/OstrelProcessor.h"

namespace ostrel
{

/** Preset files, the Init preset and the clipboard: the state element as XML text.

    A preset file is applied only when its first 4096 bytes hold the load
    signature, and a save counts only when the written file holds the save
    signature; both are byte sequences that every saved preset carries. All of
    this reads and writes files: message thread, or the thread that builds the
    processor, never the audio thread.
*/
namespace Presets
{
    constexpr int signatureWindow = 4096;

    const juce::MemoryBlock& loadSignature();
    const juce::MemoryBlock& saveSignature();

    /** True when the signature's bytes occur within the file's first 4096 bytes.
        An empty signature, a missing or empty file pass nothing. */
    bool passesSignature (const juce::File& file, const juce::MemoryBlock& signature);

    /** Makes the path the current preset, whatever follows; then applies the file as
        a preset (locked parameters keep their values) when it passes the load
        signature. True when the parameters were set. */
    bool loadPresetFile (OstrelProcessor& processor, const juce::String& path);

    /** Writes the state element to the file, creating its folders; returns "" when
        the file was written and reads back with the save signature, else a text
        for the user. */
    juce::String savePresetFile (OstrelProcessor& processor, const juce::File& file);

    /** The presets folder's "/Init.kvp"; an empty file without a data root. */
    juce::File initPresetFile (SettingsStore& store);

    /** At construction: a usable Init preset sets the values and becomes the
        defaults; without one (missing, foreign or damaged) every parameter is set
        to its own default. */
    void loadInitPresetDefaults (OstrelProcessor& processor);

    void copyState (OstrelProcessor& processor, Clipboard& clipboard);

    /** Applies the clipboard's state, locked parameters included; true when it held one. */
    bool pasteState (OstrelProcessor& processor, Clipboard& clipboard);

    /** The file a preset path names when that is a ".kvp" file inside the presets
        folder, else an empty file. Paths arrive from host state and preset
        choices; only what passes here may be overwritten or deleted. */
    juce::File presetFileInFolder (const juce::String& path, const juce::File& presetsFolder);

    /** The processor's current preset, checked as above against its store's presets folder. */
    juce::File currentPresetFile (OstrelProcessor& processor);
}

} // namespace ostrel
