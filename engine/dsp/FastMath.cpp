#include "FastMath.h"

namespace ostrel::fastmath
{

void tanhInPlace (float* x, int n) noexcept
{
    int i = 0;

 #if OSTREL_FAST_MATH_SSE2
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, tanh (_mm_loadu_ps (x + i)));
 #endif

    for (; i < n; ++i)
        x[i] = tanh (x[i]);
}

} // namespace ostrel::fastmath
