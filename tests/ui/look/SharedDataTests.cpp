/*
 * Tests the picture store that processor instances share: first the colour formula and corner
 * rounding on small made-up images, then how the store decodes, adjusts and publishes its set. A
 * request without a completion does its work on the calling thread before it returns. One with a
 * completion that has pictures to make leaves them to a worker thread, which runs the completion
 * once the new set is published. Adjustments start from newly decoded pictures, so the helpers
 * take their expected pixels from a separate decode and compare them at a few probe points. The
 * processor tests set up their data root, and any settings file, before building a
 * QuendalProcessor.
 */
#include <gtest/gtest.h>
#include "ui/look/SharedData.h"
#include "engine/QuendalProcessor.h"
#include "support/TestDataRoot.h"
#include "support/WaitFor.h"

#include <atomic>

namespace
{
    using Picture = SharedData::Picture;

    juce::Image filled (juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
    {
        // The false leaves the pixel memory uncleared, which is fine only because clear() then
        // writes every pixel.
        juce::Image image (format, w, h, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), colour);
        return image;
    }

    /** Runs the message loop in short slices until the condition holds or the time is up. */
    bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        // The condition is tested before the clock, so one that already holds succeeds without
        // dispatching anything, and one that comes true in the last slice still counts.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            // Dispatching rather than sleeping lets callbacks posted to the message thread run
            // while the test waits on them.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    /** Points inside pictures where the artwork is neither black nor white, so that an
        adjustment shows. */
    struct Probe { Picture picture; int x, y; };
    constexpr Probe probes[] = { { Picture::background, 1000, 330 }, { Picture::largeKnobStrip, 68, 70 },
                                 { Picture::model2, 256, 256 } };

    juce::Colour probe (const juce::Image& image, const Probe& p)  { return image.getPixelAt (p.x, p.y); }

    /** What a pass with these values must publish at the probe. */
    juce::Colour expected (const SharedData::Pictures& fresh, const Probe& p, float brightness, float contrast)
    {
        // Uses the store's own adjustment function, so a match shows that a pass applied the right
        // values once to a fresh picture. The formula itself is pinned by the number table in the
        // first test.
        return probe (SharedData::adjustBrightnessContrast (fresh[(size_t) p.picture], brightness, contrast), p);
    }

    juce::Colour expected (const Probe& p, float brightness, float contrast)
    {
        // Decodes a whole set for a single pixel; a loop over probes should decode once and call
        // the other overload.
        return expected (SharedData::decodePictures(), p, brightness, contrast);
    }

    // Has to run before the processor that should see the values is built, since the tests expect
    // them in the store straight after construction. An ASSERT here ends only this helper, not the
    // calling test.
    void writeGlobalSettings (const testing_support::TestDataRoot& root, const char* attributes)
    {
        const auto file = root.getFolder().getChildFile ("Kelvaro/Settings/Quendal.kvs");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (juce::String ("<Quendal_GLOBAL_SETTINGS ") + attributes + "/>"));
    }

    void expectPicturesAdjustedBy (const SharedData& store, float brightness, float contrast)
    {
        // A set decoded apart from the store, so values left over from an earlier pass, or applied
        // twice, show up as a difference.
        const auto fresh = SharedData::decodePictures();

        for (const auto& p : probes)
            EXPECT_EQ (probe (store.getPicture (p.picture), p), expected (fresh, p, brightness, contrast))
                << "picture " << (int) p.picture << " with " << brightness << ", " << contrast;
    }
}

//==============================================================================
TEST (SharedDataAdjustment, ChannelsFollowTheContrastAndBrightnessFormulaWhileAlphaStays)
{
    struct Case { float brightness, contrast; int in, out; };
    // Brightness 0.3 lifts 100 by 38 to 138. Contrast 0.3 pushes values away from the middle, so
    // 100 drops to 92. The third and fourth rows run past the ends of the range and must stop at
    // 255 and 0 instead of wrapping round, and zero for both must change nothing.
    const Case cases[] = { { 0.3f, 0.0f, 100, 138 }, { 0.0f, 0.3f, 100, 92 }, { 0.3f, 0.3f, 200, 255 },
                           { -0.3f, 0.3f, 10, 0 }, { 0.0f, 0.0f, 77, 77 }, { 0.0f, 0.0f, 255, 255 } };

    for (const auto& c : cases)
    {
        const auto v = (juce::uint8) c.in;
        auto source = filled (juce::Image::ARGB, 2, 1, juce::Colour (v, v, v));
        source.setPixelAt (1, 0, juce::Colour (v, (juce::uint8) 0, (juce::uint8) 255, (juce::uint8) 255));

        const auto adjusted = SharedData::adjustBrightnessContrast (source, c.brightness, c.contrast);
        const auto px = adjusted.getPixelAt (0, 0);

        EXPECT_EQ ((int) px.getRed(), c.out) << c.brightness << ", " << c.contrast << ", " << c.in;
        EXPECT_EQ ((int) px.getGreen(), c.out);
        EXPECT_EQ ((int) px.getBlue(), c.out);
        EXPECT_EQ (px.getAlpha(), 255);
        // juce::Image copies share their pixels, so adjusting a plain copy in place would alter
        // the caller's picture too.
        EXPECT_EQ ((int) source.getPixelAt (0, 0).getRed(), c.in) << "the source is left as it was";
    }

    // A translucent pixel keeps its alpha exactly.
    auto translucent = filled (juce::Image::ARGB, 1, 1, juce::Colour ((juce::uint8) 100, 100, 100, (juce::uint8) 128));
    // Only alpha is compared: ARGB images hold premultiplied colour, so the colour channels of a
    // translucent pixel can come back slightly rounded.
    EXPECT_EQ (SharedData::adjustBrightnessContrast (translucent, 0.3f, 0.3f).getPixelAt (0, 0).getAlpha(), 128);
}

TEST (SharedDataAdjustment, ValuesAreHeldToHalfEitherWayAndNotANumberCountsAsZero)
{
    EXPECT_EQ (SharedData::limitAdjustment (2.59f), 0.5f);
    EXPECT_EQ (SharedData::limitAdjustment (-7.0f), -0.5f);
    // Not-a-number fails both comparisons of an ordinary clamp and would pass straight through it,
    // so it needs a case of its own.
    EXPECT_EQ (SharedData::limitAdjustment (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (SharedData::limitAdjustment (0.25f), 0.25f);

    // Contrast 2.59 would put the factor's denominator at zero.
    const auto grey = filled (juce::Image::RGB, 1, 1, juce::Colour (100, 150, 200));
    // Equal results for 2.59 and 0.5 show that the adjustment limits its own arguments, so callers
    // may hand over raw values.
    EXPECT_EQ (SharedData::adjustBrightnessContrast (grey, 0.0f, 2.59f).getPixelAt (0, 0),
               SharedData::adjustBrightnessContrast (grey, 0.0f, 0.5f).getPixelAt (0, 0));
    EXPECT_EQ (SharedData::adjustBrightnessContrast (grey, std::numeric_limits<float>::quiet_NaN(), 0.0f).getPixelAt (0, 0),
               grey.getPixelAt (0, 0));
}

TEST (SharedDataCorners, OnlyTheTopCornersBecomeTransparentEvenOnAPictureWithoutAlpha)
{
    for (auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        auto image = filled (format, 512, 512, juce::Colours::orange);
        // The RGB round of the loop needs the caller's image to gain an alpha channel, since a
        // format without one can't hold a transparent corner.
        SharedData::roundCorners (image, SharedData::modelCornerRadius);

        ASSERT_TRUE (image.hasAlphaChannel());
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (511, 0).getAlpha(), 0);
        // This pixel lies on or outside the curve, so it may be partly covered; the test asks only
        // that it isn't fully opaque.
        EXPECT_LT (image.getPixelAt (1, 1).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (5, 0).getAlpha(), 255) << "the curve ends 5 pixels in";
        EXPECT_EQ (image.getPixelAt (0, 5).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (0, 511).getAlpha(), 255) << "bottom corners stay square";
        EXPECT_EQ (image.getPixelAt (511, 511).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (256, 256), juce::Colours::orange);
    }

    // Alpha multiplies: a half-transparent picture stays half transparent away from the corners.
    auto half = filled (juce::Image::ARGB, 64, 64, juce::Colours::white.withAlpha ((juce::uint8) 128));
    SharedData::roundCorners (half, SharedData::modelCornerRadius);
    // One step of tolerance, because multiplying by a full mask may round the alpha.
    EXPECT_NEAR (half.getPixelAt (32, 32).getAlpha(), 128, 1);
    EXPECT_EQ (half.getPixelAt (0, 0).getAlpha(), 0);
}

//==============================================================================
TEST (SharedDataStore, HoldsTheSixteenPicturesWithTheModelsTopCornersRounded)
{
    const auto pictures = SharedData::decodePictures();

    for (int i = 0; i < SharedData::pictureCount; ++i)
        EXPECT_TRUE (pictures[(size_t) i].isValid()) << "picture " << i;

    for (auto model : { Picture::model0, Picture::model1, Picture::model2 })
    {
        const auto& image = pictures[(size_t) model];
        const auto bytes = ostrel::artwork::picture (model);
        // The same picture straight from its encoded bytes, without rounding, as the reference for
        // alpha. The points 5 and 506 along the top edge mirror each other (511 - 5 = 506), each
        // just past its corner's curve.
        const auto raw = juce::ImageFileFormat::loadFrom (bytes.data, bytes.size);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (512, 512));
        ASSERT_TRUE (image.hasAlphaChannel());

        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (511, 0).getAlpha(), 0);

        // Everything outside the two top corners keeps the picture's own alpha.
        for (auto [x, y] : { std::pair (0, 511), std::pair (511, 511), std::pair (5, 0), std::pair (506, 0),
                             std::pair (0, 5), std::pair (256, 256) })
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), raw.getPixelAt (x, y).getAlpha()) << x << ", " << y;
    }
}

TEST (SharedDataStore, TwoProcessorsShareOneStoreAndAFreshOneComesOnceBothAreGone)
{
    const testing_support::TestDataRoot root;
    // A weak reference watches the store without owning it. A shared_ptr kept here would hold the
    // store alive and the expiry check below could not pass.
    std::weak_ptr<SharedData> first;

    {
        auto a = std::make_unique<QuendalProcessor>();
        auto b = std::make_unique<QuendalProcessor>();
        ASSERT_NE (a->sharedData, nullptr);
        EXPECT_EQ (a->sharedData, b->sharedData);
        EXPECT_EQ (getSharedData(), a->sharedData);
        first = a->sharedData;

        // One owner remains, so the store must survive until b goes at the closing brace.
        a.reset();
        EXPECT_FALSE (first.expired()) << "the second instance keeps it";
    }

    EXPECT_TRUE (first.expired());

    QuendalProcessor next;
    EXPECT_FALSE (next.sharedData->hasPictures()) << "a fresh store decodes nothing until an editor asks";
    // With an empty completion the pictures are decoded inside this call, which is why the next
    // line can read one at once.
    EXPECT_TRUE (next.sharedData->requestPictures ({}));
    EXPECT_TRUE (next.sharedData->getPicture (Picture::background).isValid()) << "decoded again";
}

TEST (SharedDataStore, AProcessThatNeverOpensAnEditorDecodesNoPicture)
{
    const testing_support::TestDataRoot root;
    writeGlobalSettings (root, "Brightness=\"0.3\" Contrast=\"-0.1\"");
    // The count belongs to the class, not to one store, and earlier tests in the same run may have
    // raised it, so only the difference from here means anything.
    const auto decodedBefore = SharedData::getDecodeCount();

    {
        // What a host's scan or an offline render does with its instances.
        QuendalProcessor a, b;
        a.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        juce::MidiBuffer midi;
        a.processBlock (buffer, midi);

        juce::MemoryBlock state;
        a.getStateInformation (state);
        // Restoring a state is included because it must not start a decode either, even with
        // non-zero adjustments in the settings.
        b.setStateInformation (state.getData(), (int) state.getSize());
        a.releaseResources();
    }

    EXPECT_EQ (SharedData::getDecodeCount(), decodedBefore);
}

TEST (SharedDataStore, TheSettingsValuesWaitForTheFirstDecodeAndAdjustPicturesAlreadyThereAtOnce)
{
    const testing_support::TestDataRoot root;
    // Contrast is left out on purpose of the check below, which expects a missing attribute to
    // count as 0.
    writeGlobalSettings (root, "Brightness=\"0.2\"");

    QuendalProcessor processor;
    EXPECT_FLOAT_EQ (processor.sharedData->getBrightness(), 0.2f);
    EXPECT_FALSE (processor.sharedData->hasPictures());

    EXPECT_TRUE (processor.sharedData->requestPictures ({}));
    EXPECT_FALSE (processor.sharedData->isThreadRunning()) << "done on the asking thread";
    expectPicturesAdjustedBy (*processor.sharedData, 0.2f, 0.0f);

    // A later instance built with other values, while an editor's pictures are there.
    writeGlobalSettings (root, "Brightness=\"-0.1\" Contrast=\"0.2\"");
    // Construction alone hands the new file's values to the shared store, so the pictures the
    // first processor uses change as well.
    QuendalProcessor later;
    ASSERT_EQ (later.sharedData, processor.sharedData);
    EXPECT_FALSE (processor.sharedData->isThreadRunning()) << "done on the constructing thread";
    // The result must be -0.1 from the fresh artwork, not -0.1 on top of the earlier 0.2.
    expectPicturesAdjustedBy (*processor.sharedData, -0.1f, 0.2f);
}

//==============================================================================
class SharedDataPasses : public ::testing::Test
{
protected:
    // Makes a store of its own instead of using getSharedData(), so no test sees another's values.
    // The empty completion means the pictures are in before this returns.
    static std::shared_ptr<SharedData> decodedStore()
    {
        auto decoded = std::make_shared<SharedData>();
        decoded->requestPictures ({});
        return decoded;
    }

    void waitForWorker()  { waitForWorkerOf (*store); }

    static void waitForWorkerOf (const SharedData& s)
    {
        // Completions run on the worker, so once it has stopped they have all been called and
        // their counters can be read. Waiting here also dispatches messages; a test that must hold
        // those back has to wait another way.
        ASSERT_TRUE (dispatchUntil ([&s] { return ! s.isThreadRunning(); }));
    }

    // As an editor left it: the pictures are in.
    std::shared_ptr<SharedData> store = decodedStore();
};

TEST_F (SharedDataPasses, AFreshStoreDecodesOnlyWhenAskedWithTheValuesItWasHanded)
{
    const auto fresh = std::make_shared<SharedData>();
    const auto decodedBefore = SharedData::getDecodeCount();

    // With no pictures yet there is nothing to adjust, so the values are only kept for the first
    // decode.
    fresh->setImageAdjustments (0.3f, 0.1f, {});
    EXPECT_FALSE (fresh->hasPictures());
    EXPECT_FALSE (fresh->getPicture (Picture::background).isValid());
    EXPECT_EQ (SharedData::getDecodeCount(), decodedBefore);

    EXPECT_TRUE (fresh->requestPictures ({}));
    EXPECT_TRUE (fresh->requestPictures ({})) << "a second editor reads what the first made";
    std::atomic<int> calls { 0 };
    // A true result means the pictures are ready and the completion will not be called, so a
    // caller must act on the return value and not wait for the callback.
    EXPECT_TRUE (fresh->requestPictures ([&] { ++calls; }));
    EXPECT_EQ (SharedData::getDecodeCount() - decodedBefore, SharedData::pictureCount);
    EXPECT_FALSE (fresh->isThreadRunning());
    EXPECT_EQ (calls.load(), 0) << "nothing to wait for, so no completion";
    expectPicturesAdjustedBy (*fresh, 0.3f, 0.1f);
}

TEST_F (SharedDataPasses, EditorsThatAskDuringTheFirstPassShareItOnTheWorker)
{
    const auto fresh = std::make_shared<SharedData>();
    fresh->setImageAdjustments (-0.2f, 0.0f, {});
    const auto decodedBefore = SharedData::getDecodeCount();
    std::atomic<int> first { 0 }, second { 0 };
    std::atomic<bool> firstSawPictures { false };

    // False means the pictures are still to come and the completion will announce them. It looks
    // at hasPictures() itself, to catch a callback made before publication.
    EXPECT_FALSE (fresh->requestPictures ([&] { firstSawPictures = fresh->hasPictures(); ++first; }));
    EXPECT_FALSE (fresh->requestPictures ([&] { ++second; }));
    // The completions write to this test's locals by reference, so the worker has to finish before
    // they go out of scope.
    waitForWorkerOf (*fresh);

    EXPECT_EQ (first.load(), 1);
    EXPECT_EQ (second.load(), 1);
    EXPECT_TRUE (firstSawPictures.load()) << "completions come once the pictures are published";
    EXPECT_EQ (SharedData::getDecodeCount() - decodedBefore, SharedData::pictureCount) << "one pass for both";
    expectPicturesAdjustedBy (*fresh, -0.2f, 0.0f);
}

TEST_F (SharedDataPasses, ZeroValuesStillDecodeAfreshAndComplete)
{
    store->setImageAdjustments (0.3f, 0.0f, {});
    std::atomic<int> calls { 0 };
    // Zero is not a request to do nothing: the pictures still carry 0.3, and only a new decode
    // brings the plain artwork back.
    store->setImageAdjustments (0.0f, 0.0f, [&] { ++calls; });
    waitForWorker();

    EXPECT_EQ (calls.load(), 1);
    expectPicturesAdjustedBy (*store, 0.0f, 0.0f);
}

TEST_F (SharedDataPasses, RepeatedAdjustmentsNeverPileUp)
{
    store->setImageAdjustments (0.3f, 0.2f, {});
    // If this pass began from the first one's output, a channel already raised from 100 to 138 by
    // brightness 0.3 would be raised again.
    store->setImageAdjustments (0.3f, 0.2f, {});
    expectPicturesAdjustedBy (*store, 0.3f, 0.2f);
}

TEST_F (SharedDataPasses, EveryRequestGetsItsOwnCompletionOnTheWorker)
{
    const auto messageThread = juce::Thread::getCurrentThreadId();
    std::atomic<int> first { 0 }, second { 0 };
    std::atomic<bool> onMessageThread { false };

    // A plain string is enough, as only the first completion writes it and the test reads it after
    // the worker has stopped.
    juce::String workerName;

    store->setImageAdjustments (0.1f, 0.0f, [&]
    {
        ++first;
        // Or-ed with the earlier value, so a later call from the worker can't hide one made on the
        // message thread.
        onMessageThread = onMessageThread || juce::Thread::getCurrentThreadId() == messageThread;
        workerName = juce::Thread::getCurrentThread()->getThreadName();
    });
    store->setImageAdjustments (0.2f, 0.0f, [&] { ++second; onMessageThread = onMessageThread || juce::Thread::getCurrentThreadId() == messageThread; });
    waitForWorker();

    EXPECT_EQ (first.load(), 1);
    EXPECT_EQ (second.load(), 1);
    EXPECT_FALSE (onMessageThread.load());
    EXPECT_EQ (workerName, "QuendalGraphicUpdate");
}

TEST_F (SharedDataPasses, ASecondRequestDuringAPassIsAppliedAfterItWithTheLaterValues)
{
    std::atomic<int> order { 0 }, firstAt { 0 }, secondAt { 0 };

    store->setImageAdjustments (-0.4f, 0.1f, [&] { firstAt = ++order; });
    ASSERT_TRUE (dispatchUntil ([this] { return store->isThreadRunning(); }));
    // Taken before the second request goes in. If the first pass had already completed, the two
    // would not overlap and the rest of the test would prove nothing about queueing.
    const bool firstStillRunning = firstAt == 0;
    store->setImageAdjustments (0.25f, 0.3f, [&] { secondAt = ++order; });
    waitForWorker();

    EXPECT_TRUE (firstStillRunning) << "the second request came while the first pass ran";
    // Each completion takes the next number from the shared counter, so 1 and 2 show that the
    // first request was completed in its turn and not dropped for the later one.
    EXPECT_EQ (firstAt.load(), 1);
    EXPECT_EQ (secondAt.load(), 2);
    EXPECT_FLOAT_EQ (store->getBrightness(), 0.25f);
    EXPECT_FLOAT_EQ (store->getContrast(), 0.3f);
    expectPicturesAdjustedBy (*store, 0.25f, 0.3f);
}

TEST_F (SharedDataPasses, ReadersDuringAPassSeeOnlyWholeAdjustedSets)
{
    // The pictures already carry 0.3 before the watched pass repeats it. Old and new sets then
    // agree at the probe, and any other colour can only be a half-finished state.
    store->setImageAdjustments (0.3f, 0.0f, {});
    const auto& p = probes[0];
    const auto adjusted = expected (p, 0.3f, 0.0f);
    // Guards the probe itself: were its pixel the same with and without brightness, the loop below
    // could never notice an unadjusted picture.
    ASSERT_NE (adjusted, expected (p, 0.0f, 0.0f));

    std::atomic<bool> done { false };
    store->setImageAdjustments (0.3f, 0.0f, [&] { done = true; });

    int reads = 0, unadjusted = 0;

    // Reads without pausing or dispatching. It still ends, because the completion that sets done
    // runs on the worker and needs no message loop.
    while (! done)
    {
        ++reads;

        if (probe (store->getPicture (p.picture), p) != adjusted)
            ++unadjusted;
    }

    EXPECT_GT (reads, 0);
    EXPECT_EQ (unadjusted, 0) << "a reader saw a freshly decoded picture before its adjustment";
    waitForWorker();
}

TEST_F (SharedDataPasses, TheMessageThreadCompletionSkipsAComponentThatHasGone)
{
    // Plain ints will do here, since both callbacks are delivered on the message thread, the one
    // this test runs on.
    int called = 0, calledForGone = 0;
    juce::Component window;
    auto gone = std::make_unique<juce::Component>();

    store->setImageAdjustments (0.1f, 0.0f, SharedData::deliveredToMessageThread (window, [&] { ++called; }));
    store->setImageAdjustments (0.1f, 0.0f, SharedData::deliveredToMessageThread (*gone, [&] { ++calledForGone; }));
    // Destroyed after its request was made but before any message is dispatched, so its callback
    // must find the component gone at delivery time.
    gone.reset();

    // The worker finishes without the message thread dispatching anything: it takes no lock.
    testsupport::waitFor ([&] { return ! store->isThreadRunning(); });

    EXPECT_FALSE (store->isThreadRunning());
    EXPECT_EQ (called, 0) << "nothing runs before the message thread dispatches";

    ASSERT_TRUE (dispatchUntil ([&] { return called > 0; }));
    // Goes on dispatching after the first callback, so that a second call, or a late one for the
    // destroyed component, would still be counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (called, 1);
    EXPECT_EQ (calledForGone, 0);
}

TEST_F (SharedDataPasses, DestroyingTheStoreStopsAPassWithoutItsCompletion)
{
    std::atomic<int> calls { 0 };
    store->setImageAdjustments (0.2f, 0.2f, [&] { ++calls; });
    // Destruction has to meet a pass in progress; without this wait the worker might not have
    // started.
    ASSERT_TRUE (dispatchUntil ([this] { return store->isThreadRunning(); }));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Drops the only reference, so the destructor runs here and must end the worker first. A
    // completion that came later would write to a local that may no longer exist.
    store.reset();

    EXPECT_EQ (calls.load(), 0);
    // A generous limit that catches a destructor hanging on its worker, not a measure of speed.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
}
