#include "EchoTime.h"
#include "../core/files/OutsideNumber.h"

namespace EchoTime
{

juce::String toText (float normalised, bool synced)
{
    if (synced)
    {
        const int index = divisionIndexFor (normalised);

        if (juce::isPositiveAndBelow (index, numDivisions))
            return divisions[(size_t) index].name;
    }

    const float seconds = freeSecondsFor (normalised);

    // 0.25 s reads "250.0ms", while the longest time reads "1.0sec".
    if (seconds < 1.0f)
        return juce::String (seconds * 1000.0f, 1) + "ms";

    return juce::String (seconds, 1) + "sec";
}

float fromText (const juce::String& text, bool synced)
{
    // A text the mode can't read gives NaN, which the parameter takes as no change:
    // a division name while free ("1/4" is no time), a time or an unknown name while synced.
    constexpr float unreadable = std::numeric_limits<float>::quiet_NaN();

    if (synced)
    {
        for (int i = 0; i < numDivisions; ++i)
            if (text.trim().equalsIgnoreCase (divisions[(size_t) i].name))
                return normalisedForDivision (i);

        return unreadable;
    }

    // A number, then nothing or the unit it is in; the texts write whole seconds as "sec".
    juce::String unit;
    const auto number = ostrel::OutsideNumber::readLeading (text, &unit);
    unit = unit.trim();

    const bool inSeconds = unit.equalsIgnoreCase ("s") || unit.equalsIgnoreCase ("sec");

    if (! number.has_value() || ! (inSeconds || unit.isEmpty() || unit.equalsIgnoreCase ("ms")))
        return unreadable;

    const float ms = (float) *number * (inSeconds ? 1000.0f : 1.0f);

    if (ms <= 0.0f)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, std::log (ms) / std::log (1000.0f));
}

} // namespace EchoTime
