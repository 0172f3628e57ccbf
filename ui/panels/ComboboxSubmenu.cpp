/*
 * Builds a popup menu from folders of preset files and keeps track of which listed preset is
 * current. rebuildMenu() walks the folders and hands out ids from nextId in step with presetPaths,
 * so id n stands for presetPaths[n - 1]; lookups and stepping rest on that. A menu choice and both
 * stepping methods turn an id into a path, pass it to selectPreset() with a rebuild, and then send
 * a change message. A deferred rebuild waits on a timer, and until it fires the old menu and path
 * list stay in place.
 */
#include "ComboboxSubmenu.h"
#include "../platform/PlatformServices.h"

namespace ostrel
{

namespace
{
    juce::String afterLastSeparator (const juce::String& path)
    {
        return path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
    }

    /** Windows paths may arrive with either separator; the menu keeps the native one. */
    juce::String withNativeSeparators (const juce::String& path)
    {
        // Elsewhere a backslash is a legal character in a file name, so it is left alone.
        if (juce::File::getSeparatorChar() == '\\')
            return path.replaceCharacter ('/', '\\');

        return path;
    }

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& pattern)
    {
        // Lists one level only; addFolder() does the descending, since each level needs its own
        // submenu.
        auto children = folder.findChildFiles (whatToFind, false, pattern, juce::File::FollowSymlinks::yes);

        struct Order
        {
            static int compareElements (const juce::File& a, const juce::File& b)
            {
                return ComboboxSubmenu::comparePresetNames (a, b);
            }
        } order;

        children.sort (order);
        return children;
    }
}

//==============================================================================
ComboboxSubmenu::ComboboxSubmenu()
{
    addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (labelFontHeight, juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (labelColour));
    // The label covers the whole component, so clicks must pass through it to reach mouseDown()
    // here.
    label.setInterceptsMouseClicks (false, false);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    menu.setLookAndFeel (&getLookAndFeel());
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    menu.setLookAndFeel (nullptr);
}

void ComboboxSubmenu::resized()
{
    label.setBounds (getLocalBounds());
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    menu.setLookAndFeel (&getLookAndFeel());
}

void ComboboxSubmenu::applyLookAndFeel (juce::LookAndFeel& lookAndFeel)
{
    if (&lookAndFeel != &getLookAndFeel())
        setLookAndFeel (&lookAndFeel);

    // Needed when the component already used this look-and-feel: no lookAndFeelChanged() comes
    // then to pass it to the menu.
    menu.setLookAndFeel (&lookAndFeel);
}

//==============================================================================
void ComboboxSubmenu::mouseDown (const juce::MouseEvent& e)
{
    // A handler set here replaces the menu altogether.
    if (onClick != nullptr)
    {
        onClick (e);
        return;
    }

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maxColumns)
                             .withStandardItemHeight (itemHeight);

    // The menu answers later, when this component may be gone, so the callback tests a SafePointer
    // first. A result of 0 means the menu was closed without a choice.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<ComboboxSubmenu> (this)] (int result)
    {
        if (safe != nullptr && result != 0)
            safe->menuItemChosen (result);
    });
}

//==============================================================================
juce::File ComboboxSubmenu::getRootFolder() const
{
    if (customRoot.isNotEmpty())
        return juce::File (customRoot);

    return settings.getPresetsFolder();
}

void ComboboxSubmenu::rebuildMenu (bool deferred)
{
    if (deferred)
    {
        // No preset has id -1, so getCurrentPresetPath() is empty while the timer runs. Another
        // deferred call restarts the countdown, so a burst of requests ends in one rebuild.
        currentId = -1;
        startTimer (deferredRebuildMs);
        return;
    }

    menu.clear();
    presetPaths.clear();
    nextId = 1;

    // Holds the folders from the root down to the one being listed. The root must be in it before
    // addFolder() runs, or a link back to the root would go unnoticed.
    juce::Array<juce::File> path;

    // Extra roots take the place of the root folder instead of adding to it. Their contents share
    // one top level and one running id count.
    if (! extraRoots.isEmpty())
    {
        for (const auto& extra : extraRoots)
        {
            const juce::File root (extra);
            path.add (root);
            addFolder (menu, root, path);
            path.removeLast();
            addPresetFiles (menu, root);
        }
    }
    else
    {
        const auto root = getRootFolder();
        path.add (root);
        addFolder (menu, root, path);
        addPresetFiles (menu, root);
    }

    menu.addSeparator();
    menu.addItem (openFolderItemId, openFolderText, true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::timerCallback()
{
    // JUCE timers repeat, so without this stop the menu would be rebuilt every second.
    stopTimer();
    rebuildMenu (false);
}

void ComboboxSubmenu::addPresetFiles (juce::PopupMenu& target, const juce::File& folder)
{
    for (const auto& file : sortedChildren (folder, juce::File::findFiles, presetPattern))
    {
        // The id and the path must be added together: the third file listed gets id 3 and lands at
        // index 2.
        const int id = nextId++;
        target.addItem (id, presetNameOf (file.getFullPathName()), true, id == currentId);
        presetPaths.add (file.getFullPathName());
    }
}

void ComboboxSubmenu::addFolder (juce::PopupMenu& target, const juce::File& folder, juce::Array<juce::File>& path)
{
    // The root alone makes the size 1, and a folder d levels below it makes it d + 1. At level 16
    // the size is 17, so that folder's subfolders are left out, while the caller still adds its
    // presets.
    if (path.size() > maxFolderDepth)
        return;

    for (auto child : sortedChildren (folder, juce::File::findDirectories, "*"))
    {
        // Taken before a link is resolved, so the submenu title and the excludedNames test use the
        // link's own name, not its target's.
        const auto name = afterLastSeparator (child.getFullPathName());

        if (child.isSymbolicLink())
        {
            // Swapping in the real folder lets the path.contains() test below recognise a link to
            // a folder already on the way down.
            const auto target = child.getLinkedTarget();

            if (target.isDirectory())
                child = target;
        }

        if (! child.isDirectory())
            continue;

        if (! excludedNames.isEmpty() && excludedNames.contains (name))
            continue;

        // Counts direct children only, so a folder whose presets all lie deeper is left out with
        // everything below it.
        if (onlyFoldersWithPresets && child.getNumberOfChildFiles (juce::File::findFilesAndDirectories, presetPattern) == 0)
            continue;

        // A link back to a folder on the way down would list the same tree forever.
        if (path.contains (child))
            continue;

        juce::PopupMenu submenu;
        path.add (child);
        // Ids are handed out in call order, so swapping this with addPresetFiles() would renumber
        // the presets and change the order of stepping.
        addFolder (submenu, child, path);
        path.removeLast();
        addPresetFiles (submenu, child);
        target.addSubMenu (name, submenu, true);
    }
}

//==============================================================================
juce::String ComboboxSubmenu::getCurrentPresetPath() const
{
    // Rejects 0 (none), -1 (rebuild waiting) and ids past the end. With three presets nextId is 4,
    // so ids 1 to 3 pass and map to indexes 0 to 2.
    if (currentId > 0 && currentId < nextId)
        return presetPaths[currentId - 1];

    return {};
}

void ComboboxSubmenu::menuItemChosen (int id)
{
    if (id == openFolderItemId)
    {
        const auto folder = getRootFolder();

        if (! PlatformServices::get().revealFolder (folder))
            PlatformServices::get().showMessage (juce::MessageBoxIconType::WarningIcon, noFileBrowserTitle,
                                                 "No file browser could be started. The presets are in\n"
                                                     + folder.getFullPathName(),
                                                 this);
        return;
    }

    currentId = id;
    // The path is read under the old numbering, before selectPreset() rebuilds the list. If a new
    // file now sorts ahead of preset 2, the same path is found again as id 3.
    selectPreset (getCurrentPresetPath(), false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::selectNextPreset()
{
    // An id left over from a deleted preset (-1 while the rebuild waits) starts again
    // at the first, rather than at "no preset".
    currentId = juce::jmax (currentId, 0) + 1;

    // With three presets, stepping on from 3 gives 4, which equals nextId and wraps to 1.
    if (currentId >= nextId)
        currentId = 1;

    // An empty list has nextId 1, so even id 1 is out of range and the path stays empty.
    const auto path = currentId < nextId ? presetPaths[currentId - 1] : juce::String();
    selectPreset (path, false, true);
    sendChangeMessage();
}

int ComboboxSubmenu::previousId (int current, int next) noexcept
{
    // For next = 4 the last id is 3: 3 gives 2, 1 wraps to 3, and 0 or 7 also give 3. With an
    // empty list next is 1 and the result is 0, no preset.
    const int last = next - 1;

    // Also when the current id is stale (past the list after presets went away, or -1
    // while a rebuild waits): stepping to an id that names nothing would clear the
    // current preset.
    if (current < 1 || current > last)
        return last;

    return current > 1 ? current - 1 : last;
}

void ComboboxSubmenu::selectPreviousPreset()
{
    const int id = previousId (currentId, nextId);
    currentId = id;
    menuItemChosen (id);
}

void ComboboxSubmenu::selectPreset (const juce::String& text, bool textOnly, bool rebuild)
{
    if (rebuild)
        rebuildMenu (false);

    // Only the label changes on this path; currentId keeps its value.
    if (textOnly)
    {
        label.setText (text, juce::dontSendNotification);
        return;
    }

    // The processor starts with this name (padded) when no Init preset file exists.
    if (text.trim() == initPresetName)
    {
        // The lookup below needs presetPaths to be filled.
        if (! menuBuilt)
            rebuildMenu (false);

        label.setText (initPresetName, juce::dontSendNotification);
        const auto initFile = getRootFolder().getChildFile (juce::String (initPresetName) + ".kvp");
        // indexOf() gives -1 for a path that is not listed, which becomes 0, the id for no preset.
        currentId = presetPaths.indexOf (initFile.getFullPathName()) + 1;
        return;
    }

    const auto path = withNativeSeparators (text);
    label.setText (presetNameOf (path), juce::dontSendNotification);

    // juce::File expects an absolute path, so other text becomes an empty File. That does not
    // exist, and currentId is then left as it was.
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    if (path.isNotEmpty() && file.exists() && ! file.isDirectory())
        currentId = presetPaths.indexOf (path) + 1;

    if (! menuBuilt)
        rebuildMenu (false);
}

//==============================================================================
int ComboboxSubmenu::comparePresetNames (const juce::File& a, const juce::File& b)
{
    const auto nameOf = [] (const juce::File& f)
    {
        const auto full = f.getFullPathName();
        return full.containsChar (juce::File::getSeparatorChar()) ? afterLastSeparator (full) : full;
    };

    return nameOf (a).compareNatural (nameOf (b), false);
}

juce::String ComboboxSubmenu::presetNameOf (const juce::String& path)
{
    const auto fileName = afterLastSeparator (path);
    const int dot = fileName.lastIndexOfChar ('.');

    // "Pad.v2.kvp" gives "Pad.v2". For ".kvp" the dot is at 0, and without a dot it is -1; both
    // keep the whole name.
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

} // namespace ostrel
