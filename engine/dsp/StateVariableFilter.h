#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "../../core/parameters/LinearRamp.h"

namespace ostrel
{

/** A two-channel state-variable filter in the trapezoidal (topology-preserving) form.

    Cutoff, resonance and bell gain are smoothed; while any of them glides the
    coefficients are recomputed every sample, and never while all three stand.
    A mode outside 0..7 outputs silence while its states keep running.
*/
class StateVariableFilter
{
public:
    enum Mode
    {
        lowPass = 0,
        bandPass,
        highPass,
        normalisedBandPass,
        bell,
        notch,
        allPass,
        peak
    };

    StateVariableFilter() = default;

    void setType (int newMode) noexcept             { mode = newMode; mapIsStale = true; }
    int getType() const noexcept                    { return mode; }

    /** Re-times the ramps for a new rate and recomputes the coefficients;
        does nothing at all (a glide goes on) when the rate is unchanged. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Glides the cutoff to a new value, limited to 1 Hz .. getMaxCutoff(). */
    void setCutoffTarget (float hz) noexcept;

    /** Jumps to a cutoff; the coefficients follow at the next updateCoefficients(). */
    void setCutoff (float hz) noexcept;

    /** Jumps to a resonance 0..1; the coefficients follow at the next updateCoefficients(). */
    void setResonance (float newResonance) noexcept;

    void updateCoefficients() noexcept;

    /** Clears the integrators and ends every glide; leaves the coefficients neutral until the next update. */
    void reset() noexcept;

    /** Clears the integrators alone: the signal's history goes, the coefficients and glides stay. */
    void clearHistory() noexcept                    { s1[0] = s1[1] = s2[0] = s2[1] = 0.0f; }

    /** One step on channel 0 or 1 with the present coefficients; the ramps stay where they are. */
    float processSample (float x, int channel) noexcept
    {
        jassert (channel == 0 || channel == 1);

        float& z1 = s1[channel];
        float& z2 = s2[channel];

        const float hp = (x - damping * z1 - z2) * normaliser;
        const float a = g * hp;
        const float bp = a + z1;
        z1 = bp + a;
        const float b = g * bp;
        const float lp = b + z2;
        z2 = lp + b;

        switch (mode)
        {
            case lowPass:             return lp;
            case bandPass:            return bp;
            case highPass:            return hp;
            case normalisedBandPass:  return 2.0f * R * bp;
            case bell:                return x + k * 2.0f * R * bp;
            case notch:               return x - 2.0f * R * bp;
            case allPass:             return x - 4.0f * R * bp;
            case peak:                return lp - hp;
            default:                  return 0.0f;
        }
    }

    /** As processSample(), but channel 0 first advances the ramps: call it for 0, then 1, per pair. */
    float processSampleRamped (float x, int channel) noexcept
    {
        if (channel == 0 && isGliding())
            advanceRamps();

        return processSample (x, channel);
    }

    /** Filters a stereo pair in place, advancing the ramps once per sample: the same as
        processSampleRamped() for channel 0 and then 1 on every pair. Once the ramps
        stand, the rest of the block runs with the coefficients and states held in
        registers. Silence into a standing filter whose states are 0 costs a scan. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** first, then second, on a stereo pair in place: the same as processSampleRamped()
        of first for channels 0 and 1, then of second, on every pair. */
    static void processInSeries (StateVariableFilter& first, StateVariableFilter& second,
                                 float* left, float* right, int numSamples) noexcept;

    float getCutoff() const noexcept                { return cutoff; }
    float getCutoffTarget() const noexcept          { return cutoffRamp.getTargetValue(); }
    float getMaxCutoff() const noexcept             { return maxCutoff; }
    double getSampleRate() const noexcept           { return sampleRate; }
    bool isGliding() const noexcept                 { return cutoffRamp.isSmoothing() || resonanceRamp.isSmoothing() || gainRamp.isSmoothing(); }

    /** Standing with its states at 0: silence through it stays silence and changes nothing. */
    bool isAtRest() const noexcept                  { return ! isGliding() && s1[0] == 0.0f && s1[1] == 0.0f && s2[0] == 0.0f && s2[1] == 0.0f; }

private:
    void advanceRamps() noexcept;
    void processStanding (float* left, float* right, int numSamples) noexcept;
    struct Standing;
    float qForResonance (float r) const noexcept    { return (float) (1.0 / ((1.0 - (double) r) * 2.0)); }

    void updateStepFactors() noexcept
    {
        damping = 2.0f * R + g;
        normaliser = 1.0f / (2.0f * R * g + 1.0f + g * g);
        mapIsStale = true;
    }

    /** A standing filter as the linear map it is, in double precision: the weights of the
        input and the two states in one step, and in a span of steps taken at once (the
        .cpp tells why). Built from g, R, k and the mode. */
    struct StandingMap
    {
        static constexpr int span = 4;

        // One step: the output and both next states as weights of (x, s1, s2).
        double out[3], next1[3], next2[3];

        // A span: output k as weights of (s1, s2) and of the inputs 0..k (the impulse
        // response, newest input first); the states after it as weights of (s1, s2) and
        // of each input.
        double spanOut[span][2], response[span];
        double spanNext1[2], spanNext2[2], spanInput1[span], spanInput2[span];
    };

    /** The map for the present coefficients and mode, built again only after they changed. */
    const StandingMap& standingMap() noexcept;

    int mode = lowPass;
    float cutoff = 1000.0f;
    float resonance = 0.5f;
    float q = 1.0f;
    float gain = 0.0f;
    double sampleRate = 44100.0;
    float g = 1.0f;
    float R = 1.0f;
    float k = 0.0f;
    // Taken from g and R whenever they change, so that a step multiplies instead of
    // dividing: 2R + g, and 1 / (2Rg + 1 + g^2).
    float damping = 3.0f;
    float normaliser = 0.25f;
    float s1[2] {};
    float s2[2] {};
    LinearRamp cutoffRamp, resonanceRamp, gainRamp;
    float maxCutoff = 22000.0f;
    float rampTime = 0.01f;
    StandingMap map {};
    bool mapIsStale = true;
};

/** True when both channels hold only zeros for n samples (-0 counts as zero). */
inline bool isSilent (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (left[i] != 0.0f || right[i] != 0.0f)
            return false;

    return true;
}

/** Adds channels 0 and 1 of source into those of destination for n samples; both
    are taken through their write access, so neither counts as clear afterwards. */
void addStereo (juce::AudioBuffer<float>& destination, juce::AudioBuffer<float>& source, int numSamples) noexcept;

} // namespace ostrel
