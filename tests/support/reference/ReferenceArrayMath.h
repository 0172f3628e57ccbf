#pragma once

// The chain's blocks as they were before the chain was made faster, kept unchanged
// (but for their names) as the reference that tests/engine/ChainEqualityTests and
// bench/ChainBench compare the product's chain with. Not part of the product.

#include <cstddef>

namespace reference
{

/** For every bin k below count: (re, im)[k] += (aRe, aIm)[k] * (bRe, bIm)[k], in single
    precision. The destination must not overlap either source. */
void referenceMultiplyAccumulate (float* re, float* im,
                                const float* aRe, const float* aIm,
                                const float* bRe, const float* bIm,
                                std::size_t count) noexcept;

/** destination[i] = a[i] + b[i] for i below count; writes nothing when a source is null. */
void referenceSumArrays (float* destination, const float* a, const float* b, std::size_t count) noexcept;

} // namespace reference
