// The launch behind "open in the browser" and "open the presets folder" on Linux: the
// first program that exists runs with the argument, and nothing it leaves is ours to
// reap, whether something could be started or not.

#include <gtest/gtest.h>
#include "ui/platform/DetachedProcess.h"
#include "support/WaitFor.h"

#if JUCE_LINUX
 #include <cstdlib>
 #include <unistd.h>

namespace
{
    /** The processes whose parent is this one, running or zombie. */
    std::vector<int> childrenOfThisProcess()
    {
        std::vector<int> children;
        const auto self = juce::String ((int) getpid());

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*",
                                                                juce::File::findDirectories))
        {
            const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();

            // "pid (name) state ppid ...": the name may hold anything but ends at the last ')'.
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), true);

            if (fields.size() > 2 && fields[2] == self)
                children.push_back (entry.getFile().getFileName().getIntValue());
        }

        return children;
    }

    /** A folder on PATH holding a program that writes its argument into a file. */
    class OpenerOnPath
    {
    public:
        OpenerOnPath() : oldPath (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
        {
            folder.createDirectory();
            const auto program = folder.getChildFile (name);
            program.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"" + written.getFullPathName() + ".part\"\n"
                                     "mv \"" + written.getFullPathName() + ".part\" \""
                                     + written.getFullPathName() + "\"\n",
                                     false, false, "\n");
            program.setExecutePermission (true);
            setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        }

        ~OpenerOnPath()
        {
            setenv ("PATH", oldPath.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        /** What the program wrote, once it has run; empty when it did not within the limit. */
        juce::String waitForArgument() const
        {
            testsupport::waitFor ([this] { return written.existsAsFile(); });
            return written.loadFileAsString();
        }

        static constexpr const char* name = "quendal-test-opener";

    private:
        juce::String oldPath;
        juce::File folder { juce::File::createTempFile ("openers") };
        juce::File written { folder.getChildFile ("argument") };
    };
}

TEST (DetachedProcess, TheFirstProgramThatExistsRunsWithTheArgumentAndLeavesNoChildBehind)
{
    OpenerOnPath opener;

    EXPECT_TRUE (ostrel::startDetached ({ "/nonexistent/opener", "quendal-no-such-opener", OpenerOnPath::name },
                                        "/a folder/with spaces"));
    EXPECT_TRUE (childrenOfThisProcess().empty());
    EXPECT_EQ (opener.waitForArgument(), "/a folder/with spaces");
}

TEST (DetachedProcess, WhenNoProgramExistsItSaysSoAndLeavesNoChildBehind)
{
    EXPECT_FALSE (ostrel::startDetached ({ "/nonexistent/opener", "quendal-no-such-opener" }, "/tmp"));
    EXPECT_FALSE (ostrel::startDetached ({}, "/tmp"));
    EXPECT_TRUE (childrenOfThisProcess().empty());
}
#endif
