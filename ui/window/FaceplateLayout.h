#pragma once

#include "../../engine/QuendalParameters.h"

#include <array>
#include <cstdint>

/** Where everything on the faceplate and the top bar sits, in the plug-in window's
    1000 x 330 coordinates. The faceplate builder places its widgets from these
    tables and the artwork generator draws the background's wells, seats and plates
    under the same rectangles (at twice the size), so the two cannot drift apart.

    Every table is in the order in which the builder adds its entries: later entries
    are stacked on top, and the window's knob, button and box lists keep this order.
    Plain data, usable from any thread.
*/
namespace QuendalFaceplate
{
    using QuendalParameters::Index;

    constexpr int windowWidth = 1000;
    constexpr int windowHeight = 330;
    /** The artwork is stored at this multiple of the window's coordinates. */
    constexpr int artworkScale = 2;

    struct Bounds
    {
        int x = 0, y = 0, w = 0, h = 0;

        constexpr int right() const noexcept        { return x + w; }
        constexpr int bottom() const noexcept       { return y + h; }
        constexpr int centreX2() const noexcept     { return 2 * x + w; }   // twice the centre, exact
        constexpr int centreY2() const noexcept     { return 2 * y + h; }
        constexpr Bounds scaled (int s) const noexcept { return { x * s, y * s, w * s, h * s }; }
    };

    //==============================================================================
    // Film strips and switch pictures

    enum class Strip { large, medium, small, meter };

    struct StripSize { int frameWidth, frameHeight, frames; };

    /** Pixels of one frame (drawn at half size) and the number of frames of each strip. */
    constexpr StripSize stripSize (Strip s) noexcept
    {
        switch (s)
        {
            case Strip::large:  return { 136, 140, 129 };
            case Strip::medium: return { 102, 102, 129 };
            case Strip::small:  return {  96, 100, 129 };
            case Strip::meter:  return { 470, 304, 60 };
        }
        return { 0, 0, 0 };
    }

    enum class SwitchKind { large, sync, noiseEnvelope };

    /** Pixels of each of a switch's two pictures (normal and on), drawn at half size. */
    constexpr StripSize switchSize (SwitchKind k) noexcept
    {
        switch (k)
        {
            case SwitchKind::large:         return { 68, 94, 1 };
            case SwitchKind::sync:          return { 40, 40, 1 };
            case SwitchKind::noiseEnvelope: return { 40, 40, 1 };
        }
        return { 0, 0, 0 };
    }

    /** Which of the two lower-panel views a control belongs to. */
    enum class Shown { always, lowerPanel };

    //==============================================================================
    // Knobs

    /** Text-box modes of the knob: 2 = value bubbles in the window, 3 = display only. */
    constexpr int textBoxBubbles = 2;
    constexpr int textBoxDisplayOnly = 3;

    struct Knob
    {
        Index parameter;          // ignored when hasParameter is false (the meter)
        bool hasParameter;
        Strip strip;
        Bounds bounds;            // the size shown: one frame at half size
        int textBoxMode;
        Shown shown;
        int member;               // index into the window's sixteen knob members
    };

    /** The meter first (it is built first and stays out of the knob list), then the
        fifteen parameter knobs in the order of the knob list. */
    constexpr std::array<Knob, 16> knobs {{
        { QuendalParameters::output,          false, Strip::meter,  {  20,  47, 235, 152 }, textBoxDisplayOnly, Shown::always,     11 },
        { QuendalParameters::input,           true,  Strip::large,  {  23, 228,  68,  70 }, textBoxBubbles,     Shown::always,      8 },
        { QuendalParameters::mix,             true,  Strip::large,  { 103, 228,  68,  70 }, textBoxBubbles,     Shown::always,     10 },
        { QuendalParameters::output,          true,  Strip::large,  { 183, 228,  68,  70 }, textBoxBubbles,     Shown::always,      9 },
        { QuendalParameters::highPass,        true,  Strip::medium, { 293, 251,  51,  51 }, textBoxBubbles,     Shown::always,      6 },
        { QuendalParameters::drive,           true,  Strip::medium, { 375, 251,  51,  51 }, textBoxBubbles,     Shown::always,      7 },
        { QuendalParameters::echoATime,       true,  Strip::large,  { 525,  56,  68,  70 }, textBoxBubbles,     Shown::always,      0 },
        { QuendalParameters::echoAFeedback,   true,  Strip::large,  { 615,  56,  68,  70 }, textBoxBubbles,     Shown::always,      2 },
        { QuendalParameters::echoAVolume,     true,  Strip::large,  { 705,  56,  68,  70 }, textBoxBubbles,     Shown::always,      1 },
        { QuendalParameters::echoBTime,       true,  Strip::large,  { 525, 151,  68,  70 }, textBoxBubbles,     Shown::always,      3 },
        { QuendalParameters::echoBFeedback,   true,  Strip::large,  { 615, 151,  68,  70 }, textBoxBubbles,     Shown::always,      5 },
        { QuendalParameters::echoBVolume,     true,  Strip::large,  { 705, 151,  68,  70 }, textBoxBubbles,     Shown::always,      4 },
        { QuendalParameters::echoACombFilter, true,  Strip::small,  { 506, 255,  48,  50 }, textBoxBubbles,     Shown::lowerPanel, 12 },
        { QuendalParameters::echoANoise,      true,  Strip::small,  { 578, 255,  48,  50 }, textBoxBubbles,     Shown::lowerPanel, 14 },
        { QuendalParameters::echoBCombFilter, true,  Strip::small,  { 753, 255,  48,  50 }, textBoxBubbles,     Shown::lowerPanel, 13 },
        { QuendalParameters::echoBNoise,      true,  Strip::small,  { 825, 255,  48,  50 }, textBoxBubbles,     Shown::lowerPanel, 15 },
    }};

    constexpr int meterKnob = 0;

    //==============================================================================
    // Switches

    struct Switch
    {
        Index parameter;
        SwitchKind kind;
        Bounds bounds;            // the size shown: the picture at half size
        Shown shown;
    };

    /** The eleven faceplate switches in the order of the button list (after the top
        bar's bypass switch). */
    constexpr std::array<Switch, 11> switches {{
        { QuendalParameters::echoAEnable,   SwitchKind::large,         { 469,  71, 34, 47 }, Shown::always },
        { QuendalParameters::echoASync,     SwitchKind::sync,          { 585,  53, 20, 20 }, Shown::always },
        { QuendalParameters::echoBEnable,   SwitchKind::large,         { 469, 166, 34, 47 }, Shown::always },
        { QuendalParameters::echoBSync,     SwitchKind::sync,          { 585, 148, 20, 20 }, Shown::always },
        { QuendalParameters::send,          SwitchKind::large,         { 804, 174, 34, 47 }, Shown::always },
        { QuendalParameters::direct,        SwitchKind::large,         { 867, 174, 34, 47 }, Shown::always },
        { QuendalParameters::softClip,      SwitchKind::large,         { 930, 174, 34, 47 }, Shown::always },
        { QuendalParameters::echoANoiseEnv, SwitchKind::noiseEnvelope, { 620, 250, 20, 20 }, Shown::lowerPanel },
        { QuendalParameters::echoAPhase,    SwitchKind::large,         { 651, 261, 34, 47 }, Shown::lowerPanel },
        { QuendalParameters::echoBNoiseEnv, SwitchKind::noiseEnvelope, { 867, 250, 20, 20 }, Shown::lowerPanel },
        { QuendalParameters::echoBPhase,    SwitchKind::large,         { 898, 261, 34, 47 }, Shown::lowerPanel },
    }};

    //==============================================================================
    // Choice boxes

    struct Box
    {
        Index parameter;
        Bounds bounds;
        int itemCount;            // the parameter's first choices, ids 1..itemCount
        bool itemPictures;        // each item shows its model picture instead of its text
        bool arrows;
    };

    constexpr std::array<Box, 3> boxes {{
        { QuendalParameters::model,    { 276,  56, 166, 164 }, 3, true,  false },
        { QuendalParameters::model,    { 278, 221, 162,  21 }, 3, false, true },
        { QuendalParameters::coilMode, { 803, 131, 164,  21 }, 5, false, true },
    }};

    //==============================================================================
    // Rounded panels, routing diagram, lower-panel pictures and graphics

    struct Panel { Bounds bounds; };

    constexpr std::array<Panel, 2> panels {{ { { 275, 54, 168, 190 } }, { { 800, 54, 170, 100 } } }};

    /** The rounded panels' look (fill, outline, edge with its alpha, strip, corner). */
    constexpr std::uint32_t panelFillColour = 0xff1e2020;
    constexpr std::uint32_t panelOutlineColour = 0xff000000;
    constexpr std::uint32_t panelEdgeColour = 0xff373938;
    constexpr float panelEdgeAlpha = 0.5f;
    constexpr int panelStripHeight = 20;
    constexpr int panelCornerSize = 4;

    constexpr Bounds routingDiagram { 802, 54, 166, 79 };

    /** Both lower-panel pictures lie on the same rectangle; the first (assembly view)
        is shown at first, a click on either shows the other. */
    constexpr Bounds lowerPanelPicture { 461, 237, 515, 91 };
    constexpr int firstPictureClickPanel = 1;
    constexpr int secondPictureClickPanel = 0;

    constexpr Bounds assemblyDrawing { 537, 253, 255, 66 };
    constexpr std::array<Bounds, 2> phaseSymbols {{ { 664, 253, 9, 9 }, { 911, 253, 9, 9 } }};
    constexpr std::array<Bounds, 2> disabledOverlays {{ { 472, 245, 246, 76 }, { 720, 245, 246, 76 } }};

    //==============================================================================
    // The builder's row order (the faceplate table's rows 1..34)

    enum class Kind { knob, switchButton, box, panel, diagram, picture };

    struct Row { Kind kind; int index; };   // index into the table of its kind; pictures 0, 1

    constexpr std::array<Row, 34> buildOrder {{
        { Kind::knob, 1 }, { Kind::knob, 2 }, { Kind::knob, 3 },
        { Kind::panel, 0 }, { Kind::box, 0 }, { Kind::box, 1 },
        { Kind::knob, 4 }, { Kind::knob, 5 },
        { Kind::switchButton, 0 }, { Kind::knob, 6 }, { Kind::switchButton, 1 }, { Kind::knob, 7 }, { Kind::knob, 8 },
        { Kind::switchButton, 2 }, { Kind::knob, 9 }, { Kind::switchButton, 3 }, { Kind::knob, 10 }, { Kind::knob, 11 },
        { Kind::panel, 1 }, { Kind::diagram, 0 }, { Kind::box, 2 },
        { Kind::switchButton, 4 }, { Kind::switchButton, 5 }, { Kind::switchButton, 6 },
        { Kind::picture, 0 }, { Kind::picture, 1 },
        { Kind::knob, 12 }, { Kind::knob, 13 }, { Kind::switchButton, 7 }, { Kind::switchButton, 8 },
        { Kind::knob, 14 }, { Kind::knob, 15 }, { Kind::switchButton, 9 }, { Kind::switchButton, 10 },
    }};

    //==============================================================================
    // Captions

    enum class CaptionList { on, main, lower, assembly };

    struct CaptionStyle
    {
        bool visibleAtFirst;
        float fontHeight;
        bool bold;
        float horizontalScale;
        bool receivesClicks;
    };

    constexpr CaptionStyle captionStyle (CaptionList list) noexcept
    {
        switch (list)
        {
            // The "ON" captions overlap the tops of their switches: a caption that took
            // clicks would swallow a press meant for the switch under it.
            case CaptionList::on:       return { true,  11.0f, false, 1.1f,  false };
            case CaptionList::main:     return { true,  13.5f, true,  0.95f, false };
            case CaptionList::lower:    return { false, 13.5f, true,  0.95f, false };
            case CaptionList::assembly: return { false, 11.5f, false, 0.95f, false };
        }
        return { true, 13.5f, true, 0.95f, false };
    }

    constexpr std::uint32_t captionColour = 0xffacb4b8;

    /** Text of the model caption; its first word keeps it left-aligned. */
    constexpr const char* modelCaptionText = "MODEL 910-42\nKELVARO\nNORTH HARBOUR WORKS";

    struct Caption
    {
        const char* text;
        CaptionList list;
        Bounds bounds;
    };

    /** In the order of creation (and, list by list, of stacking). */
    constexpr std::array<Caption, 31> captions {{
        { "OUTPUT LEVEL", CaptionList::main,  {  20, 194, 235, 16 } },
        { "A",            CaptionList::main,  { 454, 116,  64, 16 } },
        { "ON",           CaptionList::on,    { 456,  53,  60, 24 } },
        { "B",            CaptionList::main,  { 454, 211,  64, 16 } },
        { "ON",           CaptionList::on,    { 456, 148,  60, 24 } },
        { "TIME",         CaptionList::main,  { 510, 124,  98, 16 } },
        { "FEEDBACK",     CaptionList::main,  { 600, 124,  98, 16 } },
        { "VOLUME",       CaptionList::main,  { 690, 124,  98, 16 } },
        { "TIME",         CaptionList::main,  { 510, 219,  98, 16 } },
        { "FEEDBACK",     CaptionList::main,  { 600, 219,  98, 16 } },
        { "VOLUME",       CaptionList::main,  { 690, 219,  98, 16 } },
        { "HIGHPASS",     CaptionList::main,  { 278, 300,  81, 16 } },
        { "DRIVE",        CaptionList::main,  { 360, 300,  81, 16 } },
        { "INPUT",        CaptionList::main,  {   8, 296,  98, 16 } },
        { "MIX",          CaptionList::main,  {  88, 296,  98, 16 } },
        { "OUTPUT",       CaptionList::main,  { 168, 296,  98, 16 } },
        { "DIRECT",       CaptionList::main,  { 852, 219,  64, 16 } },
        { "ON",           CaptionList::on,    { 854, 156,  60, 24 } },
        { "SEND",         CaptionList::main,  { 789, 219,  64, 16 } },
        { "ON",           CaptionList::on,    { 791, 156,  60, 24 } },
        { "SOFT CLIP",    CaptionList::main,  { 915, 219,  64, 16 } },
        { "ON",           CaptionList::on,    { 917, 156,  60, 24 } },
        { "A",            CaptionList::lower, { 476, 248,  20, 16 } },
        { "COMB",         CaptionList::lower, { 491, 303,  78, 16 } },
        { "NOISE",        CaptionList::lower, { 563, 303,  78, 16 } },
        { "PHASE",        CaptionList::lower, { 636, 303,  64, 16 } },
        { "B",            CaptionList::lower, { 723, 248,  20, 16 } },
        { "COMB",         CaptionList::lower, { 738, 303,  78, 16 } },
        { "NOISE",        CaptionList::lower, { 810, 303,  78, 16 } },
        { "PHASE",        CaptionList::lower, { 883, 303,  64, 16 } },
        { modelCaptionText, CaptionList::assembly, { 845, 251, 140, 60 } },
    }};

    /** The assembly view's second caption, created after the model caption. */
    constexpr Caption assemblyCaption { "DELAY\nLINE\nASSEMBLY", CaptionList::assembly, { 618, 257, 61, 50 } };

    /** Indexes into captions after which the builder adds the two phase symbols, and
        before which it adds the assembly drawing. */
    constexpr std::array<int, 2> phaseSymbolAfterCaption {{ 25, 29 }};
    constexpr int assemblyDrawingBeforeCaption = 30;

    /** Indexes into captions of the five "ON" labels: Echo A, Echo B, Direct, Send, Soft Clip. */
    constexpr std::array<int, 5> onCaptions {{ 2, 4, 17, 19, 21 }};

    //==============================================================================
    // Top bar

    /** The eight picture buttons, in the order of their picture pairs (that of
        ostrel::artwork::TopBarButton). */
    struct TopBarPlace
    {
        Bounds bounds;            // the size shown: each picture at half size
        const char* title;        // accessibility title
    };

    constexpr std::array<TopBarPlace, 8> topBarButtons {{
        { { 340,  9, 21, 12 }, "Prev Preset" },
        { { 340, 23, 21, 12 }, "Next Preset" },
        { { 564,  9, 31, 25 }, "Save Preset" },
        { { 596,  9, 31, 25 }, "Delete Preset" },
        { { 628,  9, 31, 25 }, "Randomizer" },
        { { 894, 12, 20, 20 }, "Notifications" },
        { { 924, 12, 20, 20 }, "Options" },
        { { 954, 12, 20, 20 }, "Bypass" },
    }};

    constexpr Bounds background { 0, 0, windowWidth, windowHeight };
    constexpr Bounds logo { 7, 5, 35, 35 };
    constexpr Bounds productName { 39, 0, 150, 46 };
    constexpr int logoButtonExtraWidth = 35;      // logo button = name width + this, height 46
    constexpr int logoButtonHeight = 46;
    constexpr Bounds leftTopBox { (windowWidth - 322) / 2 - 1, 8, 322, 29 };
    constexpr Bounds presetBrowser { 361, 9, 202, 25 };
    constexpr Bounds rightTopBox { 889, 8, 92, 29 };
    constexpr Bounds notificationBadge { 906, 9, 11, 16 };
    constexpr std::uint32_t topBoxFillColour = 0xff232323;
    constexpr std::uint32_t topBoxOutlineColour = 0xff0a0a0b;
    constexpr std::uint32_t topBoxEdgeColour = 0xff333535;
    constexpr float topBoxEdgeAlpha = 0.7f;
    constexpr std::uint32_t topBarTextColour = 0xffd2d2d2;
    /** Height of the top bar, down to where the faceplate's controls begin. */
    constexpr int topBarHeight = 46;

    //==============================================================================
    // Colours of the faceplate's state

    constexpr std::uint32_t onColour = 0xffde8e4d;
    constexpr std::uint32_t offColour = 0xffacb4b8;
}
