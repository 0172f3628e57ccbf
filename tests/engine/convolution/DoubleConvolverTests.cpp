/*
 * Streams reproducible noise through the partitioned convolver and compares the result with a
 * direct convolution, or byte for byte with a second convolver. A factory builds the three
 * variants behind one base pointer, so the same test bodies cover a tail computed inline, on a
 * background thread, and inline after the thread was refused. Runs that could block on the
 * background thread go through a time limit that ends the program. The remaining tests cover
 * trimming, reset, thread start, destruction, the moving head size and long silences.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include "engine/convolution/Convolver.h"
#include "ConvolutionTestSupport.h"

using namespace convolution_test;
using ostrel::Convolver;
using ostrel::DoubleConvolver;

namespace
{
/** A convolver whose system refuses the background thread. */
struct RefusedThreadConvolver : Convolver
{
    // Forces the refusal through the constructor argument, so the fallback path can be tested on a
    // system that would grant the thread.
    RefusedThreadConvolver() : Convolver (ThreadStart::refuse) {}
};

enum class Kind
{
    inlineTail,
    threadedTail,
    refusedThread
};

// The variants share DoubleConvolver as a base, so one test body can drive whichever it gets. The
// tests go on to use the pointer unchecked, so a new Kind needs its own case here.
std::unique_ptr<DoubleConvolver> make (Kind kind)
{
    switch (kind)
    {
        case Kind::inlineTail:    return std::make_unique<DoubleConvolver>();
        case Kind::threadedTail:  return std::make_unique<Convolver>();
        case Kind::refusedThread: return std::make_unique<RefusedThreadConvolver>();
    }

    return {};
}

// The word ends up in generated test names, where GoogleTest accepts only letters, digits and
// underscores, and it must differ per kind to keep those names unique.
std::string describe (Kind kind)
{
    switch (kind)
    {
        case Kind::inlineTail:    return "Inline";
        case Kind::threadedTail:  return "Threaded";
        case Kind::refusedThread: return "Refused";
    }

    return {};
}

// Response length and the two block sizes, in samples. The length relative to the tail size
// decides which stages exist: with tail 8, length 8 needs the head alone, 9 adds the first tail
// stage and 17 adds the tail stage.
struct StageCase
{
    int irLength;
    int head;
    int tail;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo (const StageCase& shape, std::ostream* stream)
{
    *stream << "L " << shape.irLength << ", H " << shape.head << ", T " << shape.tail;
}

void PrintTo (Kind kind, std::ostream* stream)
{
    *stream << describe (kind);
}

// The order of the tuple has to match the order of the value lists in Combine and the std::get
// indices in the name generator.
class DoubleConvolverStream : public ::testing::TestWithParam<std::tuple<Kind, StageCase, Calls>>
{
};

/** Runs `work` on another thread and fails (ending the test program) when it hangs. */
template <typename Work>
void withinLimit (Work&& work)
{
    auto done = std::async (std::launch::async, std::forward<Work> (work));

    if (done.wait_for (std::chrono::seconds (30)) == std::future_status::timeout)
    {
        ADD_FAILURE() << "the convolver hangs";
        // A future from std::async waits for its task in its destructor, so returning or throwing
        // here would hang as well. _Exit leaves without running destructors.
        std::_Exit (1);
    }

    // Rethrows on the test's own thread whatever exception the work ended with.
    done.get();
}
} // namespace

TEST_P (DoubleConvolverStream, EqualsDirectConvolution)
{
    const auto [kind, shape, calls] = GetParam();
    const auto h = decayingResponse ((std::size_t) shape.irLength, 8);
    // Long enough for the whole response to play out, with an odd remainder so that the stream
    // stops inside a tail block: length 20 and tail 8 give 89 samples, eleven blocks and one
    // sample.
    const auto x = noise ((std::size_t) (shape.irLength + 4 * shape.tail + 37), 9);

    auto convolver = make (kind);
    ASSERT_TRUE (convolver->init (shape.head, shape.tail, h.data(), shape.irLength));
    ASSERT_TRUE (convolver->isReady());
    // The first tail stage covers the response from one tail block onwards and the tail stage from
    // two, so a length exactly on a boundary, such as 8 with tail 8, must not create the stage.
    EXPECT_EQ (convolver->hasFirstTailStage(), shape.irLength > shape.tail);
    EXPECT_EQ (convolver->hasTailStage(), shape.irLength > 2 * shape.tail);

    std::vector<float> y;
    const auto pattern = calls;   // structured bindings can't be captured before C++20
    const int head = shape.head;
    withinLimit ([&] { y = runCalls (*convolver, x, pattern, head); });
    // Partitioned FFTs round differently from a direct sum, so the match is to a relative bound
    // and not exact.
    EXPECT_LT (relativeError (y, directConvolution (x, h)), 1.0e-5);
}

// Three kinds, seven shapes and seven call patterns make 147 tests. The small shapes sit on or
// just past the stage boundaries, and the larger ones give the stages several partitions.
INSTANTIATE_TEST_SUITE_P (Shapes, DoubleConvolverStream,
    ::testing::Combine (::testing::Values (Kind::inlineTail, Kind::threadedTail, Kind::refusedThread),
                        ::testing::Values (StageCase { 8, 4, 8 }, StageCase { 9, 4, 8 }, StageCase { 17, 4, 8 },
                                           StageCase { 20, 4, 8 }, StageCase { 576, 64, 256 },
                                           StageCase { 2141, 64, 512 }, StageCase { 5000, 32, 1024 }),
                        ::testing::Values (Calls::withEmptyCalls, Calls::single, Calls::blockMinusOne, Calls::block,
                                           Calls::threeBlocksPlusOne, Calls::random, Calls::randomInPlace)),
    [] (const auto& paramInfo)
    {
        const auto& shape = std::get<1> (paramInfo.param);
        return describe (std::get<0> (paramInfo.param)) + "L" + std::to_string (shape.irLength)
                 + "H" + std::to_string (shape.head) + "T" + std::to_string (shape.tail)
                 + describe (std::get<2> (paramInfo.param));
    });

TEST (DoubleConvolver, TrimsTheSilentEndAndRoundsBlockSizesUp)
{
    // Only the first sample is loud enough to keep, so 20001 samples shrink to a response of
    // length 1.
    std::vector<float> h (20001, 1.0e-7f);
    h[0] = 1.0f;

    DoubleConvolver convolver;
    // The requested sizes are not powers of two: 3 becomes 4 and 5 becomes 8.
    ASSERT_TRUE (convolver.init (3, 5, h.data(), (int) h.size()));
    EXPECT_EQ (convolver.getIrLength(), 1);
    EXPECT_EQ (convolver.getHeadBlockSize(), 4);
    EXPECT_EQ (convolver.getTailBlockSize(), 8);
    EXPECT_FALSE (convolver.hasFirstTailStage());

    const auto x = noise (100, 1);
    std::vector<float> y (x.size());
    convolver.process (x.data(), y.data(), (int) x.size());

    // The trimmed response is a unit impulse, so the output has to repeat the input.
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR (y[i], x[i], 1.0e-6f);
}

TEST (DoubleConvolver, ASilentResponseLeavesTheOutputAlone)
{
    const std::vector<float> silent (300, 5.0e-7f);
    Convolver convolver;
    // A response that is silent throughout is no error: init succeeds, yet the convolver does not
    // become ready.
    ASSERT_TRUE (convolver.init (4, 8, silent.data(), (int) silent.size()));
    EXPECT_FALSE (convolver.isReady());

    // The value 42 marks samples that were not written. It shows that process leaves the buffer as
    // it was and does not even clear it.
    std::vector<float> in (16, 1.0f), out (16, 42.0f);
    convolver.process (in.data(), out.data(), 16);
    EXPECT_EQ (out, std::vector<float> (16, 42.0f));
}

TEST (DoubleConvolver, ResetMidBlockForgetsThePast)
{
    for (const Kind kind : { Kind::inlineTail, Kind::threadedTail })
    {
        const auto h = decayingResponse (300, 2);
        auto convolver = make (kind);
        convolver->init (8, 32, h.data(), (int) h.size());

        // 1013 samples end 5 into a block of 8 and 21 into a block of 32, so the reset falls in
        // the middle of both prepared block sizes.
        const auto before = noise (1000 + 13, 3);
        std::vector<float> scratch (before.size());
        convolver->process (before.data(), scratch.data(), (int) before.size());
        convolver->reset();

        const auto after = noise (700, 4);
        const auto y = runCalls (*convolver, after, Calls::random, 8);
        // The reference knows only the input after the reset, so any remainder of the earlier
        // stream would count as error.
        EXPECT_LT (relativeError (y, directConvolution (after, h)), 1.0e-5) << describe (kind);
    }
}

TEST (Convolver, ThreadedTailIsBitIdenticalToTheInlineTail)
{
    const auto h = decayingResponse (20000, 12);
    const auto x = noise (40000, 13);

    DoubleConvolver inlineTail;
    Convolver threadedTail;
    inlineTail.init (64, 1024, h.data(), (int) h.size());
    threadedTail.init (64, 1024, h.data(), (int) h.size());
    // Without a running thread both convolvers would work inline and the comparison below would
    // prove nothing.
    ASSERT_TRUE (threadedTail.hasBackgroundThread());

    const auto expected = runCalls (inlineTail, x, Calls::random, 64, 21);
    // Takes the same arguments as the run before it, so that where the tail is computed is the
    // only difference between the two.
    const auto actual = runCalls (threadedTail, x, Calls::random, 64, 21);
    // Comparing bytes is stricter than comparing floats, which would take 0 and -0 as equal.
    EXPECT_EQ (std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)), 0);
}

TEST (Convolver, OnlyAResponseThatReachesTheTailStageStartsAThread)
{
    // Head 64, tail 1024: the tail stage begins after two tail partitions.
    const struct { int length; bool thread; } cases[] = {
        { 0, false }, { 1024, false }, { 2048, false }, { 2049, true }, { 20000, true },
    };

    for (const auto& c : cases)
    {
        // Keeps at least one sample so that data() points at something for length 0; init still
        // receives the true length.
        const auto h = decayingResponse ((std::size_t) juce::jmax (1, c.length), 18);
        Convolver convolver;
        EXPECT_FALSE (convolver.hasBackgroundThread());
        convolver.init (64, 1024, h.data(), c.length);
        EXPECT_EQ (convolver.hasBackgroundThread(), c.thread) << c.length;
        EXPECT_EQ (convolver.hasTailStage(), c.thread) << c.length;
    }
}

TEST (Convolver, ARefusedThreadRunsTheTailInline)
{
    // 5000 samples reach well past two tail blocks of 512, so this response would start a thread
    // if one were granted.
    const auto h = decayingResponse (5000, 14);
    const auto x = noise (12000, 15);

    DoubleConvolver reference;
    reference.init (32, 512, h.data(), (int) h.size());
    const auto expected = runCalls (reference, x, Calls::block, 32);

    RefusedThreadConvolver convolver;
    convolver.init (32, 512, h.data(), (int) h.size());
    EXPECT_FALSE (convolver.hasBackgroundThread());

    std::vector<float> actual;
    // A convolver that handed its tail to a thread that does not exist could wait forever, hence
    // the time limit.
    withinLimit ([&] { actual = runCalls (convolver, x, Calls::block, 32); });
    EXPECT_EQ (std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)), 0);
}

TEST (Convolver, DestructionWaitsOutARunningJob)
{
    // A tail long enough for its job to be under way when the convolver goes.
    const auto h = decayingResponse (2 * 8192 + 200000, 16);
    const auto x = noise (8192, 17);
    std::vector<float> y (x.size());

    // Whether the job is still running at destruction depends on scheduling, so one round alone
    // could miss the overlap.
    for (int round = 0; round < 3; ++round)
    {
        auto convolver = std::make_unique<Convolver>();
        convolver->init (256, 8192, h.data(), (int) h.size());
        convolver->process (x.data(), y.data(), (int) x.size());   // completes a tail block: the job starts
        // This is the reset of the unique_ptr: it destroys the convolver and does not call the
        // convolver's own reset.
        withinLimit ([&] { convolver.reset(); });
    }

    // An idle convolver goes too.
    withinLimit ([] { Convolver idle; });
}

namespace
{
struct HostPattern
{
    const char* name;
    // The head block size given to init, which may differ from the call lengths that follow.
    int prepared;
    std::vector<int> phases;      // call length of each stretch of the stream, in turn
    int fewestAtTheEnd, mostAtTheEnd;  // where the head partition the last stretch settles on lies
};
} // namespace

TEST (DoubleConvolver, TheHeadFollowsTheCallsTheHostMakesWithoutChangingTheOutput)
{
    // Hosts that prepare for large blocks and call with small ones, or change their
    // pattern while playing; each stretch is long enough for the head to move. Which
    // head is cheapest depends on the convolver's cost estimate; what matters is that
    // the head follows the calls, to within a factor of two or so.
    const std::vector<HostPattern> patterns {
        { "prepared 1024, called 16", 1024, { 16 }, 16, 64 },
        { "prepared 4096, called 64", 4096, { 64 }, 32, 256 },
        { "prepared 1024, called 1024", 1024, { 1024 }, 512, 2048 },
        { "prepared 1, called 1", 1, { 1 }, 1, 64 },
        { "called 32, then 1024", 1024, { 32, 1024 }, 512, 2048 },
        { "called 1024, then 1, then 256", 1024, { 1024, 1, 256 }, 128, 512 },
    };

    const auto h = decayingResponse (3000, 21);
    // The inner loop below counts up in whole calls, so a length that did not divide this would
    // run past the stretch and, in the last one, past the buffers. 24576 is 24 times 1024.
    constexpr int stretch = 24576;  // a multiple of every call length below

    for (const auto& pattern : patterns)
    {
        SCOPED_TRACE (pattern.name);
        const auto x = noise ((std::size_t) (stretch * (int) pattern.phases.size()), 22);
        Convolver convolver;
        // A tail block of 8192 is longer than the response of 3000, so the head does the whole
        // convolution and its size alone is under test.
        ASSERT_TRUE (convolver.init (pattern.prepared, 8192, h.data(), (int) h.size()));
        EXPECT_EQ (convolver.getActiveHeadBlockSize(), pattern.prepared);

        std::vector<float> y (x.size());
        std::size_t position = 0;

        for (const int length : pattern.phases)
            for (int done = 0; done < stretch; done += length)
            {
                convolver.process (x.data() + position, y.data() + position, length);
                position += (std::size_t) length;
            }

        // Checked over the whole stream, so a head change that disturbed even a short passage
        // would count.
        EXPECT_LT (relativeError (y, directConvolution (x, h)), 1.0e-5);
        EXPECT_GE (convolver.getActiveHeadBlockSize(), pattern.fewestAtTheEnd);
        EXPECT_LE (convolver.getActiveHeadBlockSize(), pattern.mostAtTheEnd);
    }
}

TEST (DoubleConvolver, InputAfterALongSilenceStillGivesTheExactConvolution)
{
    // Gaps shorter and longer than the stages take to fall silent; the long ones let
    // the convolver leave its stages alone and take up the stream where it left it.
    const auto h = decayingResponse (2141, 5);
    constexpr int head = 64, tail = 512;

    for (const Kind kind : { Kind::inlineTail, Kind::threadedTail })
    {
        // With length 2141 and tail 512 the gaps are 700, 4188 and 12604 samples.
        for (const int gap : { 700, 2141 + 4 * tail - 1, 3 * (2141 + 4 * tail) + 37 })
        {
            const auto burst = noise (3000, 6);
            // Builds burst, gap, burst, gap and the first 1000 samples of the burst. The inserts
            // read from burst because growing x would invalidate iterators into x itself.
            std::vector<float> x (burst);
            x.resize (burst.size() + (std::size_t) gap, 0.0f);
            x.insert (x.end(), burst.begin(), burst.end());
            x.resize (x.size() + (std::size_t) gap, 0.0f);
            x.insert (x.end(), burst.begin(), burst.begin() + 1000);

            auto convolver = make (kind);
            ASSERT_TRUE (convolver->init (head, tail, h.data(), (int) h.size()));

            std::vector<float> y;
            withinLimit ([&] { y = runCalls (*convolver, x, Calls::random, head); });
            EXPECT_LT (relativeError (y, directConvolution (x, h)), 1.0e-5) << describe (kind) << ", gap " << gap;
        }
    }
}
