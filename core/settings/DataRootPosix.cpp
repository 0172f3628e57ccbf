#include "DataRoot.h"

#if ! JUCE_WINDOWS

namespace ostrel::DataRoot
{

juce::File posixDataHome (const juce::String& xdgDataHome, const juce::String& home)
{
    // A relative XDG_DATA_HOME is invalid by its own rules and falls through to the home folder.
    const auto xdg = usableRoot (xdgDataHome);

    if (xdg != juce::File())
        return xdg;

    const auto homeFolder = usableRoot (home);

    if (homeFolder == juce::File())
        return {};

    return homeFolder.getChildFile (".local").getChildFile ("share");
}

juce::File platformFolder()
{
    return posixDataHome (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}),
                          juce::SystemStats::getEnvironmentVariable ("HOME", {}));
}

} // namespace ostrel::DataRoot

#endif
