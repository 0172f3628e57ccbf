#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuendalProcessor;

/** The plug-in's editor: the 1000 x 330 faceplate. */
class QuendalEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuendalEditor (QuendalProcessor&);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuendalEditor)
};
