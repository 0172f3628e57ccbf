#pragma once

#include <cstddef>

namespace ostrel
{

/** For every bin k below count: (re, im)[k] += (aRe, aIm)[k] * (bRe, bIm)[k], in single
    precision. The destination must not overlap either source. */
void complexMultiplyAccumulate (float* re, float* im,
                                const float* aRe, const float* aIm,
                                const float* bRe, const float* bIm,
                                std::size_t count) noexcept;

/** destination[i] = a[i] + b[i] for i below count; writes nothing when a source is null. */
void sumArrays (float* destination, const float* a, const float* b, std::size_t count) noexcept;

} // namespace ostrel
