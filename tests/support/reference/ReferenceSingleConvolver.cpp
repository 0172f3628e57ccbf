// The reference copy of the chain's blocks: see the header. Not part of the product.

#include "ReferenceSingleConvolver.h"

#include <algorithm>
#include <cstring>

#include <juce_audio_basics/juce_audio_basics.h>

#include "ReferenceArrayMath.h"

namespace reference
{
using namespace ostrel;

namespace
{
void multiplyAccumulate (SplitComplexBuffer& destination, const SplitComplexBuffer& a,
                         const SplitComplexBuffer& b, std::size_t count) noexcept
{
    referenceMultiplyAccumulate (destination.re(), destination.im(), a.re(), a.im(), b.re(), b.im(), count);
}
} // namespace

ReferenceSingleConvolver::ReferenceSingleConvolver()
    : fft (std::make_unique<details::RealFFT>())
{
}

ReferenceSingleConvolver::~ReferenceSingleConvolver() = default;

// Cuts the response into blocks of B samples and stores the spectrum of each. The arguments are
// checked before ready is lowered, so a refused call changes nothing.
bool ReferenceSingleConvolver::init (int newBlockSize, const float* impulseResponse, int irLength)
{
    if (newBlockSize < 1 || irLength < 1 || impulseResponse == nullptr)
        return false;

    ready.store (false, std::memory_order_release);

    const auto B = (std::size_t) newBlockSize;
    // Rounds up, so a short last piece gets a partition of its own: 300 samples at B = 128 make 3
    // partitions, the last holding 44 samples.
    const auto S = ((std::size_t) irLength + B - 1) / B;

    blockSize = newBlockSize;
    segmentSize = 2 * newBlockSize;
    segmentCount = (int) S;
    // A real transform of 2B samples has B + 1 distinct bins.
    complexSize = B + 1;

    fft->init (2 * B);
    fftBuffer.setSize (2 * B);

    segments.clear();
    irSegments.clear();
    segments.reserve (S);
    irSegments.reserve (S);

    for (std::size_t j = 0; j < S; ++j)
        segments.push_back (std::make_unique<SplitComplexBuffer> (complexSize));

    float* const scratch = fftBuffer.getData();

    for (std::size_t j = 0; j < S; ++j)
    {
        const std::size_t first = j * B;
        const std::size_t count = std::min ((std::size_t) irLength - first, B);

        // Each partition is padded with zeros to twice its length. Two blocks of B samples
        // convolve to 2B - 1, so the result fits the transform without wrapping round.
        std::fill (scratch, scratch + 2 * B, 0.0f);
        std::copy (impulseResponse + first, impulseResponse + first + count, scratch);

        auto spectrum = std::make_unique<SplitComplexBuffer> (complexSize);
        fft->fft (scratch, spectrum->re(), spectrum->im());
        irSegments.push_back (std::move (spectrum));
    }

    preMultiplied.resize (complexSize);
    conv.resize (complexSize);
    fftBuffer.clear();
    overlap.setSize (B);
    inputBuffer.setSize (B);

    current = 0;
    inputFill = 0;
    ready.store (true, std::memory_order_release);
    return true;
}

// Answers without delay by transforming the unfinished input block anew for every chunk. Each
// chunk costs a forward and an inverse transform however short it is, so many tiny calls are dear.
void ReferenceSingleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (segmentCount == 0 || ! ready.load (std::memory_order_acquire) || numSamples < 1)
        return;

    const int B = blockSize;
    const int S = segmentCount;
    float* const scratch = fftBuffer.getData();
    float* const block = inputBuffer.getData();
    float* const tail = overlap.getData();

    int processed = 0;

    while (processed < numSamples)
    {
        // A chunk ends where the input block does: with B = 128, 100 samples held and 64 arriving,
        // it takes 28 and then 36.
        const int chunk = std::min (numSamples - processed, B - inputFill);
        const int start = inputFill;

        // The input is stored before any output of this chunk is written, which is what lets both
        // be the same array.
        std::memcpy (block + start, input + processed, (std::size_t) chunk * sizeof (float));

        // The spectrum of the block as far as it has arrived.
        std::memcpy (scratch, block, (std::size_t) B * sizeof (float));
        std::fill (scratch + B, scratch + 2 * B, 0.0f);
        SplitComplexBuffer& now = *segments[(std::size_t) current];
        fft->fft (scratch, now.re(), now.im());

        if (start == 0)
        {
            // The older blocks' share changes only when a new block opens.
            preMultiplied.setZero();

            for (int i = 1; i < S; ++i)
            {
                // The segments form a ring that current walks backwards, so the block i steps old
                // lies i places after it. With S = 4, current = 3 and i = 2 the slot is 5 - 4 = 1.
                const int slot = current + i < S ? current + i : current + i - S;
                multiplyAccumulate (preMultiplied, *irSegments[(std::size_t) i], *segments[(std::size_t) slot], complexSize);
            }
        }

        conv.copyFrom (preMultiplied);
        // The newest block meets the first partition afresh in each chunk, since its spectrum
        // changes as samples arrive.
        multiplyAccumulate (conv, now, *irSegments[0], complexSize);
        fft->ifft (scratch, conv.re(), conv.im());

        for (int i = 0; i < chunk; ++i)
            output[processed + i] = scratch[start + i] + tail[start + i];

        inputFill += chunk;

        if (inputFill == B)
        {
            // The block is zeroed so that the next one, transformed while only partly filled,
            // contains no old samples.
            inputBuffer.clear();
            inputFill = 0;
            // Only now does scratch hold the result for the complete block, so its second half can
            // be kept for the next one.
            std::memcpy (tail, scratch + B, (std::size_t) B * sizeof (float));
            // Stepping back lands on the oldest spectrum, which the next block overwrites.
            current = current == 0 ? S - 1 : current - 1;
        }

        processed += chunk;
    }
}

void ReferenceSingleConvolver::reset() noexcept
{
    // Lowered while the history is cleared, then put back as it was, so an object that was never
    // set up does not become ready. The response's spectra in irSegments stay.
    const bool wasReady = ready.exchange (false, std::memory_order_acq_rel);

    for (auto& segment : segments)
        segment->setZero();

    fftBuffer.clear();
    overlap.clear();
    inputBuffer.clear();
    preMultiplied.setZero();
    conv.setZero();
    current = 0;

    ready.store (wasReady, std::memory_order_release);
}

} // namespace reference
