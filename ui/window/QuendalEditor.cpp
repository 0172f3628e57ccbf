#include "QuendalEditor.h"
#include "../../engine/QuendalProcessor.h"

QuendalEditor::QuendalEditor (QuendalProcessor& p)
    : AudioProcessorEditor (p)
{
    setSize (1000, 330);
}

void QuendalEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1f24));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawText ("Quendal", getLocalBounds(), juce::Justification::centred);
}
