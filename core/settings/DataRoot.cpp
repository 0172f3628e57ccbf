#include "DataRoot.h"

namespace ostrel::DataRoot
{

juce::File usableRoot (const juce::String& path)
{
    const auto trimmed = path.trim();

    if (trimmed.isEmpty() || ! juce::File::isAbsolutePath (trimmed))
        return {};

    const juce::File folder (trimmed);

    // A root without a parent is a drive or the filesystem root itself.
    if (folder.getParentDirectory() == folder)
        return {};

    return folder;
}

juce::File get()
{
    const auto overridden = usableRoot (juce::SystemStats::getEnvironmentVariable (overrideVariable, {}));

    if (overridden != juce::File())
        return overridden;

    return platformFolder();
}

} // namespace ostrel::DataRoot
