#pragma once

// Ways for a file write to fail half-way, each undone at the end of its scope:
// a folder that can't be written, a disk that is full and a file-size limit that
// cuts writes short. A test saves into them and checks what survives.
//
// The process may be root (CI is), and root writes through permission bits, so a
// read-only folder is a read-only bind mount where mounting works and permission
// bits otherwise. The full disk is a tiny tmpfs and needs mounting. Each says
// whether it took effect; a test skips what this machine can't do.

#include <juce_core/juce_core.h>
#include <iostream>

#if JUCE_LINUX
 #include <csignal>
 #include <sys/mount.h>
 #include <sys/resource.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace testsupport
{

class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder (const juce::File& folderToProtect)
        : folder (folderToProtect)
    {
       #if JUCE_LINUX
        const auto path = folder.getFullPathName().toRawUTF8();

        if (::geteuid() == 0)
        {
            mounted = ::mount (path, path, nullptr, MS_BIND, nullptr) == 0;

            if (mounted && ::mount (nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            {
                ::umount2 (path, MNT_DETACH);
                mounted = false;
            }

            active = mounted;
        }
        else
        {
            active = ::chmod (path, 0555) == 0;
        }
       #endif
    }

    ~ScopedReadOnlyFolder()
    {
       #if JUCE_LINUX
        const auto path = folder.getFullPathName().toRawUTF8();

        if (mounted)
            ::umount2 (path, MNT_DETACH);
        else if (active)
            ::chmod (path, 0755);
       #endif
    }

    bool isActive() const noexcept  { return active; }

private:
    juce::File folder;
    bool mounted = false, active = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedReadOnlyFolder)
};

/** A tmpfs of a few pages mounted over a folder, with what it holds. */
class ScopedTinyDisk
{
public:
    explicit ScopedTinyDisk (const juce::File& mountPoint, int kilobytes = 64)
        : folder (mountPoint)
    {
       #if JUCE_LINUX
        folder.createDirectory();
        const auto options = "size=" + juce::String (kilobytes) + "k";
        mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0;
       #endif
        juce::ignoreUnused (kilobytes);
    }

    ~ScopedTinyDisk()
    {
       #if JUCE_LINUX
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
       #endif
    }

    bool isActive() const noexcept  { return mounted; }

    /** Takes up every byte that is left, so that the next write finds the disk full. */
    void fill() const
    {
        // A buffer this small sends each write to the disk at once, so a failing
        // write shows in its result.
        juce::FileOutputStream out (folder.getChildFile (".filler"), 16);
        const juce::HeapBlock<char> block (4096, true);

        for (size_t chunk = 4096; chunk >= 1; chunk /= 2)
            for (int i = 0; i < 1 << 16 && out.write (block, chunk); ++i) {}
    }

private:
    juce::File folder;
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedTinyDisk)
};

/** No file this process writes may grow beyond the limit: writes past it come up
    short, as on a disk that fills up in the middle of a save. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (long long bytes)
    {
       #if JUCE_LINUX
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);

        if (::getrlimit (RLIMIT_FSIZE, &previous) == 0)
        {
            auto limited = previous;
            limited.rlim_cur = (rlim_t) bytes;
            active = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }
       #endif
        juce::ignoreUnused (bytes);
    }

    ~ScopedFileSizeLimit()
    {
       #if JUCE_LINUX
        if (active)
            ::setrlimit (RLIMIT_FSIZE, &previous);

        std::signal (SIGXFSZ, previousHandler);
       #endif
    }

    bool isActive() const noexcept  { return active; }

private:
   #if JUCE_LINUX
    struct rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
   #endif
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
};

/** One way for every write into a folder to fail half-way, for the tests that
    show a save never costs the previous file. */
enum class WriteFault { readOnlyFolder, fullDisk, shortWrite };

inline const char* describe (WriteFault fault)
{
    switch (fault)
    {
        case WriteFault::readOnlyFolder: return "a read-only folder";
        case WriteFault::fullDisk:       return "a full disk";
        case WriteFault::shortWrite:     return "a write cut short by a file-size limit";
    }

    return "";
}

/** Construct it on the empty folder the test will write into (a full disk is
    mounted there at once), write the previous file, then engage() the fault. */
class ScopedWriteFault
{
public:
    ScopedWriteFault (WriteFault faultToUse, const juce::File& folderToUse)
        : fault (faultToUse), folder (folderToUse)
    {
        folder.createDirectory();

        if (fault == WriteFault::fullDisk)
            disk = std::make_unique<ScopedTinyDisk> (folder);
    }

    /** From here on every write into the folder fails; false when this machine
        cannot produce the fault (a full disk needs mounting, and so does a
        read-only folder for root). */
    bool engage()
    {
        switch (fault)
        {
            case WriteFault::readOnlyFolder:
                readOnly = std::make_unique<ScopedReadOnlyFolder> (folder);
                return readOnly->isActive();

            case WriteFault::fullDisk:
                disk->fill();
                return disk->isActive();

            case WriteFault::shortWrite:
                // Below any preset's or settings file's size, above nothing.
                limit = std::make_unique<ScopedFileSizeLimit> (64);
                return limit->isActive();
        }

        return false;
    }

private:
    WriteFault fault;
    juce::File folder;
    std::unique_ptr<ScopedTinyDisk> disk;
    std::unique_ptr<ScopedReadOnlyFolder> readOnly;
    std::unique_ptr<ScopedFileSizeLimit> limit;

    JUCE_DECLARE_NON_COPYABLE (ScopedWriteFault)
};

/** A document from outside that must be refused whole, and what is wrong with it. */
struct HostileXml
{
    const char* what;
    juce::String text;
};

/** The caller's good document with a document type declaration before its root
    element, each declaring entities the first attribute value then uses: an entity
    that names itself (JUCE's parser expands it until the stack runs out), nested
    entities that multiply to millions of characters, the same declared in lower
    case (JUCE reads "<!entity" in any case), and a declaration with no entities at
    all, which none of the product's documents needs either. */
inline std::vector<HostileXml> documentsDeclaringADtd (const juce::String& good)
{
    // The root element: the first tag that is neither the declaration nor a comment.
    int rootStart = good.indexOfChar ('<');

    while (rootStart >= 0 && (good[rootStart + 1] == '?' || good[rootStart + 1] == '!'))
        rootStart = good.indexOfChar (rootStart + 1, '<');

    const auto root = good.substring (rootStart + 1).initialSectionNotContaining (" \t\r\n/>");
    const int value = good.indexOf (rootStart, "=\"") + 2;

    auto declaring = [&] (const juce::String& declarations, const juce::String& reference)
    {
        return good.substring (0, rootStart) + "<!DOCTYPE " + root + declarations + ">\n"
             + good.substring (rootStart, value) + reference + good.substring (value);
    };

    juce::String nested = "<!ENTITY n0 \"lol\">";

    for (int level = 1; level <= 6; ++level)
        nested << "<!ENTITY n" << level << " \"" << juce::String::repeatedString ("&n" + juce::String (level - 1) + ";", 10) << "\">";

    return {
        { "an entity that names itself", declaring (" [<!ENTITY a \"&a;\">]", "&a;") },
        { "nested entities that multiply", declaring (" [" + nested + "]", "&n6;") },
        { "an entity declared in lower case", declaring (" [<!entity a \"&a;\">]", "&a;") },
        { "a declaration without entities", declaring ({}, {}) },
    };
}

/** The names in a folder, hidden ones included, sorted and joined. */
inline std::string namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names.joinIntoString (", ").toStdString();
}

} // namespace testsupport
