#pragma once

// The Windows build's tests run under Wine in CI. A test that fails there only
// because Wine itself falls short of Windows says so with QUENDAL_SKIP_UNDER_WINE
// and the reason, which ctest then reports with the skip; on Windows itself, and
// on every other system, the test runs in full.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace testing_support
{
    /** True in a Windows program that Wine runs: Wine's ntdll has a function Windows' lacks. */
    inline bool runsUnderWine()
    {
       #if JUCE_WINDOWS
        static const bool underWine = []
        {
            juce::DynamicLibrary ntdll ("ntdll.dll");
            return ntdll.getFunction ("wine_get_version") != nullptr;
        }();
        return underWine;
       #else
        return false;
       #endif
    }
}

#define QUENDAL_SKIP_UNDER_WINE(reason) \
    if (testing_support::runsUnderWine()) \
        GTEST_SKIP() << "under Wine: " << reason
