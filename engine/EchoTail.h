#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** How long the echoes ring after the input stops: the tail a host is told, so
    that a host that stops processing a silent plug-in, or that ends an offline
    render at the tail, doesn't cut the echoes off.

    Each echo line's loop writes the input plus the filtered output times the
    feedback through erf, whose slope near zero is 2/sqrt(pi) (about 1.13), and
    reads it back after the echo time; the filters in the loop pass the middle
    of the spectrum at unity. So a pass can give back up to feedback x 1.13 of
    what went in (times the drifting level in front of erf, 0.975 on average): the tail counts passes of the longest delay the line can read
    until that gain has fallen by 60 dB, and where it reaches 1 the loop can hold
    itself up (the saturation keeps it from growing, not from ringing) and the
    tail is endless. The model's response and the comb ring once in front of a
    line. The lines in series add their tails; side by side the longer counts.

    Plain arithmetic on the values passed in: callable from any thread, allocates
    nothing.
*/
namespace EchoTail
{
    /** Longest tail reported other than an endless one. */
    constexpr double capSeconds = 30.0;

    /** The echoes fall this far below their peak before the tail ends. */
    constexpr double decayDecibels = 60.0;

    /** erf's slope at zero: the loop's saturation is louder than unity for small signals. */
    constexpr double saturationSlope = 1.1283791670955126;

    /** The level in front of erf drifts at random between 0.95 and 1 and averages
        0.975; a long decay hears the average. */
    constexpr double meanDriftLevel = 0.975;

    /** The loop's filters ringing on after the last pass (a 22 Hz high-pass falls
        60 dB in about 0.1 s), and the level ramps. */
    constexpr double filterRingSeconds = 0.15;

    /** Length of each model's impulse response in seconds ("QUENDAL", "GARDEN HOSE",
        "CORRUGATED"); the other choices load none. Held to the embedded
        responses by a test. */
    constexpr std::array<double, 3> modelResponseSeconds { 0.012, 2141.0 / 48000.0, 0.025 };

    struct Line
    {
        bool enabled = true;
        double delaySeconds = 0.0;   // the longest the line reads: echo time plus modulation depth
        double feedback = 0.0;       // 0..1
        double combSeconds = 0.0;
    };

    /** The response length of a model index, 0 for one without a response. */
    double modelSeconds (int model) noexcept;

    /** One line's own tail: the model, the comb and the loop; infinity where the loop holds itself up. */
    double lineSeconds (const Line& line, double modelResponse) noexcept;

    /** The whole tail: lines in series add (a disabled line passes the signal on
        there), side by side the longer counts; capped, or infinity. */
    double seconds (const Line& a, const Line& b, bool linesInSeries, double modelResponse) noexcept;
}
