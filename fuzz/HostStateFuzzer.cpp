// Host state as a host hands it back: arbitrary bytes, or (first byte odd) the rest
// taken as the state's XML text inside JUCE's binary wrapper, so that mutations of a
// valid state reach the element's parser and the parameter code. Then the processor
// must still render finite audio.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::setUp();
    fuzzing::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzzing::processor();

    if (size > 0 && (data[0] & 1) != 0)
    {
        // JUCE's binary XML: a magic number, the text's length, the text.
        juce::MemoryOutputStream wrapped;
        wrapped.writeInt (0x21324356);
        wrapped.writeInt ((int) (size - 1));
        wrapped.write (data + 1, size - 1);
        wrapped.writeByte (0);
        p.setStateInformation (wrapped.getData(), (int) wrapped.getDataSize());
    }
    else
    {
        p.setStateInformation (data, (int) size);
    }

    fuzzing::checkRendersFinite (p);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    fuzzing::check (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()) != nullptr,
                    "the state saved after an input does not read back");
    return 0;
}
