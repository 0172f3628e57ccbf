// The reference copy of the chain's blocks: see the header. Not part of the product.

#include "ReferenceDoubleConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <juce_audio_basics/juce_audio_basics.h>

namespace reference
{
using namespace ostrel;

namespace
{
// Returns the smallest power of two not below value: 48 gives 64, 64 stays 64, and anything up to
// 1, negative numbers included, gives 1.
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
} // namespace

bool ReferenceDoubleConvolver::init (int headSize, int tailSize, const float* r, int length)
{
    // Lowered before anything else, so that both a refused call and an all-silent response leave
    // process() returning early.
    ready.store (false, std::memory_order_release);

    if (length < 0 || (length > 0 && r == nullptr))
        return false;

    // Everything past the response's last audible sample is dropped; a response with
    // none at all leaves the convolver silent.
    while (length > 0 && std::fabs (r[length - 1]) < 1.0e-6f)
        --length;

    // The silent case succeeds with ready still false and no stage built.
    if (length == 0)
        return true;

    const int H = nextPowerOfTwo (std::max (headSize, 1));
    // T is a power of two no smaller than H, so it is a whole multiple of H and the tail block
    // always ends on a head-block boundary. Sizes 100 and 64 give H = 128 and T = 128.
    const int T = std::max (nextPowerOfTwo (std::max (tailSize, 1)), H);

    irLength = length;
    headBlockSize = H;
    tailBlockSize = T;

    // With H = 64, T = 256 and 1000 samples, the head takes samples 0 to 255, the first tail 256
    // to 511, and the tail the remaining 488.
    headConvolver.init (H, r, std::min (length, T));

    // From here on the buffers double as flags: process() decides whether a stage exists by asking
    // whether its precalculated buffer is empty, so they must be sized only when the stage is
    // built.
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
    ready.store (true, std::memory_order_release);
    return true;
}

void ReferenceDoubleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (! ready.load (std::memory_order_acquire) || numSamples < 1)
        return;

    // Without any tail stage the response fits into T samples and the head alone gives the full
    // result.
    if (tailInput.isEmpty())
    {
        headConvolver.process (input, output, numSamples);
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
        headConvolver.process (input + processed, output + processed, chunk);

        // Both tail stages are played from the same position, which moves in step with
        // tailInputFill. The samples added here were finished in earlier tail blocks.
        if (! tailPrecalculated0.isEmpty())
            addInto (output + processed, tailPrecalculated0.getData() + precalculatedPos, chunk);

        if (! tailPrecalculated.isEmpty())
            addInto (output + processed, tailPrecalculated.getData() + precalculatedPos, chunk);

        precalculatedPos += chunk;
        tailInputFill += chunk;

        // A head block has just been completed. Its result goes to the same place within
        // tailOutput0, so T / H such steps fill the buffer exactly when the tail block ends.
        if (! tailPrecalculated0.isEmpty() && tailInputFill % H == 0)
        {
            const int blockStart = tailInputFill - H;
            tailConvolver0.process (tailBlock + blockStart, tailOutput0.getData() + blockStart, H);

            // The finished block becomes the one to play; the buffer just played takes its place
            // and is overwritten in full during the next tail block.
            if (tailInputFill == T)
                tailPrecalculated0.swapWith (tailOutput0);
        }

        if (! tailPrecalculated.isEmpty() && tailInputFill == T
             && backgroundProcessingInput.getSize() == (std::size_t) T
             && tailOutput.getSize() == (std::size_t) T)
        {
            // The order matters: the previous job writes to tailOutput, so it must be over before
            // the swap hands that buffer to playback. The input is copied because tailInput is
            // refilled from the next sample on, while an overriding class may still be working on
            // the block.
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

void ReferenceDoubleConvolver::reset() noexcept
{
    // The job uses tailConvolver and the buffers cleared below, so it must have ended before they
    // are touched.
    waitForBackgroundProcessing();

    const bool wasReady = ready.exchange (false, std::memory_order_acq_rel);

    headConvolver.reset();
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

void ReferenceDoubleConvolver::doBackgroundProcessing() noexcept
{
    // The input buffer is sized only along with the tail stage, so being empty means there is no
    // job to do.
    if (backgroundProcessingInput.isEmpty())
        return;

    tailConvolver.process (backgroundProcessingInput.getData(), tailOutput.getData(), tailBlockSize);
}

void ReferenceDoubleConvolver::startBackgroundProcessing() noexcept
{
    doBackgroundProcessing();
}

// Nothing can be pending here, since startBackgroundProcessing() returns only after the job is
// done. A class that runs the job elsewhere must block here instead.
void ReferenceDoubleConvolver::waitForBackgroundProcessing() noexcept
{
}

} // namespace reference
