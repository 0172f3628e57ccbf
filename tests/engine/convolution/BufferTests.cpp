/*
 * Pins down how the two storage classes resize, swap and copy. Both empty their contents on a
 * resize even when the size stays the same, so a caller can count on zeros. Array pointers are
 * compared as well as values, because pointers taken earlier have to survive a resize to the same
 * size and a resize that throws.
 */
#include <gtest/gtest.h>

#include <new>

#include "engine/convolution/Buffer.h"
#include "engine/convolution/SplitComplexBuffer.h"

using ostrel::Buffer;
using ostrel::SplitComplexBuffer;

TEST (Buffer, SetSizeKeepsTheArrayForTheSameSizeButAlwaysClears)
{
    Buffer<float> buffer;
    EXPECT_TRUE (buffer.isEmpty());
    EXPECT_EQ (buffer.getData(), nullptr);

    buffer.setSize (8);
    float* const array = buffer.getData();
    std::fill (array, array + 8, 3.0f);

    // The array was just filled with 3, so zeros after this call come from the clearing and not
    // from fresh memory.
    buffer.setSize (8);
    EXPECT_EQ (buffer.getData(), array);

    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ (buffer.getData()[i], 0.0f);

    buffer.getData()[7] = 1.0f;
    buffer.setSize (16);
    EXPECT_EQ (buffer.getSize(), 16u);

    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ (buffer.getData()[i], 0.0f);

    buffer.setSize (0);
    EXPECT_TRUE (buffer.isEmpty());
}

TEST (Buffer, AnOverflowingSizeIsAFailedAllocationAndKeepsTheOldArray)
{
    Buffer<float> buffer;
    buffer.setSize (4);
    float* const array = buffer.getData();

    // Half the largest size_t times four bytes per float does not fit in a size_t.
    EXPECT_THROW (buffer.setSize (std::numeric_limits<std::size_t>::max() / 2), std::bad_alloc);
    EXPECT_EQ (buffer.getData(), array);
    EXPECT_EQ (buffer.getSize(), 4u);
}

TEST (Buffer, SwapTradesArraysAndSizes)
{
    Buffer<float> a, b;
    a.setSize (3);
    a.getData()[0] = 1.0f;
    float* const array = a.getData();

    a.swapWith (b);
    EXPECT_TRUE (a.isEmpty());
    EXPECT_EQ (b.getSize(), 3u);
    EXPECT_EQ (b.getData(), array);
    EXPECT_EQ (b.getData()[0], 1.0f);
}

TEST (SplitComplexBuffer, ResizeClearsAndCopyReproducesBothParts)
{
    SplitComplexBuffer source (5), target (5);

    for (int k = 0; k < 5; ++k)
    {
        source.re()[k] = (float) k + 0.25f;
        source.im()[k] = -(float) k - 0.5f;
    }

    target.copyFrom (source);

    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (target.re()[k], source.re()[k]);
        EXPECT_EQ (target.im()[k], source.im()[k]);
    }

    // Copying onto itself must leave the values alone: element 4 was set to 4 + 0.25.
    target.copyFrom (target);
    EXPECT_EQ (target.re()[4], 4.25f);

    target.resize (5);
    EXPECT_EQ (target.getSize(), 5u);
    EXPECT_EQ (target.re()[4], 0.0f);
    EXPECT_EQ (target.im()[4], 0.0f);

    source.setZero();
    EXPECT_EQ (source.re()[2], 0.0f);
    EXPECT_EQ (source.im()[2], 0.0f);
}
