// The faceplate's layout table: the relations its rows keep (so a mistyped number shows),
// captions that sit under or above their controls, sizes that match the artwork shown at
// half size, and a build order that places every control exactly once.

#include <gtest/gtest.h>

#include "ui/window/FaceplateLayout.h"

#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>
#include <set>
#include <string>

namespace
{
namespace layout = QuendalFaceplate;
using QuendalParameters::Index;

// Finds the table row by parameter, so the tests don't depend on row numbers. Rows without a
// parameter are passed over before their parameter field is compared. A missing row throws, which
// GoogleTest reports as a failure of the running test instead of letting it go on with a wrong
// row.
const layout::Knob& knobOf (Index p)
{
    for (const auto& k : layout::knobs)
        if (k.hasParameter && k.parameter == p)
            return k;

    throw std::runtime_error ("no knob");
}

// The same search for switches, whose rows carry no hasParameter flag and are all compared.
const layout::Switch& switchOf (Index p)
{
    for (const auto& s : layout::switches)
        if (s.parameter == p)
            return s;

    throw std::runtime_error ("no switch");
}

bool sameBounds (layout::Bounds a, layout::Bounds b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Spells out a rectangle as "x, y, w, h" for failure messages.
std::string describe (layout::Bounds b)
{
    return std::to_string (b.x) + ", " + std::to_string (b.y) + ", " + std::to_string (b.w) + ", " + std::to_string (b.h);
}
} // namespace

TEST (FaceplateLayout, RowsKeepTheirSpacings)
{
    using namespace QuendalParameters;

    EXPECT_EQ (knobOf (mix).bounds.x - knobOf (input).bounds.x, 80);
    EXPECT_EQ (knobOf (output).bounds.x - knobOf (mix).bounds.x, 80);

    // Both echoes go through the same checks, so a number changed in one row alone shows up. Taken
    // together, the offsets put the sync switch 56 + 60 = 116 and the volume knob 56 + 90 + 90 =
    // 236 to the right of the enable switch.
    for (const auto& [enable, time, feedback, volume, sync] : { std::tuple { echoAEnable, echoATime, echoAFeedback, echoAVolume, echoASync },
                                                               std::tuple { echoBEnable, echoBTime, echoBFeedback, echoBVolume, echoBSync } })
    {
        EXPECT_EQ (knobOf (time).bounds.x - switchOf (enable).bounds.x, 56);
        EXPECT_EQ (knobOf (feedback).bounds.x - knobOf (time).bounds.x, 90);
        EXPECT_EQ (knobOf (volume).bounds.x - knobOf (feedback).bounds.x, 90);
        EXPECT_EQ (switchOf (sync).bounds.x - knobOf (time).bounds.x, 60);
        // y grows downwards, so the sync switch starts 3 higher than the time knob.
        EXPECT_EQ (knobOf (time).bounds.y - switchOf (sync).bounds.y, 3);
    }

    // Echo B's row is echo A's moved straight down by 95, with x unchanged. The enable and sync
    // switches below have to move by the same amount or they part from their knobs.
    for (const auto& [a, b] : { std::pair { echoATime, echoBTime }, std::pair { echoAFeedback, echoBFeedback }, std::pair { echoAVolume, echoBVolume } })
    {
        EXPECT_EQ (knobOf (b).bounds.y - knobOf (a).bounds.y, 95);
        EXPECT_EQ (knobOf (b).bounds.x, knobOf (a).bounds.x);
    }

    EXPECT_EQ (switchOf (echoBEnable).bounds.y - switchOf (echoAEnable).bounds.y, 95);
    EXPECT_EQ (switchOf (echoBSync).bounds.y - switchOf (echoASync).bounds.y, 95);

    // These controls stand side by side instead of one above the other, so echo B's lie 247 to the
    // right of echo A's. The four pairs share one distance, and moving one control means moving
    // its whole group.
    EXPECT_EQ (knobOf (echoBCombFilter).bounds.x - knobOf (echoACombFilter).bounds.x, 247);
    EXPECT_EQ (knobOf (echoBNoise).bounds.x - knobOf (echoANoise).bounds.x, 247);
    EXPECT_EQ (switchOf (echoBNoiseEnv).bounds.x - switchOf (echoANoiseEnv).bounds.x, 247);
    EXPECT_EQ (switchOf (echoBPhase).bounds.x - switchOf (echoAPhase).bounds.x, 247);
}

TEST (FaceplateLayout, ControlsAreTheirArtworkAtHalfSize)
{
    for (const auto& k : layout::knobs)
    {
        // Knobs round an odd frame size up, whereas the switches below round down: a frame 81 wide
        // makes a knob 41 wide but a switch 40 wide.
        const auto size = layout::stripSize (k.strip);
        EXPECT_EQ (k.bounds.w, (size.frameWidth + 1) / 2);
        EXPECT_EQ (k.bounds.h, (size.frameHeight + 1) / 2);
    }

    for (const auto& s : layout::switches)
    {
        const auto size = layout::switchSize (s.kind);
        EXPECT_EQ (s.bounds.w, size.frameWidth / 2);
        EXPECT_EQ (s.bounds.h, size.frameHeight / 2);
    }
}

TEST (FaceplateLayout, CaptionsSitUnderOrAboveTheirControls)
{
    using namespace QuendalParameters;
    // The caption reaches 15 past the control on either side and starts 2 above its lower edge. A
    // control at 100, 50 of size 40 x 40 gets its caption at 85, 88 with size 70 x 16.
    const auto under = [] (layout::Bounds x) { return layout::Bounds { x.x - 15, x.y + x.h - 2, x.w + 30, 16 }; };
    // For the same control this gives 87, 32 with size 66 x 24. The caption ends at y 56, so its
    // box overlaps the top 6 of the control.
    const auto above = [] (layout::Bounds x) { return layout::Bounds { x.x - 13, x.y - 18, x.w + 26, 24 }; };

    // Keyed by text with a list of places, because texts such as "TIME" and "ON" belong to several
    // controls.
    std::map<std::string, std::vector<layout::Bounds>> expected;
    for (const auto& [text, index] : { std::pair { "TIME", echoATime }, std::pair { "TIME", echoBTime },
                                      std::pair { "FEEDBACK", echoAFeedback }, std::pair { "FEEDBACK", echoBFeedback },
                                      std::pair { "VOLUME", echoAVolume }, std::pair { "VOLUME", echoBVolume },
                                      std::pair { "HIGHPASS", highPass }, std::pair { "DRIVE", drive },
                                      std::pair { "INPUT", input }, std::pair { "MIX", mix }, std::pair { "OUTPUT", output },
                                      std::pair { "COMB", echoACombFilter }, std::pair { "COMB", echoBCombFilter },
                                      std::pair { "NOISE", echoANoise }, std::pair { "NOISE", echoBNoise } })
        expected[text].push_back (under (knobOf (index).bounds));

    for (const auto& [text, index] : { std::pair { "A", echoAEnable }, std::pair { "B", echoBEnable }, std::pair { "DIRECT", direct },
                                      std::pair { "SEND", send }, std::pair { "SOFT CLIP", softClip } })
        expected[text].push_back (under (switchOf (index).bounds));

    for (const auto index : { echoAEnable, echoBEnable, direct, send, softClip })
        expected["ON"].push_back (above (switchOf (index).bounds));

    // The meter's caption has a rule of its own: it is exactly as wide as the meter and starts 5
    // above its lower edge.
    const auto meter = layout::knobs[layout::meterKnob].bounds;
    expected["OUTPUT LEVEL"].push_back ({ meter.x, meter.y + meter.h - 5, meter.w, 16 });

    for (const auto& [text, places] : expected)
        for (const auto& place : places)
        {
            // The search runs from the expected places to the table, so text and bounds must match
            // in the same row. Captions that label no control listed here, such as the one
            // starting with "MODEL", need no entry in the map.
            bool found = false;
            for (const auto& c : layout::captions)
                found = found || (text == c.text && sameBounds (c.bounds, place));

            EXPECT_TRUE (found) << "\"" << text << "\" at " << describe (place);
        }

    // The five "ON" labels, in the window's order: Echo A, Echo B, Direct, Send, Soft Clip.
    const std::array<layout::Bounds, 5> onPlaces {{ above (switchOf (echoAEnable).bounds), above (switchOf (echoBEnable).bounds),
                                                    above (switchOf (direct).bounds), above (switchOf (send).bounds),
                                                    above (switchOf (softClip).bounds) }};
    // onCaptions holds row numbers of the caption table, in a fixed order. The map above can't
    // tell one "ON" from another, so here each number is tied to the switch it stands for, and
    // swapping two of them fails.
    for (size_t i = 0; i < onPlaces.size(); ++i)
    {
        const auto& c = layout::captions[(size_t) layout::onCaptions[i]];
        EXPECT_STREQ (c.text, "ON");
        EXPECT_TRUE (sameBounds (c.bounds, onPlaces[i])) << i;
    }

    // These too are row numbers into the caption table. Inserting or moving a caption shifts them,
    // and the text comparison shows that they no longer point at the intended row.
    EXPECT_STREQ (layout::captions[(size_t) layout::phaseSymbolAfterCaption[0]].text, "PHASE");
    EXPECT_STREQ (layout::captions[(size_t) layout::phaseSymbolAfterCaption[1]].text, "PHASE");
    // rfind with position 0 can match nowhere but at the start, which makes this a "begins with"
    // test.
    EXPECT_TRUE (std::string (layout::captions[(size_t) layout::assemblyDrawingBeforeCaption].text).rfind ("MODEL", 0) == 0);
}

TEST (FaceplateLayout, BuildOrderPlacesEveryControlOnceAndBindsEachParameterOnce)
{
    // Indices are kept apart by kind, since knob 3 and switch 3 are different controls.
    // insert().second is false when an index was already there, which is how a repeated row is
    // noticed.
    std::map<layout::Kind, std::set<int>> seen;

    for (const auto& row : layout::buildOrder)
        EXPECT_TRUE (seen[row.kind].insert (row.index).second) << "row placed twice";

    // As repeats were ruled out above, comparing sizes is enough to find a control that was left
    // out. A kind with no rows at all gives an empty set here, so it fails as size 0.
    EXPECT_EQ (seen[layout::Kind::knob].size(), layout::knobs.size() - 1);   // the meter is built apart
    EXPECT_EQ (seen[layout::Kind::knob].count (layout::meterKnob), 0u);
    EXPECT_EQ (seen[layout::Kind::switchButton].size(), layout::switches.size());
    EXPECT_EQ (seen[layout::Kind::box].size(), layout::boxes.size());
    EXPECT_EQ (seen[layout::Kind::panel].size(), layout::panels.size());
    EXPECT_EQ (seen[layout::Kind::picture].size(), 2u);
    EXPECT_EQ (seen[layout::Kind::diagram].size(), 1u);

    // The knob list keeps the order of the table.
    int previous = 0;
    for (const auto& row : layout::buildOrder)
        if (row.kind == layout::Kind::knob)
        {
            // Strictly rising from a start of 0, so the first knob row must already have an index
            // of at least 1, and index 0 can't appear in the build order.
            EXPECT_GT (row.index, previous);
            previous = row.index;
        }

    // One set of parameters serves knobs and switches alike, so a parameter bound to one of each
    // fails just as two knobs would. Member numbers are collected for knobs without a parameter
    // too.
    std::set<int> parameters, members;
    for (const auto& k : layout::knobs)
    {
        EXPECT_TRUE (members.insert (k.member).second);
        if (k.hasParameter)
        {
            EXPECT_TRUE (parameters.insert (k.parameter).second) << QuendalParameters::table[(size_t) k.parameter].name;
        }
    }
    for (const auto& s : layout::switches)
        EXPECT_TRUE (parameters.insert (s.parameter).second) << QuendalParameters::table[(size_t) s.parameter].name;

    // A set is sorted, so its last element is the highest member number in use.
    EXPECT_EQ (*members.rbegin(), 15);

    // Nothing on the faceplate sets the modulation parameters; the bypass lives in the top bar.
    using namespace QuendalParameters;
    for (const auto p : { echoAModulationAmount, echoAModulationSpeed, echoBModulationAmount, echoBModulationSpeed, dspBypass })
        EXPECT_EQ (parameters.count (p), 0u) << table[(size_t) p].name;

    // Box parameters are not added to the set; this checks that no box shares its parameter with a
    // knob or a switch.
    for (const auto& b : layout::boxes)
        EXPECT_EQ (parameters.count (b.parameter), 0u);
}
