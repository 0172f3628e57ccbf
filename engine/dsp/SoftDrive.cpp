#include "SoftDrive.h"

namespace ostrel
{

SoftDrive::SoftDrive()
{
    drive.setCurrentAndTargetValue (1.0f);
}

void SoftDrive::prepare (double sampleRate, double)
{
    threshold.reset (sampleRate, 0.01);
    drive.reset (sampleRate, 0.01);
}

void SoftDrive::processSample (float& left, float& right) noexcept
{
    const float t = threshold.getNextValue();
    const float g = drive.getNextValue();

    left = softKnee (g * left, t);
    right = softKnee (g * right, t);
}

} // namespace ostrel
