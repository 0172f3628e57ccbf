#include <gtest/gtest.h>
#include "ui/window/FaceplateLayout.h"

namespace
{
    using namespace QuendalFaceplate;
    namespace P = QuendalParameters;

    struct Expected { Kind kind; int parameter; int x, y, w, h; };

    /** The faceplate's rows as the design gives them: control, parameter (-1 for
        none), bounds as shown. */
    constexpr Expected rows[] = {
        { Kind::knob, P::input, 23, 228, 68, 70 },         { Kind::knob, P::mix, 103, 228, 68, 70 },
        { Kind::knob, P::output, 183, 228, 68, 70 },       { Kind::panel, -1, 275, 54, 168, 190 },
        { Kind::box, P::model, 276, 56, 166, 164 },        { Kind::box, P::model, 278, 221, 162, 21 },
        { Kind::knob, P::highPass, 293, 251, 51, 51 },     { Kind::knob, P::drive, 375, 251, 51, 51 },
        { Kind::switchButton, P::echoAEnable, 469, 71, 34, 47 }, { Kind::knob, P::echoATime, 525, 56, 68, 70 },
        { Kind::switchButton, P::echoASync, 585, 53, 20, 20 },   { Kind::knob, P::echoAFeedback, 615, 56, 68, 70 },
        { Kind::knob, P::echoAVolume, 705, 56, 68, 70 },          { Kind::switchButton, P::echoBEnable, 469, 166, 34, 47 },
        { Kind::knob, P::echoBTime, 525, 151, 68, 70 },           { Kind::switchButton, P::echoBSync, 585, 148, 20, 20 },
        { Kind::knob, P::echoBFeedback, 615, 151, 68, 70 },       { Kind::knob, P::echoBVolume, 705, 151, 68, 70 },
        { Kind::panel, -1, 800, 54, 170, 100 },                   { Kind::diagram, -1, 802, 54, 166, 79 },
        { Kind::box, P::coilMode, 803, 131, 164, 21 },            { Kind::switchButton, P::send, 804, 174, 34, 47 },
        { Kind::switchButton, P::direct, 867, 174, 34, 47 },      { Kind::switchButton, P::softClip, 930, 174, 34, 47 },
        { Kind::picture, -1, 461, 237, 515, 91 },                 { Kind::picture, -1, 461, 237, 515, 91 },
        { Kind::knob, P::echoACombFilter, 506, 255, 48, 50 },     { Kind::knob, P::echoANoise, 578, 255, 48, 50 },
        { Kind::switchButton, P::echoANoiseEnv, 620, 250, 20, 20 }, { Kind::switchButton, P::echoAPhase, 651, 261, 34, 47 },
        { Kind::knob, P::echoBCombFilter, 753, 255, 48, 50 },     { Kind::knob, P::echoBNoise, 825, 255, 48, 50 },
        { Kind::switchButton, P::echoBNoiseEnv, 867, 250, 20, 20 }, { Kind::switchButton, P::echoBPhase, 898, 261, 34, 47 },
    };

    struct Resolved { int parameter; Bounds bounds; };

    Resolved resolve (const Row& row)
    {
        switch (row.kind)
        {
            case Kind::knob:         return { knobs[(size_t) row.index].parameter, knobs[(size_t) row.index].bounds };
            case Kind::switchButton: return { switches[(size_t) row.index].parameter, switches[(size_t) row.index].bounds };
            case Kind::box:          return { boxes[(size_t) row.index].parameter, boxes[(size_t) row.index].bounds };
            case Kind::panel:        return { -1, panels[(size_t) row.index].bounds };
            case Kind::diagram:      return { -1, routingDiagram };
            case Kind::picture:      return { -1, lowerPanelPicture };
        }
        return {};
    }

    /** A knob shows one frame of its strip at half size. */
    bool showsHalfAFrame (const Knob& k)
    {
        const auto s = stripSize (k.strip);
        return k.bounds.w * artworkScale == s.frameWidth && k.bounds.h * artworkScale == s.frameHeight;
    }
}

TEST (FaceplateLayout, EveryRowSitsWhereTheDesignPutsItInBuildOrder)
{
    ASSERT_EQ (std::size (rows), buildOrder.size());

    for (size_t i = 0; i < buildOrder.size(); ++i)
    {
        const auto r = resolve (buildOrder[i]);
        const auto& e = rows[i];
        EXPECT_EQ (buildOrder[i].kind, e.kind) << "row " << i + 1;

        if (e.parameter >= 0)
            EXPECT_EQ (r.parameter, e.parameter) << "row " << i + 1;

        EXPECT_EQ (r.bounds.x, e.x) << "row " << i + 1;
        EXPECT_EQ (r.bounds.y, e.y) << "row " << i + 1;
        EXPECT_EQ (r.bounds.w, e.w) << "row " << i + 1;
        EXPECT_EQ (r.bounds.h, e.h) << "row " << i + 1;
    }
}

TEST (FaceplateLayout, KnobsShowHalfAFrameOfTheirStripInTheirMode)
{
    for (const auto& k : knobs)
    {
        EXPECT_TRUE (showsHalfAFrame (k)) << k.bounds.x << ", " << k.bounds.y;
        EXPECT_EQ (k.textBoxMode, k.hasParameter ? textBoxBubbles : textBoxDisplayOnly);
        EXPECT_EQ (k.shown == Shown::lowerPanel, k.strip == Strip::small);
    }

    EXPECT_EQ (knobs[meterKnob].strip, Strip::meter);
    EXPECT_FALSE (knobs[meterKnob].hasParameter);
    EXPECT_EQ (stripSize (Strip::meter).frames, 60);

    for (const auto& s : switches)
    {
        const auto size = switchSize (s.kind);
        EXPECT_EQ (s.bounds.w * artworkScale, size.frameWidth);
        EXPECT_EQ (s.bounds.h * artworkScale, size.frameHeight);
    }

    // Sixteen distinct knob members, the meter's being 11.
    std::array<bool, 16> used {};
    for (const auto& k : knobs)
        used[(size_t) k.member] = true;
    EXPECT_EQ (std::count (used.begin(), used.end(), true), 16);
    EXPECT_EQ (knobs[meterKnob].member, 11);
}

TEST (FaceplateLayout, CaptionsHangUnderTheirControlsAndOnLabelsAboveTheirSwitches)
{
    const auto under = [] (const Bounds& x) { return Bounds { x.x - 15, x.y + x.h - 2, x.w + 30, 16 }; };
    const auto above = [] (const Bounds& x) { return Bounds { x.x - 13, x.y - 18, x.w + 26, 24 }; };
    const auto same = [] (const Bounds& a, const Bounds& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };

    const struct { int caption; Bounds expected; } cases[] = {
        { 1, under (switches[0].bounds) },  { 2, above (switches[0].bounds) },
        { 3, under (switches[2].bounds) },  { 4, above (switches[2].bounds) },
        { 5, under (knobs[6].bounds) },     { 6, under (knobs[7].bounds) },   { 7, under (knobs[8].bounds) },
        { 8, under (knobs[9].bounds) },     { 9, under (knobs[10].bounds) },  { 10, under (knobs[11].bounds) },
        { 13, under (knobs[1].bounds) },    { 14, under (knobs[2].bounds) },  { 15, under (knobs[3].bounds) },
        { 16, under (switches[5].bounds) }, { 17, above (switches[5].bounds) },
        { 18, under (switches[4].bounds) }, { 19, above (switches[4].bounds) },
        { 20, under (switches[6].bounds) }, { 21, above (switches[6].bounds) },
        { 23, under (knobs[12].bounds) },   { 24, under (knobs[13].bounds) },
        { 27, under (knobs[14].bounds) },   { 28, under (knobs[15].bounds) },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (same (captions[(size_t) c.caption].bounds, c.expected)) << captions[(size_t) c.caption].text << " #" << c.caption;

    for (auto i : onCaptions)
        EXPECT_STREQ (captions[(size_t) i].text, "ON");
}
