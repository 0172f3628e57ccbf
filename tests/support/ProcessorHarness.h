#pragma once

// Drives a QuendalProcessor the way a host does: parameters through their host
// setters, a play head with a tempo, and long signals cut into host blocks.

#include "engine/QuendalProcessor.h"
#include "engine/EchoTime.h"

#include <optional>

namespace testsupport
{

using Index = QuendalParameters::Index;

/** A play head that reports a fixed tempo, or a position without one. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (std::optional<double> bpmToReport) : bpm (bpmToReport) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;

        if (bpm.has_value())
            info.setBpm (*bpm);

        return info;
    }

private:
    std::optional<double> bpm;
};

inline void setNormalised (QuendalProcessor& p, Index i, float normalised)
{
    p.parameter (i)->setValueNotifyingHost (normalised);
}

/** Sets a float parameter by its value in its own units (Hz, linear gain). */
inline void setPhysical (QuendalProcessor& p, Index i, float physical)
{
    p.parameter (i)->setValueNotifyingHost (p.parameter (i)->convertTo0to1 (physical));
}

inline void setSwitch (QuendalProcessor& p, Index i, bool on)
{
    setNormalised (p, i, on ? 1.0f : 0.0f);
}

inline void setCoilMode (QuendalProcessor& p, int mode)
{
    setNormalised (p, Index::coilMode, (float) mode / 9.0f);
}

/** Syncs a line (0 = A, 1 = B) to one of the 21 divisions. */
inline void setDivision (QuendalProcessor& p, int line, int division)
{
    setSwitch (p, line == 0 ? Index::echoASync : Index::echoBSync, true);
    setNormalised (p, line == 0 ? Index::echoATime : Index::echoBTime, EchoTime::normalisedForDivision (division));
}

/** Runs a whole signal through the processor in host blocks, in place. */
inline void render (QuendalProcessor& p, juce::AudioBuffer<float>& signal, int hostBlock)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < signal.getNumSamples(); start += hostBlock)
    {
        const int n = juce::jmin (hostBlock, signal.getNumSamples() - start);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        p.processBlock (block, midi);
    }
}

/** First index whose magnitude exceeds the threshold, or -1. */
inline int firstAbove (const float* x, int n, float threshold)
{
    for (int i = 0; i < n; ++i)
        if (std::abs (x[i]) > threshold)
            return i;

    return -1;
}

/** The sample of largest magnitude in [start, start + length), with its sign. */
inline float peakIn (const float* x, int n, int start, int length)
{
    float best = 0.0f;

    for (int i = juce::jmax (0, start); i < juce::jmin (n, start + length); ++i)
        if (std::abs (x[i]) > std::abs (best))
            best = x[i];

    return best;
}

} // namespace testsupport
