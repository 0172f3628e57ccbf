#include <gtest/gtest.h>
#include "core/parameters/LinearRamp.h"

using ostrel::LinearRamp;

TEST (LinearRamp, ReadsItsInitialValueBeforeAnySetter)
{
    LinearRamp ramp;
    EXPECT_FLOAT_EQ (ramp.getNextValue(), 0.01f);
    EXPECT_EQ (ramp.getNumSteps(), 441);
}
