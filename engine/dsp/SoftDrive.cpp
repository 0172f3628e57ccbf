/*
 * Starts the drive at unity gain and gives both ramps their timing.
 */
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

} // namespace ostrel
