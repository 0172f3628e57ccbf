#pragma once

#include <juce_core/juce_core.h>

namespace ostrel
{

/** The folders and the two settings files that the plug-in keeps on disk.

    Every folder derives from the data root (see DataRoot) and the maker's
    folder inside it; asking for a folder creates it when it is missing. The
    maker-wide file, shared by all the maker's products, and the product's own
    file each load into an element whose attributes are the settings: read
    lazily, re-read by every load, changed in memory by the setters and written
    back only by a save. Several stores, in one process or several, meet only
    in the files; the last save wins.

    Without a data root there are no folders and no files: every path is empty,
    every value reads as its default and every save fails.

    Not thread-safe: one thread at a time uses a store.
*/
class SettingsStore
{
public:
    /** Follows the data root of the environment (DataRoot::get), asked anew for every path. */
    SettingsStore();

    /** Keeps to one data root; an empty file means none. */
    explicit SettingsStore (const juce::File& fixedDataRoot);

    ~SettingsStore();

    /** The product's name and the maker's folder name, both without blanks. */
    const juce::String productName { "Quendal" };
    const juce::String makerFolder { "Kelvaro" };

    //==============================================================================
    /** The data root in use now; an empty file when there is none. */
    juce::File getDataRoot() const;

    juce::File getBaseFolder() const;
    juce::File getSettingsFolder() const;
    juce::File getNewsFolder() const;
    juce::File getPresetsFolder() const;

    /** Full paths; empty without a data root. Each resolves its folder on the way. */
    juce::String getGlobalSettingsFile() const;
    juce::String getProductSettingsFile() const;
    juce::String getNotificationsCacheFile() const;

    /** Follows a link to its target and creates the folder when nothing exists
        there yet; an empty path stays empty and creates nothing. A failure to
        create is not reported. */
    static juce::File resolveDataFolder (const juce::File& folder);

    //==============================================================================
    /** Re-reads a file and returns its element, sorted; the store owns it. */
    juce::XmlElement& loadGlobalStore();
    juce::XmlElement& loadProductStore();

    /** Tag and attributes of an element, the attributes in case-insensitive name
        order; children and text are left behind. */
    static std::unique_ptr<juce::XmlElement> sortedPropertyCopy (const juce::XmlElement& source);

    //==============================================================================
    // The getters and setters load an absent element first; none re-reads a loaded
    // one and none writes a file.

    bool getGlobalBool (const juce::String& key, bool defaultValue);
    void setGlobalInt (const juce::String& key, int value);
    juce::String getGlobalString (const juce::String& key, const juce::String& defaultValue = {});
    void setGlobalString (const juce::String& key, const juce::String& value);

    /** A missing key, or one that reads as infinite or not a number, gives the default. */
    double getProductDouble (const juce::String& key, double defaultValue);
    bool getProductBool (const juce::String& key);
    void setProductDouble (const juce::String& key, double value);
    void setProductInt (const juce::String& key, int value);

    //==============================================================================
    /** Write an element (loading it first when absent); true when the file was written.

        A file that held text this store could not read is re-read first: when it
        reads now, the keys set since the load are laid over it; when it still does
        not, it is left as it is and the save fails, so that no one's settings are
        replaced by an element that never saw them. */
    bool saveGlobalStore();
    bool saveProductStore();

private:
    struct Document
    {
        juce::String fileName, rootTag;
        std::unique_ptr<juce::XmlElement> element;
        bool fileUnreadable = false;
        juce::StringArray keysSetSinceLoad;
    };

    SettingsStore (bool followsEnvironment, const juce::File& root);

    juce::File folderBelowBase (const juce::String& relativePath) const;
    juce::String settingsFilePath (const Document&) const;
    static juce::String fileInFolder (const juce::File& folder, const juce::String& fileName);
    juce::XmlElement& load (Document&);
    juce::XmlElement& element (Document&);
    juce::XmlElement& elementToChange (Document&, const juce::String& key);
    bool save (Document&);

    const bool followsEnvironment;
    const juce::File fixedRoot;
    Document global, product;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

} // namespace ostrel
