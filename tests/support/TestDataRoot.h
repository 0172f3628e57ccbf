#pragma once

// Points the plug-in's data root at a fresh temporary folder for as long as an
// object lives, so that no test ever reads or writes the real home. Processors
// and settings stores built meanwhile use it; the previous root comes back and
// the folder is deleted at the end.

#include <juce_core/juce_core.h>
#include <cstdlib>

#if JUCE_WINDOWS
 #include <direct.h>
#else
 #include <sys/stat.h>
#endif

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
              folder (uniqueFolder())
        {
            setEnvironment (dataRootVariable, folder.getFullPathName());
        }

        ~TestDataRoot()
        {
            setEnvironment (dataRootVariable, previous);
            folder.deleteRecursively();
        }

        const juce::File& getFolder() const noexcept  { return folder; }

        /** ctest runs many test processes at once: a name that is merely unused now
            could be taken by another process before it is created, so each folder is
            claimed by an atomic mkdir under a random name. */
        static juce::File uniqueFolder()
        {
            const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
            juce::Random random;

            for (;;)
            {
                const auto candidate = temp.getChildFile ("quendal-test-root-" + juce::String::toHexString (random.nextInt64()));

               #if JUCE_WINDOWS
                if (::_wmkdir (candidate.getFullPathName().toWideCharPointer()) == 0)
                    return candidate;
               #else
                if (::mkdir (candidate.getFullPathName().toRawUTF8(), 0700) == 0)
                    return candidate;
               #endif
            }
        }

    private:
        juce::String previous;
        juce::File folder;

        JUCE_DECLARE_NON_COPYABLE (TestDataRoot)
    };
}
