#include "EchoTail.h"

namespace EchoTail
{

double modelSeconds (int model) noexcept
{
    return juce::isPositiveAndBelow (model, (int) modelResponseSeconds.size()) ? modelResponseSeconds[(size_t) model] : 0.0;
}

double lineSeconds (const Line& line, double modelResponse) noexcept
{
    const double loopGain = juce::jlimit (0.0, 1.0, line.feedback) * saturationSlope * meanDriftLevel;

    if (loopGain >= 1.0)
        return std::numeric_limits<double>::infinity();

    const double delay = juce::jmax (0.0, line.delaySeconds);

    // The first echo comes after one delay; each further pass takes another.
    double passes = 1.0;

    if (loopGain > 0.0)
        passes += std::ceil (-decayDecibels / (20.0 * std::log10 (loopGain)));

    return modelResponse + juce::jmax (0.0, line.combSeconds) + passes * delay + filterRingSeconds;
}

double seconds (const Line& a, const Line& b, bool linesInSeries, double modelResponse) noexcept
{
    const auto tailOf = [&] (const Line& line)
    {
        if (line.enabled)
            return lineSeconds (line, modelResponse);

        // In series a disabled line passes the signal through its comb alone; side
        // by side its output is shut.
        return linesInSeries ? juce::jmax (0.0, line.combSeconds) : 0.0;
    };

    const double ta = tailOf (a);
    const double tb = tailOf (b);

    if (std::isinf (ta) || std::isinf (tb))
        return std::numeric_limits<double>::infinity();

    return juce::jmin (capSeconds, linesInSeries ? ta + tb : juce::jmax (ta, tb));
}

} // namespace EchoTail
