/*
 * Convolves a signal with an impulse response by partitioned overlap-add in the frequency domain.
 * init() cuts the response into block-length partitions and stores the spectrum of each; process()
 * keeps the spectra of recent input blocks in a ring, multiplies each by the partition of matching
 * age, and adds the inverse transform to the second half of the previous block's. Output for a
 * chunk is written in the call that delivers it, even when the chunk fills only part of a block.
 * The ready flag makes process() return early while init() or reset() rewrites the shared buffers.
 */
#include "SingleConvolver.h"

#include <algorithm>
#include <cstring>

#include <juce_audio_basics/juce_audio_basics.h>

#include "ArrayMath.h"
#include "../../core/processor/SampleLoops.h"

namespace ostrel
{

namespace
{
ComplexProduct productOf (const SplitComplexBuffer& a, const SplitComplexBuffer& b) noexcept
{
    return { a.re(), a.im(), b.re(), b.im() };
}

/** destination = start (zero when null) + the products productAt (0 .. count - 1), in
    that order, a stack-sized batch at a time. */
template <typename ProductAt>
void sumProducts (SplitComplexBuffer& destination, const SplitComplexBuffer* start, int count,
                  ProductAt&& productAt, std::size_t bins) noexcept
{
    constexpr int batch = 16;
    ComplexProduct products[batch];
    const float* fromRe = start != nullptr ? start->re() : nullptr;
    const float* fromIm = start != nullptr ? start->im() : nullptr;
    int done = 0;

    // The body runs once even for a count of 0, so a single-partition response still gets its
    // destination written with the start value or zeros.
    do
    {
        const int n = std::min (batch, count - done);

        for (int j = 0; j < n; ++j)
            products[j] = productAt (done + j);

        complexMultiplySum (destination.re(), destination.im(), fromRe, fromIm, products, (std::size_t) n, bins);
        // Later batches add onto the running total: a count of 20 runs as 16 products from start,
        // then 4 from destination.
        fromRe = destination.re();
        fromIm = destination.im();
        done += n;
    }
    while (done < count);
}
} // namespace

SingleConvolver::SingleConvolver()
    : fft (std::make_unique<details::RealFFT>())
{
}

SingleConvolver::~SingleConvolver() = default;

bool SingleConvolver::init (int newBlockSize, const float* impulseResponse, int irLength)
{
    // Rejected arguments leave an earlier setup in place and still ready.
    if (newBlockSize < 1 || irLength < 1 || impulseResponse == nullptr)
        return false;

    ready.store (false, std::memory_order_release);

    const auto B = (std::size_t) newBlockSize;
    // Rounds up: 1000 samples with B = 256 give 4 partitions, the last holding 232 samples and
    // zeros.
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

        std::fill (scratch, scratch + 2 * B, 0.0f);
        std::copy (impulseResponse + first, impulseResponse + first + count, scratch);

        auto spectrum = std::make_unique<SplitComplexBuffer> (complexSize);
        fft->fft (scratch, spectrum->re(), spectrum->im());
        irSegments.push_back (std::move (spectrum));
    }

    preMultiplied.resize (complexSize);
    conv.resize (complexSize);
    fftBuffer.clear();

    // The block is kept with its zero padding, so that it is transformed where it lies;
    // the last block's inverse keeps its second half there as the overlap.
    overlap.setSize (2 * B);
    inputBuffer.setSize (2 * B);

    current = 0;
    inputFill = 0;
    ready.store (true, std::memory_order_release);
    return true;
}

void SingleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // Returning here leaves output unwritten.
    if (segmentCount == 0 || ! ready.load (std::memory_order_acquire) || numSamples < 1)
        return;

    const int B = blockSize;
    const int S = segmentCount;
    float* const block = inputBuffer.getData();

    int processed = 0;

    while (processed < numSamples)
    {
        // A chunk never crosses a block boundary: with B = 256 and 200 samples held, a call with
        // 100 runs as 56, then 44.
        const int chunk = std::min (numSamples - processed, B - inputFill);
        const int start = inputFill;

        // The chunk's input is taken before its output is written, so both pointers may be the
        // same.
        std::memcpy (block + start, input + processed, (std::size_t) chunk * sizeof (float));

        // The spectrum of the block as far as it has arrived.
        SplitComplexBuffer& now = *segments[(std::size_t) current];
        fft->fftOfPadded (block, now.re(), now.im());

        // The older blocks' share changes only when a new block opens. A call that
        // brings the whole block at once sums it straight into the product.
        const auto older = [this, S] (int i)
        {
            const int partition = i + 1;
            // The ring is filled downwards, so the block from partition blocks ago lies that many
            // slots above current: with S = 4 and current = 3, partition 2 reads slot 1.
            const int slot = current + partition < S ? current + partition : current + partition - S;
            return productOf (*irSegments[(std::size_t) partition], *segments[(std::size_t) slot]);
        };

        const auto newest = productOf (now, *irSegments[0]);

        if (start == 0 && chunk == B)
        {
            sumProducts (conv, nullptr, S, [&] (int i) { return i < S - 1 ? older (i) : newest; }, complexSize);
        }
        else
        {
            if (start == 0)
                sumProducts (preMultiplied, nullptr, S - 1, older, complexSize);

            // preMultiplied is only read here, so later chunks of the same block can reuse it.
            sumProducts (conv, &preMultiplied, 1, [&] (int) { return newest; }, complexSize);
        }

        float* const scratch = fftBuffer.getData();
        const float* const tail = overlap.getData() + B;
        fft->ifft (scratch, conv.re(), conv.im());

        float* const out = output + processed;

        eachSample (chunk, [=] (auto lane, int i)
        {
            using L = decltype (lane);
            L::store (out + i, L::load (scratch + start + i) + L::load (tail + start + i));
        });

        inputFill += chunk;

        if (inputFill == B)
        {
            // Only the first half ever receives input. Stale samples there would count as input in
            // the next block's early, partial transforms.
            std::fill (block, block + B, 0.0f);
            inputFill = 0;

            // This block's inverse holds the overlap for the next: the two trade places.
            fftBuffer.swapWith (overlap);
            // Stepping down lands on the oldest spectrum, which the next block overwrites; S = 3
            // visits 0, 2, 1, 0.
            current = current == 0 ? S - 1 : current - 1;
        }

        processed += chunk;
    }
}

void SingleConvolver::reset() noexcept
{
    // Restoring the earlier value keeps a convolver that was never initialised from becoming
    // ready.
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

} // namespace ostrel
