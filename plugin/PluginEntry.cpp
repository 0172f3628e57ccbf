// The one factory through which every host format creates the processor.

#include "../engine/QuendalProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuendalProcessor();
}
