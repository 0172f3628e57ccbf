// The reference copy of the chain's blocks: see the header. Not part of the product.

#include "ReferenceArrayMath.h"

namespace reference
{

void referenceMultiplyAccumulate (float* __restrict re, float* __restrict im,
                                const float* __restrict aRe, const float* __restrict aIm,
                                const float* __restrict bRe, const float* __restrict bIm,
                                std::size_t count) noexcept
{
    for (std::size_t k = 0; k < count; ++k)
    {
        re[k] += aRe[k] * bRe[k] - aIm[k] * bIm[k];
        im[k] += aRe[k] * bIm[k] + aIm[k] * bRe[k];
    }
}

void referenceSumArrays (float* destination, const float* a, const float* b, std::size_t count) noexcept
{
    if (a == nullptr || b == nullptr)
        return;

    for (std::size_t i = 0; i < count; ++i)
        destination[i] = a[i] + b[i];
}

} // namespace reference
