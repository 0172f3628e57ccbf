#pragma once

#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace ostrel
{

/** The fade-in and fade-out of an edited impulse response, with shaped curves.

    A curve value k of 0..1 sets the gain G that a fade passes at its middle:
    0.5 gives a near-straight fade, 0 a deep late rise and 1 an early one, each
    as deep as rangeDb. The gains of a fade of L samples are
    s_k = (q^k - 1) / (q^L - 1) with q = (1/G - 1)^(2/L), computed by a two-term
    recursion. The range is held within 1..99 dB and the curves within 0..1, so
    that G stays strictly between 0 and 1 and every gain stays finite.

    set() may be called from any thread; apply() reads each value once.
*/
struct IrFadeEnvelope
{
    std::atomic<float> fadeIn { 0.0f };        // length of the fade-in, fraction of the response; 0 = none
    std::atomic<float> fadeInCurve { 0.5f };
    std::atomic<float> fadeOut { 1.0f };       // where the fade-out begins, fraction of the response; 1 = none
    std::atomic<float> fadeOutCurve { 0.5f };
    std::atomic<float> rangeDb { 80.0f };

    IrFadeEnvelope() = default;

    void set (float newFadeIn, float newFadeInCurve, float newFadeOut, float newFadeOutCurve, float newRangeDb) noexcept;

    /** Applies both fades to the first n samples of every channel; where they overlap both apply. */
    void apply (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept;

    /** The gain a fade passes at its middle for a curve value. */
    static float shapeFor (float curve, float rangeDb) noexcept;

    /** Rounds a fade length to the nearest integer, ties to even, and keeps it within 0..limit. */
    static int fadeLength (float fraction, int limit) noexcept;

    /** The gain s_k of sample k (1..length) of a fade of the given shape, computed directly. */
    static double gainAt (int k, int length, float shape) noexcept;

    static juce::Path createFadeInPath (float fadeIn, float curve, int width, int height, float rangeDb);
    static juce::Path createFadeOutPath (float fadeOut, float curve, int width, int height, float rangeDb);

    static constexpr float minRangeDb = 1.0f;
    static constexpr float maxRangeDb = 99.0f;

    JUCE_DECLARE_NON_COPYABLE (IrFadeEnvelope)
};

} // namespace ostrel
