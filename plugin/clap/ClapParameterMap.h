#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ClapExtensions.h"

/** The processor's parameters as a CLAP host sees them.

    Each parameter gets an id derived from its parameter ID string, so that a
    host's automation and saved projects stay attached when parameters are
    added or reordered. Continuous parameters travel as the normalised value
    the processor itself works with (0..1); switches and choices, whose values
    are whole steps, travel as their step index (0..steps - 1) and are marked
    stepped. Look-ups are lock-free and allocate nothing: the audio thread uses them.
*/
class ClapParameterMap
{
public:
    explicit ClapParameterMap (juce::AudioProcessor& processor);

    int size() const noexcept                                  { return (int) entries.size(); }

    /** The parameter with this id, or null. */
    juce::AudioProcessorParameter* find (clap::Id id) const noexcept;

    clap::Id idAt (int index) const noexcept;
    clap::Id idOf (const juce::AudioProcessorParameter& parameter) const noexcept;

    /** Fills a host's info record; false for an index out of range. */
    bool fillInfo (int index, clap::ParamInfo& info) const;

    /** A normalised value in the host's units for this parameter. */
    static double toHostValue (const juce::AudioProcessorParameter& parameter, float normalised) noexcept;

    /** A host value as the normalised value the parameter takes; false for NaN. */
    static bool toNormalised (const juce::AudioProcessorParameter& parameter, double hostValue, float& normalised) noexcept;

    /** True for switches and choices: their host values are whole step indices. */
    static bool isStepped (const juce::AudioProcessorParameter& parameter) noexcept;

    /** The host id of a parameter ID string: a 31-bit FNV-1a hash of its UTF-8 bytes. */
    static clap::Id hashId (const juce::String& parameterId) noexcept;

private:
    struct Entry
    {
        clap::Id id;
        juce::AudioProcessorParameter* parameter;
    };

    std::vector<Entry> entries;     // in host order
    std::vector<Entry> byId;        // sorted by id, for the audio thread's look-ups
};

/** Copies a text into a fixed C buffer as UTF-8, cut at a character boundary and
    always terminated; returns false when the capacity is 0. */
bool copyUtf8 (const juce::String& text, char* destination, size_t capacity) noexcept;
