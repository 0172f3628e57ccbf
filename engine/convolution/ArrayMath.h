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

/** One product of two spectra, bin by bin, for complexMultiplySum(). */
struct ComplexProduct
{
    const float* aRe;
    const float* aIm;
    const float* bRe;
    const float* bIm;
};

/** For every bin k below count: (re, im)[k] = (startRe, startIm)[k] (0 when startRe is
    null) plus the products a[k] b[k] in their order, each added as complexMultiplyAccumulate()
    adds it, so the sum rounds as that chain of calls would; but each bin is loaded and
    stored once. The destination may be the start; it must not overlap a product's sources. */
void complexMultiplySum (float* re, float* im, const float* startRe, const float* startIm,
                         const ComplexProduct* products, std::size_t numProducts, std::size_t count) noexcept;

/** destination[i] = a[i] + b[i] for i below count; writes nothing when a source is null. */
void sumArrays (float* destination, const float* a, const float* b, std::size_t count) noexcept;

} // namespace ostrel
