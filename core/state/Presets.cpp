/*
 * Moves the processor's state between its parameters and preset files or the clipboard, with
 * StateXml building and applying the element. Files pass a cheap byte check before any parsing,
 * and the same check rereads a file after saving. The current preset path in the processor's
 * shared state ties the calls together: loading sets it first, and the path check at the end reads
 * it back. Startup runs the ordinary load on the Init preset, then turns the resulting values into
 * defaults.
 */
#include "Presets.h"
#include "StateXml.h"
#include "../files/SafeFile.h"
#include "../files/OutsideXml.h"
#include "../parameters/OstrelParameterBool.h"
#include "../parameters/OstrelParameterChoice.h"
#include "../parameters/OstrelParameterFloat.h"

namespace ostrel::Presets
{

namespace
{
    // Both are pieces of the state element's tag, which every saved preset
    // carries near its start; neither holds a byte above 0x7f.
    constexpr char loadBytes[] = "dal_S";
    // The tag is built from the processor's name, "Quendal" giving "Quendal_SETTINGS", and the
    // byte search is case-sensitive. After a change of name, saves would report failure although
    // the file was written.
    constexpr char saveBytes[] = "Quendal_";

    juce::File fileFromPath (const juce::String& path)
    {
        // A relative path becomes an empty file, so it is never resolved against the working
        // directory.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    // Works on whatever values the parameters hold now, so it must follow a successful load.
    // Parameters of other types keep their defaults.
    void adoptCurrentValuesAsDefaults (OstrelProcessor& processor)
    {
        for (auto* p : processor.getParameters())
        {
            if (auto* f = dynamic_cast<OstrelParameterFloat*> (p))
                f->adoptCurrentValueAsDefault();
            else if (auto* b = dynamic_cast<OstrelParameterBool*> (p))
                b->adoptCurrentValueAsDefault();
            else if (auto* c = dynamic_cast<OstrelParameterChoice*> (p))
                c->adoptCurrentValueAsDefault();
        }
    }
}

const juce::MemoryBlock& loadSignature()
{
    // Leaves out the terminating zero, which the XML text does not contain after these letters.
    static const juce::MemoryBlock bytes (loadBytes, sizeof (loadBytes) - 1);
    return bytes;
}

const juce::MemoryBlock& saveSignature()
{
    static const juce::MemoryBlock bytes (saveBytes, sizeof (saveBytes) - 1);
    return bytes;
}

bool passesSignature (const juce::File& file, const juce::MemoryBlock& signature)
{
    if (signature.isEmpty() || ! file.existsAsFile() || file.getSize() == 0)
        return false;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return false;

    char head[signatureWindow];
    const int numRead = in.read (head, signatureWindow);

    if (numRead <= 0)
        return false;

    const char* const begin = head;
    const char* const end = head + numRead;
    const auto* wanted = static_cast<const char*> (signature.getData());
    // The whole signature must lie within the bytes read: a five-byte one has to start at offset
    // 4091 or earlier.
    return std::search (begin, end, wanted, wanted + signature.getSize()) != end;
}

bool loadPresetFile (OstrelProcessor& processor, const juce::String& path)
{
    processor.shared.setCurrentPreset (path);

    const auto file = fileFromPath (path);

    // Returning here leaves the parameters and input level untouched, but the new path stays
    // current.
    if (! passesSignature (file, loadSignature()))
        return false;

    // A preset cut short is refused whole rather than resetting what follows the cut.
    juce::String text;
    // A null element still goes to apply, which dips and lifts the level, sets nothing and returns
    // false.
    const auto element = Utf8::readFile (file, text) ? OutsideXml::parseWhole (text) : nullptr;
    return StateXml::apply (processor, element.get(), true);
}

juce::String savePresetFile (OstrelProcessor& processor, const juce::File& file)
{
    const auto element = StateXml::create (processor);
    const bool usable = file != juce::File() && ! file.isDirectory();

    if (usable)
        file.getParentDirectory().createDirectory();

    // An interrupted write leaves an older preset at this path whole; that preset
    // would pass the check on its own, so the write itself has to have worked
    // too. A folder is never replaced.
    const bool written = usable && SafeFile::replaceWithText (file, element->toString());

    if (written && passesSignature (file, saveSignature()))
        return {};

    return "The preset could not be saved as \"" + file.getFullPathName() + "\".";
}

juce::File initPresetFile (SettingsStore& store)
{
    const auto folder = store.getPresetsFolder();
    return folder == juce::File() ? juce::File() : juce::File (folder.getFullPathName() + "/Init.kvp");
}

void loadInitPresetDefaults (OstrelProcessor& processor)
{
    const auto init = initPresetFile (processor.settings);

    if (init.existsAsFile())
    {
        // Loading replaces the current preset even when it fails, so the earlier path is kept for
        // restoring.
        const auto firstPreset = processor.shared.getCurrentPreset();

        if (loadPresetFile (processor, init.getFullPathName()))
        {
            adoptCurrentValuesAsDefaults (processor);
            return;
        }

        processor.shared.setCurrentPreset (firstPreset);
    }

    // Every parameter is set once here: the switches' ramps follow their value
    // only from the first setter on.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());
}

void copyState (OstrelProcessor& processor, Clipboard& clipboard)
{
    clipboard.copyText (StateXml::create (processor)->toString());
}

bool pasteState (OstrelProcessor& processor, Clipboard& clipboard)
{
    const auto element = OutsideXml::parseWhole (clipboard.getText());
    // Passing false makes locked parameters take the pasted values too.
    return StateXml::apply (processor, element.get(), false);
}

juce::File presetFileInFolder (const juce::String& path, const juce::File& presetsFolder)
{
    const auto file = fileFromPath (path);

    // The file need not exist, and subfolders at any depth count as inside.
    if (file == juce::File() || presetsFolder == juce::File()
         || ! file.hasFileExtension ("kvp") || file.isDirectory() || ! file.isAChildOf (presetsFolder))
        return {};

    return file;
}

juce::File currentPresetFile (OstrelProcessor& processor)
{
    return presetFileInFolder (processor.shared.getCurrentPreset(), processor.settings.getPresetsFolder());
}

} // namespace ostrel::Presets
