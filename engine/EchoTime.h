#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** The two meanings of an echo time's normalised value: a free time from 1 ms to
    1 s on a logarithmic scale, or one of 21 tempo divisions when the line is
    synced. The texts, the parameter push and the echo line all read this one
    table, so a value always shows the division it plays.
*/
namespace EchoTime
{
    struct Division
    {
        const char* name;
        double beats;   // length in quarter-note beats
    };

    constexpr int numDivisions = 21;

    // Longest first; the thirds are kept as these ten-digit decimals.
    constexpr std::array<Division, numDivisions> divisions {{
        { "2 BAR", 8.0 },           { "1 BAR", 4.0 },           { "1/2D", 3.0 },
        { "1/1T", 2.6666666667 },   { "1/2", 2.0 },             { "1/4D", 1.5 },
        { "1/2T", 1.3333333333 },   { "1/4", 1.0 },             { "1/8D", 0.75 },
        { "1/4T", 0.6666666667 },   { "1/8", 0.5 },             { "1/16D", 0.375 },
        { "1/8T", 0.3333333333 },   { "1/16", 0.25 },           { "1/32D", 0.1875 },
        { "1/16T", 0.1666666667 },  { "1/32", 0.125 },          { "1/64D", 0.09375 },
        { "1/32T", 0.0833333333 },  { "1/64", 0.0625 },         { "1/64T", 0.0416666667 },
    }};

    /** Nearest division to a normalised value: 1 gives "2 BAR", 0.5 "1/8", 0 "1/64T". */
    inline int divisionIndexFor (float normalised) noexcept
    {
        return juce::roundToInt ((1.0f - normalised) * 20.0f);
    }

    inline float normalisedForDivision (int index) noexcept
    {
        return (float) (20 - index) * 0.05f;
    }

    /** Free delay time in seconds, 0.001..1. */
    inline float freeSecondsFor (float normalised) noexcept
    {
        const float ms = std::exp (std::log (1.0f) + (std::log (1000.0f) - std::log (1.0f)) * normalised);
        return juce::jlimit (0.001f, 1.0f, ms / 1000.0f);
    }

    juce::String toText (float normalised, bool synced);

    /** The normalised value of a typed text in the mode in force; NaN for a text
        that mode can't read, which leaves the parameter as it is. */
    float fromText (const juce::String& text, bool synced);
}
