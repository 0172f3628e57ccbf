#pragma once

// The chain's blocks as they were before the chain was made faster, kept unchanged
// (but for their names) as the reference that tests/engine/ChainEqualityTests and
// bench/ChainBench compare the product's chain with. Not part of the product.

#include "engine/QuendalProcessor.h"
#include "ReferenceCombFilter.h"
#include "ReferenceConvolverEngine.h"
#include "ReferenceEchoLine.h"
#include "ReferenceStateVariableFilter.h"

/** The product's processor with today's scalar chain in place of its own.

    It takes its parameters, their ramps, the input-level ramp and the bypass fades
    from the QuendalProcessor it derives from, and runs the audio callback of that
    time on its own blocks: echo lines, combs, high-pass, drive, noise players and
    convolver engines (the engines of that time too, with their convolvers). The model is the one the preparation finds; switching models
    while playing is not part of the reference (it loads nothing afterwards).
*/
class ReferenceProcessor : public QuendalProcessor
{
public:
    ReferenceProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    void reset() override;

    /** Seeds the reference lines' drift as QuendalProcessor::seedModulators seeds the product's. */
    void seedReferenceModulators (juce::int64 seed) noexcept;

private:
    struct Line
    {
        ReferenceEchoLine echoLine;
        ReferenceCombFilter comb;
        reference::ReferenceConvolverEngine engine;
        ostrel::Playback noise;
        NoiseEnvelope envelope;
        Index time, feedback, volume, sync, enable, modulationAmount, modulationSpeed, combFilter, noiseLevel, noiseEnv, phase;
    };

    void applyReferenceParameters() noexcept;
    void loadReferenceModel (int model);
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples, bool stereo, int numOut) noexcept;
    void processReferenceRouting (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void routeEchoes (int coilMode, float* left, float* right, int numSamples) noexcept;
    void runLine (Line&, juce::AudioBuffer<float>& wet, bool echo, int numSamples) noexcept;
    static void softClip (float* left, float* right, int numSamples, ostrel::OstrelParameterBool& softClip) noexcept;

    std::array<Line, 2> lines;
    ostrel::SoftDrive drive;
    reference::ReferenceStateVariableFilter highPassFilter;
    juce::AudioBuffer<float> wetA, wetB;
    OutputMeter meter;
};
