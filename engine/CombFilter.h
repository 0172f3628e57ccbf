#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The short feed-forward comb of an echo line.

    Adds a copy of the input delayed by a few milliseconds, normalises so the
    comb's peak gain stays 1, blends with the dry signal and saturates with tanh.
    With the blend at 0 it only saturates.

    The memory is sized at preparation for the longest delay setTime() accepts,
    so changing the delay while audio runs never reallocates.
*/
class CombFilter
{
public:
    CombFilter() = default;

    /** Sizes and clears the memory for the longest delay at this rate; a rate
        that is not positive counts as 44100 Hz. The memory is read and written
        one sample at a time, so any block length can be processed. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Delay in seconds, limited to 0.1..50 ms and rounded to whole samples (at least 8). */
    void setTime (float seconds) noexcept;

    /** Forgets the signal in constant time: until the memory has been written again,
        a read older than the clear takes silence, as a cleared memory would give. */
    void clear() noexcept                               { samplesWritten = 0; }

    /** In place; an unprepared comb leaves the signal unchanged. Silence into a memory
        that holds only silence costs a scan of the block. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** True while the memory holds only silence written since the last clear: silence
        through the comb then gives silence and changes nothing but the write position. */
    bool holdsOnlySilence() const noexcept  { return buffer.getNumSamples() >= 2 && samplesWritten >= buffer.getNumSamples() && silentRun >= buffer.getNumSamples(); }

    /** What process() does with a block of silence while holdsOnlySilence(): moves the write position. */
    void passSilence (int numSamples) noexcept;

    void setMix (float newMix) noexcept                 { mix = newMix; }
    void setCoefficient (float newCoefficient) noexcept { coefficient = newCoefficient; }

    float getMix() const noexcept                       { return mix; }
    float getCoefficient() const noexcept               { return coefficient; }
    int getDelaySamples() const noexcept                { return delaySamples; }
    float getDelayTime() const noexcept                 { return delayTime; }
    int getMemoryLength() const noexcept                { return buffer.getNumSamples(); }

    static constexpr float minimumTime = 0.0001f;
    static constexpr float maximumTime = 0.05f;
    static constexpr int minimumDelaySamples = 8;

private:
    int delayForTime (float seconds) const noexcept;

    juce::AudioBuffer<float> buffer;
    int writeIndex = 0;
    int samplesWritten = 0;  // since the last clear, up to the memory's length
    int silentRun = 0;       // zeros written in a row, up to the memory's length
    int delaySamples = 8;
    double sampleRate = 44100.0;
    float delayTime = 0.002f;
    float coefficient = 0.7f;
    float mix = 0.5f;
};
