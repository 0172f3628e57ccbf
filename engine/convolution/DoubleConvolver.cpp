#include "DoubleConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <juce_audio_basics/juce_audio_basics.h>

namespace ostrel
{

namespace
{
int nextPowerOfTwo (int value) noexcept
{
    int power = 1;

    while (power < value)
        power <<= 1;

    return power;
}

void addInto (float* destination, const float* source, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        destination[i] += source[i];
}

int log2Of (int powerOfTwo) noexcept
{
    int bits = 0;

    while ((1 << bits) < powerOfTwo)
        ++bits;

    return bits;
}

// The head's cost model, in rough operation counts: a forward and inverse transform
// of 2B points costs about fftWork x 2B x log2 (2B), a spectrum product macWork
// per bin. Only the ratios between heads matter, and the choice moves only for a
// clear gain, so the figures need not be exact.
constexpr double fftWork = 5.0;
constexpr double macWork = 3.0;

// A move is made only when the candidate costs at most this share of the active head.
constexpr double headMoveGain = 0.75;

// Audio between two choices: at least this, and at least two partitions of H.
constexpr int minimumChoiceInterval = 4096;
} // namespace

bool DoubleConvolver::init (int headSize, int tailSize, const float* r, int length)
{
    ready.store (false, std::memory_order_release);

    if (length < 0 || (length > 0 && r == nullptr))
        return false;

    // Everything past the response's last audible sample is dropped; a response with
    // none at all leaves the convolver silent.
    while (length > 0 && std::fabs (r[length - 1]) < 1.0e-6f)
        --length;

    if (length == 0)
        return true;

    const int H = nextPowerOfTwo (std::max (headSize, 1));
    const int T = std::max (nextPowerOfTwo (std::max (tailSize, 1)), H);

    irLength = length;
    headBlockSize = H;
    tailBlockSize = T;

    // Every head covers the same response samples; only the partition differs. Heads
    // larger than H serve hosts that call with long blocks; none is larger than the
    // span it covers needs, nor than T, so the stages' timing stays as it was.
    headSpan = std::min (length, T);
    const int largest = std::max (H, std::min (T, nextPowerOfTwo (headSpan)));
    heads.clear();
    activeHead = 0;

    for (int B = largest; (int) heads.size() < maxHeads; B /= 2)
    {
        if (B == H)
            activeHead = (int) heads.size();

        auto head = std::make_unique<SingleConvolver>();
        head->init (B, r, headSpan);
        heads.push_back (std::move (head));

        if (B <= std::min (smallestHeadBlockSize, H))
            break;
    }

    ringingHead = -1;
    ringingLeft = 0;
    headTransforms.fill (0);
    samplesSinceChoice = 0;
    silence.setSize ((std::size_t) H);
    ringOutput.setSize ((std::size_t) H);

    if (T < length)
    {
        tailConvolver0.init (H, r + T, std::min (T, length - T));
        tailOutput0.setSize ((std::size_t) T);
        tailPrecalculated0.setSize ((std::size_t) T);
    }

    if (2 * T < length)
    {
        tailConvolver.init (T, r + 2 * T, length - 2 * T);
        tailOutput.setSize ((std::size_t) T);
        tailPrecalculated.setSize ((std::size_t) T);
        backgroundProcessingInput.setSize ((std::size_t) T);
    }

    if (! tailPrecalculated0.isEmpty() || ! tailPrecalculated.isEmpty())
        tailInput.setSize ((std::size_t) T);

    tailInputFill = 0;
    precalculatedPos = 0;
    silentRun = 0;
    flushLength = (std::int64_t) length + stagesFlushedAfterTailBlocks * (std::int64_t) T;

    if (! tailPrecalculated.isEmpty())
        tailStageBuilt();

    ready.store (true, std::memory_order_release);
    return true;
}

void DoubleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (! ready.load (std::memory_order_acquire) || numSamples < 1)
        return;

    // Silence that has lasted flushLength samples has left zeros in every stage, and
    // from then on silence in gives silence out: the stages are left as they are. They
    // take up the stream where they left it, which changes nothing, as all they
    // remember is zeros (a line that a coil mode feeds nothing costs no transforms).
    if (std::all_of (input, input + numSamples, [] (float x) { return x == 0.0f; }))
    {
        if (silentRun >= flushLength)
        {
            std::fill (output, output + numSamples, 0.0f);
            return;
        }

        silentRun += numSamples;
    }
    else
    {
        silentRun = 0;
    }

    noteCall (numSamples);

    if (tailInput.isEmpty())
    {
        processHead (input, output, numSamples);
        return;
    }

    const int H = headBlockSize;
    const int T = tailBlockSize;
    float* const tailBlock = tailInput.getData();

    int processed = 0;

    while (processed < numSamples)
    {
        // Chunks never cross a head-block boundary of the tail input, so the first tail
        // stage always sees whole head blocks.
        const int chunk = std::min (numSamples - processed, H - tailInputFill % H);

        // Keep the input before the head stage may overwrite it (in-place calls).
        std::memcpy (tailBlock + tailInputFill, input + processed, (std::size_t) chunk * sizeof (float));
        processHead (input + processed, output + processed, chunk);

        if (! tailPrecalculated0.isEmpty())
            addInto (output + processed, tailPrecalculated0.getData() + precalculatedPos, chunk);

        if (! tailPrecalculated.isEmpty())
            addInto (output + processed, tailPrecalculated.getData() + precalculatedPos, chunk);

        precalculatedPos += chunk;
        tailInputFill += chunk;

        if (! tailPrecalculated0.isEmpty() && tailInputFill % H == 0)
        {
            const int blockStart = tailInputFill - H;
            tailConvolver0.process (tailBlock + blockStart, tailOutput0.getData() + blockStart, H);

            if (tailInputFill == T)
                tailPrecalculated0.swapWith (tailOutput0);
        }

        if (! tailPrecalculated.isEmpty() && tailInputFill == T
             && backgroundProcessingInput.getSize() == (std::size_t) T
             && tailOutput.getSize() == (std::size_t) T)
        {
            waitForBackgroundProcessing();
            tailPrecalculated.swapWith (tailOutput);
            std::memcpy (backgroundProcessingInput.getData(), tailBlock, (std::size_t) T * sizeof (float));
            startBackgroundProcessing();
        }

        if (tailInputFill == T)
        {
            tailInputFill = 0;
            precalculatedPos = 0;
        }

        processed += chunk;
    }
}

void DoubleConvolver::reset() noexcept
{
    waitForBackgroundProcessing();

    const bool wasReady = ready.exchange (false, std::memory_order_acq_rel);

    for (auto& head : heads)
        head->reset();

    ringingHead = -1;
    ringingLeft = 0;
    tailConvolver0.reset();
    tailConvolver.reset();

    tailOutput0.clear();
    tailPrecalculated0.clear();
    tailOutput.clear();
    tailPrecalculated.clear();
    tailInput.clear();
    backgroundProcessingInput.clear();

    ready.store (wasReady, std::memory_order_release);
    tailInputFill = 0;
    precalculatedPos = 0;
}

void DoubleConvolver::processHead (const float* input, float* output, int numSamples) noexcept
{
    heads[(std::size_t) activeHead]->process (input, output, numSamples);

    if (ringingHead < 0)
        return;

    // The head that answered before the last move owes the response to the input it
    // had; silence draws that out of it.
    auto& ringing = *heads[(std::size_t) ringingHead];
    const int H = headBlockSize;

    for (int done = 0; done < numSamples; done += H)
    {
        const int chunk = std::min (numSamples - done, H);
        ringing.process (silence.getData(), ringOutput.getData(), chunk);
        addInto (output + done, ringOutput.getData(), chunk);
    }

    ringingLeft -= numSamples;

    if (ringingLeft <= 0)
    {
        ringing.reset();
        ringingHead = -1;
    }
}

void DoubleConvolver::noteCall (int numSamples) noexcept
{
    if (heads.size() < 2)
        return;

    // The transform pairs each head would have run for this call: one per partition
    // the call touches (a call that starts mid-partition touches one more).
    // The heads' partitions halve from the largest: shifts, not divisions, on every call.
    const int largestBits = log2Of (heads.front()->getBlockSize());

    for (std::size_t k = 0; k < heads.size(); ++k)
    {
        const int bits = largestBits - (int) k;
        headTransforms[k] += (numSamples >> bits) + ((numSamples & ((1 << bits) - 1)) != 0 ? 1 : 0);
    }

    samplesSinceChoice += numSamples;

    if (samplesSinceChoice >= std::max (minimumChoiceInterval, 2 * headBlockSize))
        chooseHead();
}

void DoubleConvolver::chooseHead() noexcept
{
    auto costOf = [this] (std::size_t k)
    {
        const int B = heads[k]->getBlockSize();
        const double perPair = fftWork * 2.0 * B * log2Of (2 * B) + macWork * (B + 1);
        const double perSample = macWork * heads[k]->getSegmentCount();
        return (double) headTransforms[k] * perPair + (double) samplesSinceChoice * perSample;
    };

    std::size_t best = (std::size_t) activeHead;

    for (std::size_t k = 0; k < heads.size(); ++k)
        if (costOf (k) < costOf (best))
            best = k;

    // One move at a time: the next waits until the last one has rung out.
    if (best != (std::size_t) activeHead && ringingHead < 0
         && costOf (best) <= headMoveGain * costOf ((std::size_t) activeHead))
    {
        auto& old = *heads[(std::size_t) activeHead];
        ringingHead = activeHead;
        ringingLeft = (old.getSegmentCount() + 1) * old.getBlockSize();
        activeHead = (int) best;
    }

    headTransforms.fill (0);
    samplesSinceChoice = 0;
}

void DoubleConvolver::doBackgroundProcessing() noexcept
{
    if (backgroundProcessingInput.isEmpty())
        return;

    tailConvolver.process (backgroundProcessingInput.getData(), tailOutput.getData(), tailBlockSize);
}

void DoubleConvolver::startBackgroundProcessing() noexcept
{
    doBackgroundProcessing();
}

void DoubleConvolver::waitForBackgroundProcessing() noexcept
{
}

} // namespace ostrel
