/*
 * Turns one data root into a tree of folders and keeps two XML settings files as elements in
 * memory. Paths are worked out afresh on each request, from the root to the base folder to a
 * folder below it, and an empty root travels down that chain as an empty file or string. Getters
 * and setters reach the data through element(), which loads on first use; setters go by way of
 * elementToChange(), which also records the key. save() relies on that record when the file could
 * not be read at load time, and refuses to write while it stays unreadable.
 */
#include "SettingsStore.h"
#include "DataRoot.h"
#include "../files/SafeFile.h"
#include "../files/OutsideXml.h"
#include "../files/OutsideNumber.h"

namespace ostrel
{

namespace
{
    // Between the base folder and the product name, so that each product's presets
    // sit in a folder of their own.
    constexpr const char* presetsFragment = "/Presets/";

    // A null element without the unreadable mark means a missing file or blank text, so the caller
    // may start from an empty element. With the mark set, the file has to be left alone.
    struct ReadResult
    {
        std::unique_ptr<juce::XmlElement> element;
        bool unreadable = false;   // the file holds something, but not settings this store can read
    };

    ReadResult readSettingsFile (const juce::File& file)
    {
        ReadResult result;

        if (! file.existsAsFile())
            return result;

        juce::FileInputStream in (file);

        if (in.failedToOpen())
        {
            // A file that can't be opened counts as unreadable only when it has bytes; an empty
            // one holds nothing that a save could destroy.
            result.unreadable = file.getSize() > 0;
            return result;
        }

        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes);

        // Bytes that aren't text hold something all the same: never replaced by a save.
        bool valid = false;
        const auto text = Utf8::decode (bytes.getData(), bytes.getSize(), valid);

        result.element = valid ? OutsideXml::parse (text) : nullptr;
        // Text made of blanks alone has nothing to lose and may be replaced; any other text that
        // yields no element marks the file.
        result.unreadable = ! valid || (result.element == nullptr && text.containsNonWhitespaceChars());
        return result;
    }
}

SettingsStore::SettingsStore()
    : SettingsStore (true, {})
{
}

SettingsStore::SettingsStore (const juce::File& fixedDataRoot)
    : SettingsStore (false, fixedDataRoot)
{
}

SettingsStore::SettingsStore (bool shouldFollowEnvironment, const juce::File& root)
    : followsEnvironment (shouldFollowEnvironment),
      fixedRoot (root)
{
    // productName already has its value, since members are initialised before this body runs. The
    // tags serve only where a file gives no element; one that is read keeps its own tag.
    global.fileName = "Kelvaro.kvs";
    global.rootTag = "KELVARO_GLOBAL_SETTINGS";
    product.fileName = productName + ".kvs";
    product.rootTag = productName + "_GLOBAL_SETTINGS";
}

SettingsStore::~SettingsStore() = default;

//==============================================================================
juce::File SettingsStore::getDataRoot() const
{
    return followsEnvironment ? DataRoot::get() : fixedRoot;
}

juce::File SettingsStore::getBaseFolder() const
{
    const auto root = getDataRoot();

    // Without this check the joined path would be "/Kelvaro", a folder at the top of the file
    // system.
    if (root == juce::File())
        return {};

    return resolveDataFolder (juce::File (root.getFullPathName() + "/" + makerFolder));
}

juce::File SettingsStore::folderBelowBase (const juce::String& relativePath) const
{
    const auto base = getBaseFolder();

    if (base == juce::File())
        return {};

    // relativePath has to begin with a slash, because none is added here.
    return resolveDataFolder (juce::File (base.getFullPathName() + relativePath));
}

juce::File SettingsStore::getSettingsFolder() const
{
    return folderBelowBase ("/Settings");
}

juce::File SettingsStore::getNewsFolder() const
{
    // Resolved in two steps because a link is followed only for the folder passed in: Temp may
    // itself be a link, and News is then made inside its target.
    const auto temp = folderBelowBase ("/Temp");

    if (temp == juce::File())
        return {};

    return resolveDataFolder (juce::File (temp.getFullPathName() + "/News"));
}

juce::File SettingsStore::getPresetsFolder() const
{
    return folderBelowBase (presetsFragment + productName);
}

juce::String SettingsStore::settingsFilePath (const Document& document) const
{
    return fileInFolder (getSettingsFolder(), document.fileName);
}

juce::String SettingsStore::getGlobalSettingsFile() const
{
    return settingsFilePath (global);
}

juce::String SettingsStore::getProductSettingsFile() const
{
    return settingsFilePath (product);
}

juce::String SettingsStore::getNotificationsCacheFile() const
{
    return fileInFolder (getNewsFolder(), productName + ".kvn");
}

juce::String SettingsStore::fileInFolder (const juce::File& folder, const juce::String& fileName)
{
    // Joined as text, then made a file, so that the path carries the system's own
    // separators (on Windows a bare "/" would otherwise stay in the middle of it).
    return folder == juce::File() ? juce::String() : juce::File (folder.getFullPathName() + "/" + fileName).getFullPathName();
}

juce::File SettingsStore::resolveDataFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return {};

    // The target rather than the link is checked and created, so a link to a folder that isn't
    // there yet gets that folder made.
    auto resolved = folder.isSymbolicLink() ? folder.getLinkedTarget() : folder;

    if (! resolved.exists())
        resolved.createDirectory();

    return resolved;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SettingsStore::sortedPropertyCopy (const juce::XmlElement& source)
{
    juce::StringArray names;

    for (int i = 0; i < source.getNumAttributes(); ++i)
        names.addIfNotAlreadyThere (source.getAttributeName (i));

    // "zoom" and "Bass" come out as Bass, zoom. Names that differ only in case compare as equal,
    // and the stable sort leaves them in the source's order.
    std::stable_sort (names.begin(), names.end(),
                      [] (const juce::String& a, const juce::String& b) { return a.compareIgnoreCase (b) < 0; });

    auto copy = std::make_unique<juce::XmlElement> (source.getTagName());

    // Values go over as text, so a number keeps the digits it had.
    for (const auto& name : names)
        copy->setAttribute (name, source.getStringAttribute (name));

    return copy;
}

juce::XmlElement& SettingsStore::load (Document& document)
{
    ReadResult read;
    const auto path = settingsFilePath (document);

    if (path.isNotEmpty())
    {
        const juce::File file (path);

        // A failure to create needs no handling: the read below then finds no file and gives
        // neither an element nor the unreadable mark.
        if (! file.existsAsFile())
            file.create();

        read = readSettingsFile (file);
    }

    // Replacing the element drops unsaved changes and leaves references from earlier loads
    // dangling. The key list starts over with it, as it describes this element only.
    document.element = read.element != nullptr ? sortedPropertyCopy (*read.element)
                                               : std::make_unique<juce::XmlElement> (document.rootTag);
    document.fileUnreadable = read.unreadable;
    document.keysSetSinceLoad.clear();
    return *document.element;
}

juce::XmlElement& SettingsStore::element (Document& document)
{
    return document.element != nullptr ? *document.element : load (document);
}

juce::XmlElement& SettingsStore::elementToChange (Document& document, const juce::String& key)
{
    auto& e = element (document);
    // Noted after element(), because a first load in there clears the list and would lose the key.
    // A change made directly through a reference from loadGlobalStore() or loadProductStore() is
    // not noted, so the merge in save() doesn't carry it over.
    document.keysSetSinceLoad.addIfNotAlreadyThere (key);
    return e;
}

bool SettingsStore::save (Document& document)
{
    // Ensures that there is an element to merge and write; a first load here also sets the
    // fileUnreadable mark tested below.
    element (document);

    const auto path = settingsFilePath (document);

    if (path.isEmpty())
        return false;

    const juce::File file (path);

    if (document.fileUnreadable)
    {
        // Perhaps another instance was replacing the file while this one read it.
        auto again = readSettingsFile (file);

        // The element, the mark and the key list stay as they are, so a later save can try again.
        if (again.unreadable)
            return false;

        auto merged = again.element != nullptr ? sortedPropertyCopy (*again.element)
                                               : std::make_unique<juce::XmlElement> (document.rootTag);

        // If the file now holds A=1 and B=2 and only B was set here, to 5, the result is A=1 and
        // B=5.
        for (const auto& key : document.keysSetSinceLoad)
            merged->setAttribute (key, document.element->getStringAttribute (key));

        document.element = std::move (merged);
        document.fileUnreadable = false;
    }

    // Whatever stops the write half-way (a full disk, a folder that can't be
    // written), the file keeps the settings it had.
    return SafeFile::replaceWithText (file, document.element->toString());
}

juce::XmlElement& SettingsStore::loadGlobalStore()   { return load (global); }
juce::XmlElement& SettingsStore::loadProductStore()  { return load (product); }
bool SettingsStore::saveGlobalStore()                { return save (global); }
bool SettingsStore::saveProductStore()               { return save (product); }

//==============================================================================
bool SettingsStore::getGlobalBool (const juce::String& key, bool defaultValue)
{
    // JUCE goes by the first character that isn't blank: 1, t or y, in either case, means true. A
    // flag stored by setGlobalInt() as 1 therefore reads as true, and one stored as 0 as false.
    return element (global).getBoolAttribute (key, defaultValue);
}

void SettingsStore::setGlobalInt (const juce::String& key, int value)
{
    elementToChange (global, key).setAttribute (key, value);
}

juce::String SettingsStore::getGlobalString (const juce::String& key, const juce::String& defaultValue)
{
    return element (global).getStringAttribute (key, defaultValue);
}

void SettingsStore::setGlobalString (const juce::String& key, const juce::String& value)
{
    elementToChange (global, key).setAttribute (key, value);
}

double SettingsStore::getProductDouble (const juce::String& key, double defaultValue)
{
    const auto& e = element (product);

    if (! e.hasAttribute (key))
        return defaultValue;

    const auto value = OutsideNumber::readAttribute (e, key, defaultValue);
    return std::isfinite (value) ? value : defaultValue;
}

bool SettingsStore::getProductBool (const juce::String& key)
{
    return element (product).getBoolAttribute (key, false);
}

void SettingsStore::setProductDouble (const juce::String& key, double value)
{
    elementToChange (product, key).setAttribute (key, value);
}

void SettingsStore::setProductInt (const juce::String& key, int value)
{
    elementToChange (product, key).setAttribute (key, value);
}

} // namespace ostrel
