#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "../../core/parameters/LinearRamp.h"

namespace ostrel
{

/** A general low-frequency oscillator: eleven shapes computed from a phase in
    radians, a rate that glides, a pulse width and a smoothed depth.

    Shapes: 0 sine, 1 triangle, 2 saw up, 3 saw down, 4 square, 5 sine up,
    6 sine down, 7 exp up, 8 exp down, 9 sample and hold, 10 random (a randomly
    chosen shape from a random phase, smoothed); any other value gives 0. All run
    from -1 to +1.

    The rate glides over the rate ramp (0.05 s until setRampTime()); right after
    construction the ramp stands at 0.01 Hz and the phase step is 1 radian, and the
    step follows the rate only once the ramp walks or setSampleRate() runs.
*/
class Lfo
{
public:
    enum Shape
    {
        sine, triangle, sawUp, sawDown, square, sineUp, sineDown, expUp, expDown, sampleAndHold, randomShape
    };

    Lfo();
    ~Lfo();

    /** The current shape's value at the current phase; then the phase moves on. */
    float getNextSample();

    /** getNextSample() scaled by the next value of the depth. */
    float getNextSampleWithDepth();

    void setShape (int newShape) noexcept           { shape = newShape; }

    /** The share of the cycle at +1 for the square; the switching point of the
        sample-and-hold and random shapes. */
    void setPulseWidth (float width) noexcept       { pulseWidth = width; }

    /** Glides to the new depth over the steps set by reset(). */
    void setDepth (float newDepth) noexcept         { depth.setTargetValue (newDepth); }

    /** Starts a glide of the rate (Hz); a repeated rate changes nothing. */
    void setRate (double newRate);

    /** The rate glide's length in seconds. */
    void setRampTime (double seconds);

    /** New rate; the phase restarts at 0. */
    void setSampleRate (double newSampleRate);

    /** Snaps the depth to its target (its glide becomes 0.05 s) and sets the phase. */
    void reset (double newPhase);

    /** A phase of 2 pi or more is brought down by 2 pi once; a negative one gives 0. */
    void setPhase (double newPhase) noexcept;

    double getPhase() const noexcept         { return phase; }
    double getIncrement() const noexcept     { return increment; }
    double getRate() const noexcept          { return rate; }
    double getSampleRate() const noexcept    { return sampleRate; }
    int getShape() const noexcept            { return shape; }
    float getDepth() const noexcept          { return depth.getTargetValue(); }

private:
    double valueAt (int shapeToUse, double theta) const noexcept;
    double sampleAndHoldValue (double theta);
    double randomValue (double theta);
    int halfAt (double theta) const noexcept;
    static double wrappedOnce (double p) noexcept;

    double sampleRate = 44100.0;
    double rate = 1.0;
    int shape = sine;
    double increment = 1.0;
    double phase = 0.0;
    float pulseWidth = 0.5f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> depth;
    int holdSign = -1;
    float holdValue = 0.0f;
    int randomSubShape = 0;
    juce::dsp::FirstOrderTPTFilter<double> randomSmoother;
    juce::Random random;
    LinearRamp rateRamp;

    JUCE_LEAK_DETECTOR (Lfo)
};

} // namespace ostrel
