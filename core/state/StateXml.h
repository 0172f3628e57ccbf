#pragma once

#include "../processor/OstrelProcessor.h"

namespace ostrel
{

/** The one XML element that carries every parameter value out of the processor:
    into the host's project, into preset files and onto the clipboard.

    Tag: the processor's name without blanks + "_SETTINGS"; one attribute per
    parameter, named by its ID, in host order; then "Version".
*/
namespace StateXml
{
    juce::String expectedTag (const juce::AudioProcessor& processor);

    /** True for an element that carries this processor's state (tag compared ignoring case). */
    bool isStateOf (const juce::AudioProcessor& processor, const juce::XmlElement* element);

    /** A new element holding the current values. Any thread but the audio thread. */
    std::unique_ptr<juce::XmlElement> create (OstrelProcessor& processor);

    /** Dips the input level, sets every parameter from the element (sparing the
        locked ones when it comes from a preset) and ramps the level back up.

        A missing attribute gives the parameter's default, a value that is not a
        finite number too; float and switch values are kept to 0..1. An absent or
        foreign element only dips the level. Returns true when the parameters
        were set.

        The callback lock is held only for the dip, its return and the copy of the
        lock list, never while the host or a listener is told of a value: an audio
        block waits for no notification. Any thread but the audio thread. */
    bool apply (OstrelProcessor& processor, const juce::XmlElement* element, bool fromPreset);

    /** Host state: the element plus the lock list, the current preset and the save
        counter, in JUCE's binary XML wrapper. Restoring applies every parameter,
        locked or not; data that is not this processor's state changes nothing. */
    void writeHostState (OstrelProcessor& processor, juce::MemoryBlock& destination);
    void readHostState (OstrelProcessor& processor, const void* data, int sizeInBytes);
}

} // namespace ostrel
