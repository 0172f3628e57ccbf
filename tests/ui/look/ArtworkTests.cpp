// The embedded artwork: every picture at the size and frame count the editor slices it
// by, film strips that move evenly from the minimum to the maximum position, icons that
// parse and recolour, and committed files that still come out of their generator.

#include <gtest/gtest.h>

#include "ui/look/Artwork.h"
#include "ui/look/ArtworkFiles.h"
#include "ui/window/FaceplateLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using ostrel::artwork::Picture;
namespace layout = QuendalFaceplate;

// Null data becomes a null image, so a missing picture fails the caller's isValid() assertion
// instead of reaching the decoder.
juce::Image decode (ostrel::artwork::Data data)
{
    if (data.data == nullptr)
        return {};

    return juce::ImageFileFormat::loadFrom (data.data, data.size);
}

juce::Image decode (Picture p) { return decode (ostrel::artwork::picture (p)); }

// One expected picture: the width and height are those of a single frame, and frames are stacked
// vertically, so the whole image is frameHeight * frames high.
struct PictureSize
{
    Picture picture;
    int frameWidth, frameHeight, frames;
};

// Film strips take their numbers from the layout, so this table follows the slicing code when a
// strip changes. Still pictures have literal sizes and count as one frame.
std::vector<PictureSize> pictureSizes()
{
    const auto strip = [] (Picture p, layout::Strip s)
    {
        const auto size = layout::stripSize (s);
        return PictureSize { p, size.frameWidth, size.frameHeight, size.frames };
    };

    return {
        { Picture::background, 2000, 660, 1 },
        strip (Picture::largeKnobStrip, layout::Strip::large),
        strip (Picture::mediumKnobStrip, layout::Strip::medium),
        strip (Picture::smallKnobStrip, layout::Strip::small),
        { Picture::switchImageA, 68, 94, 1 },       { Picture::switchImageB, 68, 94, 1 },
        { Picture::smallSwitchImageA, 40, 40, 1 },  { Picture::smallSwitchImageB, 40, 40, 1 },
        { Picture::small2SwitchImageA, 40, 40, 1 }, { Picture::small2SwitchImageB, 40, 40, 1 },
        strip (Picture::meterStrip, layout::Strip::meter),
        { Picture::panelImageA, 1030, 182, 1 },     { Picture::panelImageB, 1030, 182, 1 },
        { Picture::model0, 512, 512, 1 },           { Picture::model1, 512, 512, 1 },
        { Picture::model2, 512, 512, 1 },
    };
}

// Cuts out frame index, counted from the top: a strip 1280 high with 64 frames has h = 20, so
// frame 3 starts at y = 60. The index must be below frames.
juce::Image frameOf (const juce::Image& strip, int frames, int index)
{
    const int h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
}

/** Mean absolute channel difference per pixel between two images of one size. */
double difference (const juce::Image& a, const juce::Image& b)
{
    // The loops take their bounds from a and read b at the same coordinates, so b must be at least
    // as large.
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // The byte channels widen to int before the subtraction, so 10 - 200 gives -190 and
            // abs() sees the true distance. The four distances are summed, not averaged: opaque
            // black against opaque white scores 765 per pixel.
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            sum += std::abs (ca.getAlpha() - cb.getAlpha()) + std::abs (ca.getRed() - cb.getRed())
                 + std::abs (ca.getGreen() - cb.getGreen()) + std::abs (ca.getBlue() - cb.getBlue());
        }

    return sum / (double) (a.getWidth() * a.getHeight());
}

// Scales to 0..1, as 765 is 3 * 255, and weights by alpha so that a transparent pixel counts as
// dark. Opaque grey 128 gives 384 / 765, about 0.5; at half alpha it gives half of that.
float brightness (juce::Colour c)
{
    return c.getFloatAlpha() * (float) (c.getRed() + c.getGreen() + c.getBlue()) / 765.0f;
}

/** The angle (degrees, clockwise from twelve o'clock) of the pointer line: the middle of
    the brightest stretch of a circle round the knob's centre. */
double pointerAngle (const juce::Image& frame, float radius)
{
    // The centre's y is taken from the width too, which holds for square frames.
    const float cx = (float) frame.getWidth() * 0.5f, cy = cx;
    std::vector<std::pair<double, float>> samples;
    float brightest = 0.0f;

    // The knob's travel leaves six o'clock free, so -180..180 never splits the pointer.
    for (int step = 0; step < 1440; ++step)
    {
        // 1440 quarter-degree steps cover the full circle, from -180 to 179.75.
        const double degrees = -180.0 + step * 0.25;
        // Zero points up and angles grow clockwise, hence sine for x and minus cosine for y, which
        // grows downwards: 90 degrees lands at (cx + radius, cy).
        const double a = juce::degreesToRadians (degrees);
        const auto c = frame.getPixelAt ((int) std::floor (cx + radius * std::sin (a)), (int) std::floor (cy - radius * std::cos (a)));
        samples.emplace_back (degrees, brightness (c));
        brightest = std::max (brightest, brightness (c));
    }

    // Averages the angles of the samples within 5 % of the brightest. The brightest sample passes
    // its own threshold, so count is at least one; even a wholly dark circle passes 0 >= 0
    // throughout and averages -0.125.
    double sum = 0.0, count = 0.0;
    for (const auto& [degrees, b] : samples)
        if (b >= 0.95f * brightest)
        {
            sum += degrees;
            count += 1.0;
        }

    return sum / count;
}

// Ties a scratch folder to a scope: the destructor deletes it even when a failed ASSERT returns
// early from the test.
struct TemporaryFolder
{
    // getNonexistentChildFile only picks an unused name; the folder itself has to be created in
    // the body.
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quendal-artwork", "", false))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File folder;
};
} // namespace

TEST (Artwork, EveryPictureHasTheSizeAndFrameCountItIsSlicedBy)
{
    for (const auto& s : pictureSizes())
    {
        // The enumerator doubles as the index into the file name table, so the two must keep the
        // same order for a failure to name the right picture.
        SCOPED_TRACE (ArtworkFiles::pictures[(size_t) s.picture]);
        const auto image = decode (s.picture);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), s.frameWidth);
        // A strip with a missing or extra frame fails here, even if its width is right.
        EXPECT_EQ (image.getHeight(), s.frameHeight * s.frames);
    }
}

TEST (Artwork, TopBarPicturesAreTwiceTheirButtonsAndPressedDiffersFromNormal)
{
    for (int b = 0; b < ostrel::artwork::topBarButtonCount; ++b)
    {
        SCOPED_TRACE (layout::topBarButtons[(size_t) b].title);
        const auto button = (ostrel::artwork::TopBarButton) b;
        const auto pressed = decode (ostrel::artwork::topBarPicture (button, true));
        const auto normal = decode (ostrel::artwork::topBarPicture (button, false));
        ASSERT_TRUE (pressed.isValid() && normal.isValid());

        // Button bounds are in layout units; the pictures are artworkScale times as large in both
        // directions.
        const auto shown = layout::topBarButtons[(size_t) b].bounds;
        for (const auto& image : { pressed, normal })
        {
            EXPECT_EQ (image.getWidth(), shown.w * layout::artworkScale);
            EXPECT_EQ (image.getHeight(), shown.h * layout::artworkScale);
            EXPECT_TRUE (image.hasAlphaChannel());
        }

        // The mean runs over the whole picture: if just a hundredth of the pixels change, they
        // must differ by more than 100 each, summed over the channels, to get past 1.0.
        EXPECT_GT (difference (pressed, normal), 1.0);
    }
}

TEST (Artwork, EachSwitchShowsItsOnStateClearly)
{
    // Each pair is on first, off second: the A picture is the on state, the B picture the off
    // state. Swapping them would make the warm colour counts below fail.
    const std::array<std::pair<Picture, Picture>, 3> pairs {{ { Picture::switchImageA, Picture::switchImageB },
                                                              { Picture::smallSwitchImageA, Picture::smallSwitchImageB },
                                                              { Picture::small2SwitchImageA, Picture::small2SwitchImageB } }};

    for (const auto& [on, off] : pairs)
    {
        SCOPED_TRACE (ArtworkFiles::pictures[(size_t) on]);
        const auto a = decode (on), b = decode (off);
        ASSERT_TRUE (a.isValid() && b.isValid());
        // For the 68 x 94 switch, 6392 pixels, the threshold asks for a summed channel difference
        // of more than 51136.
        EXPECT_GT (difference (a, b), 8.0);

        // The on picture carries the warm on colour somewhere; the off picture nowhere.
        const auto warmPixels = [] (const juce::Image& image)
        {
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    // Warm means nearly opaque, strongly red and much redder than blue: (230, 140,
                    // 60) counts, while a light grey (200, 200, 200) fails because red minus blue
                    // is 0.
                    count += (c.getAlpha() > 200 && c.getRed() > 180 && c.getRed() - c.getBlue() > 90) ? 1 : 0;
                }
            return count;
        };

        EXPECT_GT (warmPixels (a), 10);
        EXPECT_EQ (warmPixels (b), 0);
    }
}

TEST (Artwork, FilmStripFramesDifferFromTheirNeighboursAndStepEvenly)
{
    for (const auto& s : pictureSizes())
    {
        // Still pictures have no neighbouring frame; without this skip, steps would be empty and
        // the median lookup would read past its end.
        if (s.frames < 2)
            continue;

        SCOPED_TRACE (ArtworkFiles::pictures[(size_t) s.picture]);
        const auto strip = decode (s.picture);
        ASSERT_TRUE (strip.isValid());

        // A strip of n frames gives n - 1 steps. The last frame is not compared with the first,
        // since the strip does not wrap round.
        std::vector<double> steps;
        for (int f = 0; f + 1 < s.frames; ++f)
            steps.push_back (difference (frameOf (strip, s.frames, f), frameOf (strip, s.frames, f + 1)));

        // Sorting a copy keeps steps in frame order, so the index in a failure message still names
        // the frame.
        auto sorted = steps;
        std::sort (sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];

        for (size_t f = 0; f < steps.size(); ++f)
        {
            // Identical frames differ by exactly 0. The two bounds after this are relative to the
            // strip's own median: with a median of 2.0, a step has to lie between 0.8 and 5.0.
            EXPECT_GT (steps[f], 0.0) << "frames " << f << " and " << f + 1 << " are the same";
            EXPECT_GT (steps[f], 0.4 * median) << "step " << f;
            EXPECT_LT (steps[f], 2.5 * median) << "step " << f;
        }
    }
}

TEST (Artwork, KnobPointersTurnEvenlyFromMinimumToMaximum)
{
    // The pointer travels from -135 to +135 degrees, half the sweep on either side of twelve
    // o'clock. The tolerance is in degrees as well.
    constexpr double sweep = 270.0, tolerance = 2.0;

    for (const auto& [picture, strip] : { std::pair { Picture::largeKnobStrip, layout::Strip::large },
                                         std::pair { Picture::mediumKnobStrip, layout::Strip::medium },
                                         std::pair { Picture::smallKnobStrip, layout::Strip::small } })
    {
        SCOPED_TRACE (ArtworkFiles::pictures[(size_t) picture]);
        const auto size = layout::stripSize (strip);
        const auto image = decode (picture);
        ASSERT_TRUE (image.isValid());

        // Checks every eighth frame. The last one has its own check after the loop, because the
        // stride reaches it only when frames - 1 is a multiple of eight.
        for (int f = 0; f < size.frames; f += 8)
        {
            // Dividing by frames - 1 puts the last frame exactly on the maximum. With 101 frames,
            // frame 40 is expected at -135 + 270 * 40 / 100 = -27 degrees.
            const double expected = -0.5 * sweep + sweep * f / (size.frames - 1);
            // The sampling circle has to cross the pointer line; its radius scales with the strip,
            // so a frame 100 wide is read 17 pixels from the centre.
            EXPECT_NEAR (pointerAngle (frameOf (image, size.frames, f), 0.17f * (float) size.frameWidth), expected, tolerance) << "frame " << f;
        }

        EXPECT_NEAR (pointerAngle (frameOf (image, size.frames, size.frames - 1), 0.17f * (float) size.frameWidth), 0.5 * sweep, tolerance);
    }
}

TEST (Artwork, MeterNeedleSweepsFromLeftToRightFrameByFrame)
{
    const auto size = layout::stripSize (layout::Strip::meter);
    const auto strip = decode (Picture::meterStrip);
    ASSERT_TRUE (strip.isValid());

    // Across a row between the scale and the hub only the needle is near white.
    const int row = size.frameHeight * 2 / 3;
    // Returns the mean column of the needle's pixels in one frame, or -1 if there are none.
    // Averaging resolves less than a pixel: columns 40 and 41 give 40.5.
    const auto needleX = [&] (int frame)
    {
        const auto image = frameOf (strip, size.frames, frame);
        double sum = 0.0, count = 0.0;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, row);
            // Testing the smallest channel demands that all three are high, so a bright but tinted
            // pixel such as (255, 230, 150) is left out.
            if (std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) > 200)
            {
                sum += x;
                count += 1.0;
            }
        }

        return count > 0.0 ? sum / count : -1.0;
    };

    // Starts below any real column, so frame 0 passes the comparison once a needle has been found.
    // Later frames must move strictly to the right.
    double previous = -1.0;
    for (int f = 0; f < size.frames; ++f)
    {
        const double x = needleX (f);
        ASSERT_GE (x, 0.0) << "no needle in frame " << f;
        EXPECT_GT (x, previous) << "frame " << f;
        previous = x;
    }

    // Increasing positions alone would accept a needle that barely moves; for a frame 200 wide,
    // these ends require it to start left of 70 and finish right of 130.
    EXPECT_LT (needleX (0), size.frameWidth * 0.35);
    EXPECT_GT (needleX (size.frames - 1), size.frameWidth * 0.65);
}

TEST (Artwork, ModelPicturesAndPadlockAreCutOutWithAlpha)
{
    for (const auto p : { Picture::model0, Picture::model1, Picture::model2 })
    {
        SCOPED_TRACE (ArtworkFiles::pictures[(size_t) p]);
        const auto image = decode (p);
        ASSERT_TRUE (image.isValid());
        EXPECT_TRUE (image.hasAlphaChannel());
        // Both upper corners must be fully transparent; 511 is the last column of a picture 512
        // wide.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (511, 0).getAlpha(), 0);

        // Sampling every fourth pixel both ways gives 128 * 128 = 16384 samples. The integer limit
        // is 1638, so about a tenth of them must be fully opaque.
        int opaque = 0;
        for (int y = 0; y < 512; y += 4)
            for (int x = 0; x < 512; x += 4)
                opaque += image.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;

        EXPECT_GT (opaque, 128 * 128 / 10) << "the model itself should fill a good part of its picture";
    }

    const auto badge = decode (ostrel::artwork::padlockBadge());
    ASSERT_TRUE (badge.isValid());
    EXPECT_EQ (badge.getWidth(), 64);
    EXPECT_EQ (badge.getHeight(), 64);
    // The corner is cut away, while a point on the middle column three quarters of the way down
    // must be solid.
    EXPECT_EQ (badge.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (badge.getPixelAt (32, 48).getAlpha(), 255);
}

TEST (Artwork, BackgroundIsSunkUnderEveryKnobOfTheLayout)
{
    const auto background = decode (Picture::background);
    ASSERT_TRUE (background.isValid());

    for (const auto& knob : layout::knobs)
    {
        // Knobs without a parameter are left out, as the trace below indexes the parameter table
        // with it; so are knobs not shown all the time.
        if (! knob.hasParameter || knob.shown != layout::Shown::always)
            continue;

        // The well is darker at the knob's centre than the plate just outside the knob.
        const int cx = knob.bounds.centreX2(), cy = 2 * knob.bounds.y + knob.bounds.w;
        // Coordinates are doubled to match the background's pixels. A knob 60 wide has a radius of
        // 60 there, and 60 * 2 * 55 / 100 = 66, so the sample sits 6 pixels outside its edge.
        const int outside = cx + knob.bounds.w * 2 * 55 / 100;
        SCOPED_TRACE (QuendalParameters::table[(size_t) knob.parameter].name);
        EXPECT_LT (brightness (background.getPixelAt (cx, cy)), 0.8f * brightness (background.getPixelAt (outside, cy)));
    }
}

TEST (Artwork, IconsParseAndAreDrawnInBlackOnly)
{
    for (int i = 0; i < ostrel::artwork::iconCount; ++i)
    {
        const auto icon = (ostrel::artwork::Icon) i;
        SCOPED_TRACE (ArtworkFiles::icons[(size_t) i]);
        const auto svg = ostrel::artwork::iconSvg (icon);
        ASSERT_TRUE (svg.startsWith ("<svg"));
        EXPECT_FALSE (svg.containsIgnoreCase ("<text"));

        auto drawable = ostrel::artwork::makeIcon (icon);
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
        // A true result means some black was found and replaced. The drawable stays red from here
        // on, which the rendering below relies on.
        EXPECT_TRUE (drawable->replaceColour (juce::Colours::black, juce::Colours::red));
        EXPECT_FALSE (drawable->replaceColour (juce::Colours::black, juce::Colours::red)) << "a shape is not black";

        // Recoloured, it paints: some pixel of a small rendering is red.
        juce::Image image (juce::Image::ARGB, 32, 32, true);
        {
            // The inner block ends the Graphics object before the pixels are read, so its drawing
            // into the image is complete.
            juce::Graphics g (image);
            drawable->drawWithin (g, { 0.0f, 0.0f, 32.0f, 32.0f }, juce::RectanglePlacement::centred, 1.0f);
        }

        bool painted = false;
        for (int y = 0; y < 32 && ! painted; ++y)
            for (int x = 0; x < 32 && ! painted; ++x)
                painted = image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getAlpha() > 200;

        EXPECT_TRUE (painted);
    }
}

// Runs the generator into a scratch folder and compares its output byte for byte with the embedded
// data, so an edit to either side alone fails.
TEST (Artwork, GeneratorReproducesTheEmbeddedFiles)
{
   #if JUCE_WINDOWS
    // The committed files are drawn by the Linux build, whose text comes from FreeType
    // and Debian's fonts; Windows renders glyphs its own way and has no such folder.
    GTEST_SKIP() << "the artwork is generated on Linux";
   #endif

    const TemporaryFolder output;
    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray { QUENDAL_MAKE_ARTWORK, output.folder.getFullPathName() }));

    // The limit is in milliseconds, one minute.
    const auto finished = generator.waitForProcessToFinish (60000);

    // A hung generator must be killed first, because reading all its output would otherwise wait
    // for the process to close it.
    if (! finished)
        generator.kill();

    const auto log = generator.readAllProcessOutput();
    ASSERT_TRUE (finished) << log;
    ASSERT_EQ (generator.getExitCode(), 0u) << log;

    const auto root = output.folder.getChildFile (ArtworkFiles::folder);
    // An ASSERT inside the lambda leaves only the lambda, so one missing file is reported and the
    // remaining files are still compared.
    const auto compare = [&root] (const char* path, ostrel::artwork::Data embedded)
    {
        juce::MemoryBlock made;
        ASSERT_TRUE (root.getChildFile (path).loadFileAsData (made)) << path;
        EXPECT_TRUE (made == juce::MemoryBlock (embedded.data, embedded.size)) << path << " differs from its generator's output";
    };

    for (int i = 0; i < ostrel::artwork::pictureCount; ++i)
        compare (ArtworkFiles::pictures[(size_t) i], ostrel::artwork::picture ((Picture) i));

    // Each button owns two neighbouring table entries, pressed first: button 3 uses index 6 for
    // pressed and 7 for normal.
    for (int b = 0; b < ostrel::artwork::topBarButtonCount; ++b)
        for (const bool pressed : { true, false })
            compare (ArtworkFiles::topBarPictures[(size_t) (2 * b + (pressed ? 0 : 1))],
                     ostrel::artwork::topBarPicture ((ostrel::artwork::TopBarButton) b, pressed));

    compare (ArtworkFiles::padlockBadge, ostrel::artwork::padlockBadge());

    for (int i = 0; i < ostrel::artwork::iconCount; ++i)
    {
        // The string needs a name here because the data passed to compare is just a pointer into
        // it and a length.
        const auto text = ostrel::artwork::iconSvg ((ostrel::artwork::Icon) i).toStdString();
        compare (ArtworkFiles::icons[(size_t) i], { text.data(), text.size() });
    }
}
