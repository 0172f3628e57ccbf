#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "dsp/StateVariableFilter.h"
#include "dsp/WavetableLfo.h"

/** A stereo tape-style delay line.

    Each sample pair is written into the memory together with the filtered
    previous output, saturated with erf (at a level that drifts slowly at
    random), filtered by a 22 Hz high-pass and a low-pass that follows the
    delay time, and read back at a delay that glides after the echo time and
    swings with a sine modulator. The output carries only the echoes; the
    volume acts on the output, not on the feedback.

    The time is free (1 ms to 1 s on a logarithmic scale) or one of the tempo
    divisions of EchoTime when synced.

    process() works in chunks of up to 32 pairs. Nothing in the loop reaches less
    than one delay back, so while every delay in a chunk is longer than the chunk,
    the chunk's reads can all come before its writes, and each step (modulators,
    reads, feedback filter, saturation, loop filters) runs over the whole chunk;
    the result is the one of the pair-by-pair loop, which a chunk with a shorter
    delay still runs. The saturation is ostrel::fastmath::erf. Audio thread only.
*/
class EchoLine
{
public:
    EchoLine();

    /** Sizes the memory for about 8 s plus one block and re-times everything for the rate. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** The normalised echo time 0..1; also recomputes the loop's low-pass. */
    void setTime (float normalised) noexcept;

    /** Stores the host tempo and recomputes a synced time. */
    void setTempo (double bpm) noexcept;

    /** Forgets the memory and the feedback; the next sample takes the delay without
        gliding. Constant time: the memory is not touched, a read of anything written
        before the restart gives silence, exactly as a cleared memory would. */
    void restart() noexcept;

    /** A restart that also forgets the loop filters' history, so that silence in gives
        silence out from here on. Constant time, like restart(). */
    void clear() noexcept;

    /** True once everything written into the memory for its whole length lies below
        -150 dBFS: from then on a silent block costs next to nothing. */
    bool isQuiet() const noexcept                           { return quietSamples >= buffer.getNumSamples(); }

    /** Whether a quiet line skips its signal work on silence (see process()); on by default. */
    void setSkipsWhenQuiet (bool shouldSkip) noexcept       { skipsWhenQuiet = shouldSkip; }

    /** True while a block of silence would pass quietly (see process()): the line skips
        when quiet, is quiet, and none of its filters glides. */
    bool canPassSilenceQuietly() const noexcept;

    /** What process() does with a block of silence while canPassSilenceQuietly(), for a
        caller that knows the block is silent: only the timing moves on, in constant time
        where it stands, step by step where the swing or the delay's glide moves. */
    void passSilence (int numSamples) noexcept;

    /** In place: the signal is replaced by its echoes. Requires a prepared line.
        Once everything written into the memory for the memory's whole length lies
        below -150 dBFS, a silent block only advances the modulators, the smoothers,
        the ramps and the write position, and stays silent; the echoes of the next
        sound differ from those of a line that ran by less than that level. */
    void process (float* left, float* right, int numSamples) noexcept;
    void processSample (float& left, float& right) noexcept;

    void setSync (bool shouldSync) noexcept                 { sync = shouldSync; }
    void setDivisionIndex (int index) noexcept;
    void setEnableTarget (float gate) noexcept              { enableRamp.setTargetValue (gate); }
    void setFeedbackTarget (float gain) noexcept            { feedbackRamp.setTargetValue (gain); }
    void setVolumeTarget (float gain) noexcept              { volumeRamp.setTargetValue (gain); }
    void setModulationDepthTarget (float seconds) noexcept  { timeModulator.setDepthTarget (seconds); }
    void setModulationRate (float hz) noexcept              { timeModulator.setRate (hz); }

    /** Re-seeds both modulators' random generators, so that a render repeats exactly. */
    void setRandomSeed (juce::int64 seed) noexcept;

    double getTempo() const noexcept                        { return tempo; }
    float getTimeSeconds() const noexcept                   { return timeSeconds; }
    float getToneCutoffTarget() const noexcept              { return toneFilter.getCutoffTarget(); }
    double getMaxDelay() const noexcept                     { return maxDelay; }
    int getDivisionIndex() const noexcept                   { return divisionIndex; }
    bool isSynced() const noexcept                          { return sync; }

    /** The loop's low-pass for a delay time in seconds. */
    static float toneCutoffFor (float seconds) noexcept;

private:
    /** Samples taken together: the drift, ramps and delays first, then, when every
        delay is longer than the chunk, each stage over the whole chunk. */
    static constexpr int chunkLength = 32;

    /** What a chunk takes that does not depend on the signal. */
    struct Timing
    {
        int writeAt[chunkLength];
        float feedbackGain[chunkLength], drift[chunkLength], delay[chunkLength], enable[chunkLength], volume[chunkLength];
        float longestDelay;
        bool readsOnlyOlderSamples;
    };

    /** Advances the write position, the ramps, the modulators, the drift and the smoothed
        delay over count samples and fills in timing's per-sample values. */
    void timeChunk (Timing& timing, int count) noexcept;
    void processChunk (float* left, float* right, int count) noexcept;

    /** The drift's and the delay's one-pole steps and the delay a swing asks for, written
        once for the running line and the quiet one, so that both round alike. */
    struct Glides
    {
        double driftGain, driftPole, delayGain, delayPole, seconds, rate;

        /** Where the drift glides to while its modulator's output stands at raw. */
        static forcedinline double driftLevel (float raw) noexcept  { return (double) (raw * 0.5f); }

        // The pole's product first: where multiply-adds are fused, the one on the
        // recursion's path is the fused one, so each step waits on one operation.
        forcedinline void drift (double& now, float raw) const noexcept
        {
            now = driftPole * now + driftLevel (raw) * driftGain;
        }

        forcedinline float delayFor (float modulation) const noexcept
        {
            return (float) (((double) modulation + seconds) * rate);
        }

        forcedinline double delay (double& smoothed, float d) const noexcept
        {
            smoothed = delayPole * smoothed + (double) d * delayGain;
            return smoothed;
        }
    };

    Glides glidesNow() const noexcept
    {
        return { driftSmoothGain, driftSmoothPole, delaySmoothGain, delaySmoothPole, (double) timeSeconds, sampleRate };
    }

    /** passSilence()'s drift and delay: each goes where a running line's would be. */
    void passDrift (int numSamples) noexcept;
    void passDelay (int numSamples) noexcept;

    /** The drift's pole to the power steps, kept for the count last asked for. */
    double driftDecayOver (int steps) noexcept;
    struct { int steps = -1; double factor = 1.0; } decayCache;

    /** The ramp's next count values. */
    static void fillFromRamp (ostrel::LinearRamp& ramp, float* values, int count) noexcept;

    /** x = erf (drift x), the loop's saturation. */
    static void saturate (float* x, const float* drift, int count) noexcept;

    juce::AudioBuffer<float> buffer;
    double maxDelay = 10.0;
    double sampleRate = 44100.0;
    double tempo = 120.01;  // no host sends this, so the first block always recomputes the time
    int writeIndex = 0;

    // Samples written since the last restart, up to the memory's length: a read older
    // than that finds what was there before the restart and takes silence instead.
    int samplesWritten = 0;

    // Consecutive samples written below quietLevel, up to the memory's length. Once the
    // whole memory is below it and the input is silent, a block skips the loop's
    // signal work: what the line would still give lies below -150 dBFS.
    static constexpr float quietLevel = 3.16227766e-8f;
    int quietSamples = 0;
    bool skipsWhenQuiet = true;
    float timeSeconds = 1.0f;
    float timeValue = 1.0f;
    bool sync = false;
    double delaySmoothGain, delaySmoothPole;
    double smoothedDelay = 0.0;
    double delaySmoothFrequency = 0.45;
    int divisionIndex = 0;
    ostrel::StateVariableFilter toneFilter, dcFilter, feedbackFilter;
    ostrel::LinearRamp feedbackRamp;
    ostrel::WavetableLfo driftModulator, timeModulator;
    double driftSmoothGain, driftSmoothPole;
    double driftState = 0.0;
    double driftSmoothFrequency = 0.45;
    bool restartSmoothing = true;
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    ostrel::LinearRamp enableRamp, volumeRamp;
};
