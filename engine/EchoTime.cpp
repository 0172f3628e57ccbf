/*
 * Converts between an echo time's normalised value and its text, through the division table when
 * synced and through milliseconds or seconds otherwise.
 */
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
    if (synced)
    {
        for (int i = 0; i < numDivisions; ++i)
            if (text.equalsIgnoreCase (divisions[(size_t) i].name))
                return normalisedForDivision (i);

        // An unknown name falls back to index 10, "1/8", which is 0.5 normalised.
        return normalisedForDivision (10);
    }

    // The texts write whole seconds as "sec"; read them back in the unit they name.
    const auto trimmed = text.trim();
    const bool inSeconds = ! trimmed.containsIgnoreCase ("ms") && trimmed.containsIgnoreCase ("s");
    const float ms = (float) ostrel::OutsideNumber::read (trimmed) * (inSeconds ? 1000.0f : 1.0f);

    if (ms <= 0.0f)
        return 0.0f;

    // Inverts the logarithmic scale: 250 ms gives ln 250 / ln 1000, about 0.8.
    return juce::jlimit (0.0f, 1.0f, std::log (ms) / std::log (1000.0f));
}

} // namespace EchoTime
