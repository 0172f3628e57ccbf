#pragma once

// Points the plug-in's data root at a fresh temporary folder for as long as an
// object lives, so that no test ever reads or writes the real home. Processors
// and settings stores built meanwhile use it; the previous root comes back and
// the folder is deleted at the end.

#include <juce_core/juce_core.h>
#include <cstdlib>

namespace testing_support
{
    constexpr const char* dataRootVariable = "KELVARO_DATA_ROOT";

    inline void setEnvironment (const char* name, const juce::String& value)
    {
       #if JUCE_WINDOWS
        _putenv_s (name, value.toRawUTF8());
       #else
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
       #endif
    }

    /** Sets (or, with an empty value, removes) an environment variable until the end of the scope. */
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment (const char* variableName, const juce::String& value)
            : name (variableName)
        {
            if (const char* old = std::getenv (name))
            {
                hadValue = true;
                previous = old;
            }

            setEnvironment (name, value);
        }

        ~ScopedEnvironment()
        {
            setEnvironment (name, hadValue ? previous : juce::String());
        }

    private:
        const char* name;
        bool hadValue = false;
        juce::String previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
    };

    class TestDataRoot
    {
    public:
        TestDataRoot()
            : previous (juce::SystemStats::getEnvironmentVariable (dataRootVariable, {})),
              folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quendal-test-root-", {}, false))
        {
            folder.createDirectory();
            setEnvironment (dataRootVariable, folder.getFullPathName());
        }

        ~TestDataRoot()
        {
            setEnvironment (dataRootVariable, previous);
            folder.deleteRecursively();
        }

        const juce::File& getFolder() const noexcept  { return folder; }

    private:
        juce::String previous;
        juce::File folder;

        JUCE_DECLARE_NON_COPYABLE (TestDataRoot)
    };
}
