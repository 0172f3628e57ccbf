/*
 * Streams signals through the single-block-size convolver and compares the output with a direct
 * convolution, over many response lengths, block sizes and ways of cutting the stream into calls.
 * The other tests follow the fill of the current input block, which carries over from call to
 * call, and use it to pin down what short, long, empty and post-reset calls do. Output is due in
 * the same call as its input, even while a block is still incomplete.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/convolution/SingleConvolver.h"
#include "ConvolutionTestSupport.h"

using namespace convolution_test;
using ostrel::SingleConvolver;

namespace
{
// Response length and block size in samples; the two together set the number of segments.
struct StreamCase
{
    int irLength;
    int blockSize;
};

void PrintTo (const StreamCase& shape, std::ostream* stream)
{
    *stream << "L " << shape.irLength << ", B " << shape.blockSize;
}

// The tuple order is shared with Combine and with the std::get indices of the name generator.
class SingleConvolverStream : public ::testing::TestWithParam<std::tuple<StreamCase, Calls>>
{
};
} // namespace

TEST_P (SingleConvolverStream, EqualsDirectConvolution)
{
    const auto [shape, calls] = GetParam();
    const auto h = decayingResponse ((std::size_t) shape.irLength, 3);
    // Feeds at least five blocks beyond the response length, so samples leave the history as well
    // as enter it.
    const auto x = noise ((std::size_t) (shape.irLength + 5 * shape.blockSize + 17), 4);

    SingleConvolver convolver;
    ASSERT_TRUE (convolver.init (shape.blockSize, h.data(), shape.irLength));
    // Division rounded up: with block size 64, a length of 64 gives one segment and 65 gives two.
    EXPECT_EQ (convolver.getSegmentCount(), (shape.irLength + shape.blockSize - 1) / shape.blockSize);

    const auto y = runCalls (convolver, x, calls, shape.blockSize);
    EXPECT_LT (relativeError (y, directConvolution (x, h)), 1.0e-5);
}

// Nine shapes and seven call patterns make 63 tests. They include a response shorter than its
// block, a block of one sample, and lengths equal to the block and one above it.
INSTANTIATE_TEST_SUITE_P (Shapes, SingleConvolverStream,
    ::testing::Combine (::testing::Values (StreamCase { 1, 4 }, StreamCase { 10, 4 }, StreamCase { 7, 1 },
                                           StreamCase { 64, 64 }, StreamCase { 65, 64 }, StreamCase { 576, 64 },
                                           StreamCase { 2141, 256 }, StreamCase { 3000, 1024 }, StreamCase { 1000, 16 }),
                        ::testing::Values (Calls::withEmptyCalls, Calls::single, Calls::blockMinusOne, Calls::block,
                                           Calls::threeBlocksPlusOne, Calls::random, Calls::randomInPlace)),
    [] (const auto& paramInfo)
    {
        const auto& shape = std::get<0> (paramInfo.param);
        return "L" + std::to_string (shape.irLength) + "B" + std::to_string (shape.blockSize)
                 + describe (std::get<1> (paramInfo.param));
    });

TEST (SingleConvolver, AnswersWithinTheSameCall)
{
    // Three samples against a block of 4: the block does not fill during this test, so the answers
    // must come from a partly filled one.
    const std::vector<float> h { 0.5f, -0.25f, 0.125f };
    SingleConvolver convolver;
    convolver.init (4, h.data(), 3);

    std::vector<float> out (1);
    // An impulse followed by silence plays back the response one sample per call.
    const float impulse = 1.0f, silence = 0.0f;

    convolver.process (&impulse, out.data(), 1);
    EXPECT_NEAR (out[0], 0.5f, 1.0e-6f);
    convolver.process (&silence, out.data(), 1);
    EXPECT_NEAR (out[0], -0.25f, 1.0e-6f);
    convolver.process (&silence, out.data(), 1);
    EXPECT_NEAR (out[0], 0.125f, 1.0e-6f);
}

TEST (SingleConvolver, LeavesTheOutputAloneWhenItHasNothingToDo)
{
    std::vector<float> in (8, 1.0f), out (8, 42.0f);

    // Without init there is no response, and process must leave the marker value 42 in place.
    SingleConvolver empty;
    empty.process (in.data(), out.data(), 8);
    EXPECT_EQ (out, std::vector<float> (8, 42.0f));

    const std::vector<float> h { 1.0f, 1.0f };
    SingleConvolver convolver;
    convolver.init (4, h.data(), 2);
    convolver.process (in.data(), out.data(), 2);
    EXPECT_EQ (convolver.getInputFill(), 2);

    out.assign (8, 42.0f);
    // An empty call writes nothing and does not move the fill, which stays at 2.
    convolver.process (in.data(), out.data(), 0);
    EXPECT_EQ (out, std::vector<float> (8, 42.0f));
    EXPECT_EQ (convolver.getInputFill(), 2);

    // A block size or a response length of zero is refused.
    EXPECT_FALSE (SingleConvolver().init (0, h.data(), 2));
    EXPECT_FALSE (SingleConvolver().init (4, h.data(), 0));
}

TEST (SingleConvolver, ALongCallCompletesEveryBlockItCrosses)
{
    const auto h = decayingResponse (10, 1);
    SingleConvolver convolver;
    convolver.init (4, h.data(), 10);

    // The first call leaves the block at 3 of 4. The second completes it with one sample and then
    // runs through three whole blocks, 16 samples in total, so the fill returns to 0.
    const auto x = noise (3 + 13, 2);
    std::vector<float> y (x.size());
    convolver.process (x.data(), y.data(), 3);
    EXPECT_EQ (convolver.getInputFill(), 3);
    convolver.process (x.data() + 3, y.data() + 3, 13);
    EXPECT_EQ (convolver.getInputFill(), 0);
    EXPECT_LT (relativeError (y, directConvolution (x, h)), 1.0e-5);
}

TEST (SingleConvolver, ResetMidBlockForgetsThePastAndKeepsTheBoundaries)
{
    const auto h = decayingResponse (10, 5);
    SingleConvolver convolver;
    convolver.init (4, h.data(), 10);

    // 14 samples are three blocks of 4 and 2 over, which puts the reset in the middle of a block.
    const auto before = noise (14, 6);
    std::vector<float> scratch (before.size());
    convolver.process (before.data(), scratch.data(), (int) before.size());
    ASSERT_EQ (convolver.getInputFill(), 2);

    convolver.reset();
    // Reset clears the history but not the position within the block, so the next boundary comes
    // after two more samples.
    EXPECT_EQ (convolver.getInputFill(), 2);

    const auto after = noise (30, 7);
    std::vector<float> y (after.size());
    convolver.process (after.data(), y.data(), 1);
    convolver.process (after.data() + 1, y.data() + 1, 1);
    EXPECT_EQ (convolver.getInputFill(), 0);
    convolver.process (after.data() + 2, y.data() + 2, (int) after.size() - 2);

    // The new stream began at position 2 of a block, yet its output must equal that of a fresh
    // start.
    EXPECT_LT (relativeError (y, directConvolution (after, h)), 1.0e-5);
}
