/*
 * Crossfades between the processed block and dryBuffer when bypass is switched, and gives the host
 * its fixed answers. setBypassed() arms one pair of ramps, applyBypassCrossfade() moves that pair
 * block by block, and once a bypass fade has ended it sets bypassComplete, which
 * bypassGateIsClosed() reports from then on.
 */
#include "OstrelProcessor.h"
#include "Vst2TextQuery.h"
#include "../parameters/OstrelParameterFloat.h"

OstrelProcessor::OstrelProcessor()
{
    wetFadeOut.fadingOut = 1;
    dryFadeOut.fadingOut = 1;
    setBypassFadeTime (44100.0, 10.0);
}

OstrelProcessor::~OstrelProcessor() = default;

const juce::String OstrelProcessor::getName() const
{
    return settings.productName;
}

juce::pointer_sized_int OstrelProcessor::handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                                        void* ptr, float)
{
    if (index != ostrel::vst2TextQuery::opcode || ptr == nullptr)
        return 0;

    const auto& parameters = getParameters();

    // Checked at full width before the cast to int below, which could turn a huge index into a
    // valid one.
    if (value < 0 || value >= parameters.size())
        return ostrel::vst2TextQuery::unreadable;

    // The entry has already checked the text as UTF-8.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (ptr));
    return ostrel::valueForTypedText (*parameters[(int) value], text).has_value() ? ostrel::vst2TextQuery::readable
                                                                                   : ostrel::vst2TextQuery::unreadable;
}

const juce::String OstrelProcessor::getProgramName (int)
{
    // Hosts' validators refuse a nameless program; nothing stores this name.
    return "Default";
}

bool OstrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int numIn = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const int numOut = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();

    // Allows 1 to 1, 1 to 2 and 2 to 2 channels; stereo to mono and a layout without input are
    // refused. Only the main buses are looked at.
    return (numIn == 1 && (numOut == 1 || numOut == 2)) || (numIn == 2 && numOut == 2);
}

void OstrelProcessor::setBypassed (bool shouldBeBypassed)
{
    // A repeated request must not restart a fade that is already running.
    if (shouldBeBypassed == bypassed)
        return;

    bypassed = shouldBeBypassed;
    // Cleared in both directions: the gate has to open again for the fade back to be heard.
    bypassComplete = false;

    if (shouldBeBypassed)
    {
        wetFadeOut.gain = 1.0f;
        dryFadeIn.gain = dryFadeIn.floor;
    }
    else
    {
        wetFadeIn.gain = wetFadeIn.floor;
        dryFadeOut.gain = 1.0f;
    }
}

// Leaves fade-ins at 1 and fade-outs at their floor, so none counts as moving. If a bypass was
// still fading, the next crossfade call completes it at once.
void OstrelProcessor::setBypassFadeTime (double rate, double milliseconds)
{
    // Gain change per sample: 10 ms at 44100 Hz is 441 samples, so the step is 1/441. Both
    // arguments must be above zero.
    const float step = 1.0f / (((float) milliseconds / 1000.0f) * (float) rate);

    for (auto* fade : { &wetFadeIn, &dryFadeIn, &wetFadeOut, &dryFadeOut })
        fade->step = step;

    wetFadeIn.fadingOut = dryFadeIn.fadingOut = 0;
    wetFadeOut.fadingOut = dryFadeOut.fadingOut = 1;
    wetFadeIn.gain = dryFadeIn.gain = 1.0f;
    wetFadeOut.gain = wetFadeOut.floor;
    dryFadeOut.gain = dryFadeOut.floor;
}

void OstrelProcessor::applyLevelRamp (float* left, float* right, int numSamples) noexcept
{
    shared.applyInputLevel (left, right, numSamples);
}

bool OstrelProcessor::bypassGateIsClosed() noexcept
{
    if (! bypassComplete)
        return false;

    dryBuffer.clear();
    return true;
}

void OstrelProcessor::applyBypassCrossfade (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto addDry = [&]
    {
        for (int ch = 0; ch < juce::jmin (2, buffer.getNumChannels(), dryBuffer.getNumChannels()); ++ch)
            buffer.addFrom (ch, 0, dryBuffer, ch, 0, numSamples);
    };

    if (bypassed)
    {
        // Waits for both ramps. With 441 samples to fade and blocks of 256, the second block ends
        // the fade and the third takes the branch below.
        if (wetFadeOut.isMoving() || dryFadeIn.isMoving())
        {
            wetFadeOut.apply (buffer, numSamples);
            dryFadeIn.apply (dryBuffer, numSamples);
            addDry();
        }
        else
        {
            buffer.clear();
            addDry();
            // Set after this block has received its dry signal, so the gate closes from the next
            // block on.
            bypassComplete = true;
        }
    }
    else if (wetFadeIn.isMoving() || dryFadeOut.isMoving())
    {
        // Once both ramps have finished, neither branch runs and the processed block stays as it
        // is.
        wetFadeIn.apply (buffer, numSamples);
        dryFadeOut.apply (dryBuffer, numSamples);
        addDry();
    }
}
