// Draws the product's artwork and writes it under a resources folder:
//
//     make_artwork <resources folder> [--sheet <contact sheet.png>]
//
// Every picture the editor shows comes from here: the faceplate's background, the
// knob, switch and meter film strips, the two lower-panel pictures, the three model
// pictures, the padlock badge, the top bar's button pictures and the SVG icons. The
// background's wells and plates are placed from the faceplate's own layout table, so
// the controls always sit in them. The files land in <resources folder>/ui/ under the
// names of ui/look/ArtworkFiles.h.
//
// Drawing uses JUCE's software renderer only (no display) and random numbers come from
// fixed seeds, so a second run writes the same bytes. The one typeface is Open Sans
// from Debian's fonts-open-sans. With --sheet the program also writes a picture of the
// faceplate with controls composited at their places, for looking at the result.

#include <juce_graphics/juce_graphics.h>

#include "ui/look/ArtworkFiles.h"
#include "ui/window/FaceplateLayout.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Rectangle;
namespace layout = QuendalFaceplate;

// Angles are in radians, zero at twelve o'clock and growing clockwise, which is how polar() and
// JUCE's addCentredArc() both measure them. The loops in makeHoseModel() are the exception: they
// use cosine for x and sine for y, so their zero points to the right.
constexpr float pi = juce::MathConstants<float>::pi;

//==============================================================================
// Palette: light grey on dark metal, the warm on colour for lit states.

const Colour onColour (layout::onColour);
const Colour offColour (layout::offColour);
const Colour textBright (0xffd2d2d2);
const Colour metalTop (0xff2f3235);
const Colour metalBottom (0xff232528);
const Colour plateColour (0xff1a1c1e);
const Colour deepShadow (0xff08090a);
const Colour tickColour (0xff7b8388);
const Colour trackColour (0xff111213);
const Colour engraveColour (0xff666c71);

/** Knobs turn through this angle from minimum to maximum, centred on twelve o'clock. */
constexpr float knobSweep = 1.5f * pi;
// Half the sweep to the left of twelve o'clock: -0.75 pi, or -135 degrees. Position 0.5 then lands
// on zero, straight up, and position 1 on +135 degrees, which leaves a gap of 90 degrees at the
// bottom.
constexpr float knobStart = -0.5f * knobSweep;

/** The meter's dB marks and where each sits along the scale (0..1): the needle
    positions that the plug-in window gives these levels. */
constexpr std::array<float, 10> meterDecibels { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f };
// Entry i belongs to meterDecibels[i], so both tables must keep the same order and stay ascending.
// Entry 6, the 0 dB mark, is also read by its index in drawMeterFrame() as the place where the lit
// band begins; inserting a mark before it means changing that index too.
constexpr std::array<float, 10> meterPositions { 0.0f, 0.102f, 0.225f, 0.34f, 0.48f, 0.67f, 0.77f, 0.8484f, 0.92f, 1.0f };
constexpr float meterHalfSweep = 0.235f * pi;

//==============================================================================
struct Fonts
{
    // Either pointer is null when its font could not be loaded. main() checks both before anything
    // is drawn, so the drawing functions take them as present.
    juce::Typeface::Ptr regular, bold;

    juce::Font get (float height, bool isBold = true) const
    {
        return juce::Font (isBold ? bold : regular).withHeight (height);
    }
};

juce::Typeface::Ptr loadTypeface (const char* path)
{
    juce::MemoryBlock data;

    // A missing, unreadable or empty file gives a null pointer instead of a typeface made from no
    // data. The caller has to test the result.
    if (! juce::File (path).loadFileAsData (data) || data.getSize() == 0)
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

Image makeImage (int w, int h, bool withAlpha = true)
{
    // The fourth argument clears the pixels, so an ARGB picture starts fully transparent and an
    // RGB one black. Naming the software image type keeps the pixels in plain memory instead of
    // leaving the choice to the platform's native image type, on which both the display-free run
    // and the repeatable bytes depend.
    return Image (withAlpha ? Image::ARGB : Image::RGB, w, h, true, juce::SoftwareImageType());
}

/** A point on a circle, snapped to 1/64 pixel: one compiler may fold a sine of a constant
    at build time where another calls the library at run time, and the last bit they
    disagree on must not move an edge of the picture. */
juce::Point<float> polar (float cx, float cy, float radius, float angle)
{
    // For example 10.013 times 64 is 640.83, which rounds to 641 and comes back as 10.015625. A
    // difference in the last bit of the input disappears in the rounding unless the value sits
    // right on the border between two steps.
    const auto snap = [] (float v) { return std::round (v * 64.0f) / 64.0f; };
    // Sine goes with x and cosine is subtracted from y because y grows downwards: angle 0 gives
    // the point straight above the centre, and pi / 2 the point to its right.
    return { snap (cx + radius * std::sin (angle)), snap (cy - radius * std::cos (angle)) };
}

Rectangle<float> toFloat (layout::Bounds b)
{
    return { (float) b.x, (float) b.y, (float) b.w, (float) b.h };
}

/** A ring segment as a polygon of snapped points. The meter's scale is wide enough that
    a stroked arc's last bits of rounding would differ between compilers. */
Path arcBand (float cx, float cy, float innerRadius, float outerRadius, float fromAngle, float toAngle)
{
    // Each edge gets 97 points. The longest band here, the meter's scale up to 0 dB, is about 271
    // pixels long at radius 238, so a chord is about 2.8 pixels and strays less than a hundredth
    // of a pixel from the true arc.
    constexpr int segments = 96;
    Path band;

    for (int i = 0; i <= segments; ++i)
    {
        const auto p = polar (cx, cy, outerRadius, fromAngle + (toAngle - fromAngle) * (float) i / (float) segments);
        if (i == 0) band.startNewSubPath (p); else band.lineTo (p);
    }

    // The inner edge is walked backwards from the end angle, so the outline goes out along one
    // edge and returns along the other. Walking it forwards would cross the outline over itself
    // and fill a bow-tie shape.
    for (int i = segments; i >= 0; --i)
        band.lineTo (polar (cx, cy, innerRadius, fromAngle + (toAngle - fromAngle) * (float) i / (float) segments));

    band.closeSubPath();
    return band;
}

/** Adds fine grain and long horizontal streaks to an area: brushed metal. */
void brush (Image& image, Rectangle<int> area, juce::int64 seed, float streakDepth, float grainDepth)
{
    // The loops below address pixels directly by coordinate, so the area has to lie inside the
    // image. After clipping, x and y of the area are still image coordinates, while the two row
    // buffers count from the area's left edge.
    area = area.getIntersection (image.getBounds());
    // The order of draws is part of the result: a row takes one number per pixel and then one more
    // for its offset. A different width, or an extra call anywhere in the loop, changes the grain
    // of all that follows even with the same seed.
    juce::Random random (seed);
    Image::BitmapData pixels (image, Image::BitmapData::readWrite);
    std::vector<float> row ((size_t) area.getWidth()), streak ((size_t) area.getWidth());
    constexpr int streakRadius = 36;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (auto& v : row)
            v = random.nextFloat() * 2.0f - 1.0f;

        // A running mean along the row turns white noise into streaks.
        float sum = 0.0f;
        // The mean covers 36 values on each side of x, 73 in all. Starting at -36 lets the sum
        // hold row[0] to row[36] by the time x reaches 0; at x = 37 row[73] has come in and row[0]
        // has gone out. Positions outside the row add nothing while the divisor stays 73, so
        // streaks are a little weaker near both ends.
        const int n = (int) row.size();

        for (int x = -streakRadius; x < n + streakRadius; ++x)
        {
            const int in = x + streakRadius, out = x - streakRadius - 1;
            if (in >= 0 && in < n) sum += row[(size_t) in];
            if (out >= 0 && out < n) sum -= row[(size_t) out];
            if (x >= 0 && x < n) streak[(size_t) x] = sum / (float) (2 * streakRadius + 1);
        }

        // One shift for the whole row, between -0.35 and 0.35, gives neighbouring rows slightly
        // different brightness and so makes streaks that run the full width.
        const float rowOffset = (random.nextFloat() * 2.0f - 1.0f) * 0.35f;

        for (int x = 0; x < n; ++x)
        {
            // Averaging 73 random values leaves a small number, typically about 0.07, and the
            // factor 5 lifts it to roughly the size of the row offset. With the background's
            // depths of 2.3 and 1.6, the grain alone moves a channel by at most 1.6 steps of 255,
            // so the texture stays faint.
            const float delta = streakDepth * (streak[(size_t) x] * 5.0f + rowOffset) + grainDepth * row[(size_t) x];
            const auto c = pixels.getPixelColour (area.getX() + x, y);
            // The same delta goes to red, green and blue, so the brightness changes and the tint
            // hardly does. The limit comes before the cast because a value of -1 or 256 would wrap
            // round in eight bits and leave a speck of the opposite brightness. Alpha is passed
            // through unchanged.
            const auto shift = [delta] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v + delta)); };
            pixels.setPixelColour (area.getX() + x, y,
                                   Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
        }
    }
}

/** A rounded area sunk into the metal: darker, shadowed at the top, lit at the bottom. */
void drawRecess (Graphics& g, Rectangle<float> r, float corner, float depth = 1.0f)
{
    // The depth multiplies the opacity of all four layers, so one number makes a recess shallower
    // or deeper. Opacities must stay within 0 to 1; with the outline's 0.55 that limits the depth
    // to about 1.8. The callers here use 0.6 to 1.2.
    g.setColour (Colours::black.withAlpha (0.28f * depth));
    g.fillRoundedRectangle (r, corner);

    // The shadow fades out over 24 units, or over the full height in a recess lower than that, so
    // that the fade ends inside the area.
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.22f * depth), r.getX(), r.getY(),
                                             Colours::transparentBlack, r.getX(), r.getY() + juce::jmin (24.0f, r.getHeight()), false));
    g.fillRoundedRectangle (r, corner);

    g.setColour (Colours::black.withAlpha (0.55f * depth));
    g.drawRoundedRectangle (r.reduced (0.25f), corner, 0.75f);
    g.setColour (Colours::white.withAlpha (0.07f * depth));
    // The highlight lies half a unit below the area and is shortened by the corner size at both
    // ends, where the rounded edge curves away from a straight line.
    g.drawLine (r.getX() + corner, r.getBottom() + 0.5f, r.getRight() - corner, r.getBottom() + 0.5f, 0.75f);
}

/** A groove line cut into the metal. */
void drawGroove (Graphics& g, float x1, float y1, float x2, float y2)
{
    g.setColour (Colours::black.withAlpha (0.45f));
    g.drawLine (x1, y1, x2, y2, 0.75f);
    g.setColour (Colours::white.withAlpha (0.06f));
    // The light line sits beside the dark one on the side away from the light: 0.75 below a
    // horizontal groove, 0.75 to the right of any other. A groove at y = 143.5 gets its highlight
    // at 144.25. A slanted line would be treated as a vertical one.
    g.drawLine (x1 + (y1 == y2 ? 0.0f : 0.75f), y1 + (y1 == y2 ? 0.75f : 0.0f),
                x2 + (y1 == y2 ? 0.0f : 0.75f), y2 + (y1 == y2 ? 0.75f : 0.0f), 0.75f);
}

void drawScrew (Graphics& g, float cx, float cy, float r, float angle)
{
    // The shadow's radius and offset are cut to whole numbers: a screw of radius 3.2 gets a blur
    // of 2 and no offset, one of radius 5.5 a blur of 4 and an offset of 1. A shadow needs a
    // radius of at least 1, so r must not fall below 1.25.
    juce::DropShadow (Colours::black.withAlpha (0.6f), (int) (r * 0.8f), { 0, (int) (r * 0.25f) })
        .drawForRectangle (g, Rectangle<float> (cx - r, cy - r, 2 * r, 2 * r).toNearestInt());
    g.setGradientFill (juce::ColourGradient (Colour (0xff6a7075), cx, cy - r, Colour (0xff25282a), cx, cy + r, false));
    g.fillEllipse (cx - r, cy - r, 2 * r, 2 * r);
    g.setColour (deepShadow);
    g.drawEllipse (cx - r, cy - r, 2 * r, 2 * r, r * 0.12f);
    // The slot's ends lie half a turn apart on the same circle, so it passes through the screw's
    // centre at any angle.
    const auto a = polar (cx, cy, r * 0.62f, angle), b = polar (cx, cy, r * 0.62f, angle + pi);
    g.setColour (Colour (0xff15171a));
    g.drawLine (a.x, a.y, b.x, b.y, r * 0.28f);
}

//==============================================================================
// Knobs

struct KnobStyle
{
    int frameWidth, frameHeight;
    float centreY;     // the knob's centre lies at (frameWidth / 2, centreY)
};

KnobStyle knobStyle (layout::Strip strip)
{
    const auto size = layout::stripSize (strip);
    // The centre is half the width down, not half the height. The knob therefore fills the square
    // at the top of its frame, and a taller frame only adds room below it.
    return { size.frameWidth, size.frameHeight, (float) size.frameWidth * 0.5f };
}

/** One film-strip frame of a knob at position t (0..1) into a frame-sized area. */
void drawKnob (Graphics& g, const KnobStyle& style, float t)
{
    // Sizes below are fractions of the frame's width, so one routine serves the large, medium and
    // small strips and their proportions stay equal.
    const float s = (float) style.frameWidth;
    const float cx = s * 0.5f, cy = style.centreY;
    const float angle = knobStart + knobSweep * t;

    // Scale: a dark track with the travelled part lit, and dots at the tenths.
    const float arcRadius = s * 0.425f, arcThickness = s * 0.034f;
    Path track;
    // The track is stroked 1.6 times as thick as the lit arc over it, so a dark rim remains
    // visible on both sides of the lit part.
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, knobStart, knobStart + knobSweep, true);
    g.setColour (trackColour);
    g.strokePath (track, juce::PathStrokeType (arcThickness * 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (t > 0.0f)
    {
        // The wide, faint stroke is the glow and goes down before the solid one, which would
        // otherwise be tinted by it.
        Path lit;
        lit.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, knobStart, angle, true);
        g.setColour (onColour.withAlpha (0.25f));
        g.strokePath (lit, juce::PathStrokeType (arcThickness * 2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (onColour);
        g.strokePath (lit, juce::PathStrokeType (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        // At zero the travelled arc has no length, so a dot of the arc's own thickness marks the
        // start instead. Without this case the first frame would show no lit part at all.
        const auto p = polar (cx, cy, arcRadius, knobStart);
        g.setColour (onColour);
        g.fillEllipse (p.x - arcThickness * 0.5f, p.y - arcThickness * 0.5f, arcThickness, arcThickness);
    }

    for (int i = 0; i <= 10; ++i)
    {
        // The dots at both ends and at the middle are larger than the other eight. A large dot
        // reaches 0.482 + 0.015 = 0.497 of the width from the centre, just inside the frame's half
        // width of 0.5; a bigger radius would be cut off by the frame's clip.
        const auto p = polar (cx, cy, s * 0.482f, knobStart + knobSweep * (float) i / 10.0f);
        const float d = s * ((i == 0 || i == 5 || i == 10) ? 0.030f : 0.020f);
        g.setColour (tickColour);
        g.fillEllipse (p.x - d * 0.5f, p.y - d * 0.5f, d, d);
    }

    // Body: a skirt lit from above with a knurled rim, and a slightly dished cap.
    const float skirt = s * 0.345f, cap = s * 0.272f;
    // The shadow is cast from this outline before the body is filled, so the body covers all of it
    // but the part that spreads past the rim.
    Path body;
    body.addEllipse (cx - skirt, cy - skirt, 2 * skirt, 2 * skirt);
    juce::DropShadow (Colours::black.withAlpha (0.75f), (int) (s * 0.09f), { 0, (int) std::lround (s * 0.035f) }).drawForPath (g, body);

    g.setGradientFill (juce::ColourGradient (Colour (0xff61676c), cx, cy - skirt, Colour (0xff181a1c), cx, cy + skirt, false));
    g.fillPath (body);

    constexpr int knurls = 40;
    for (int i = 0; i < knurls; ++i)
    {
        // The ridges are counted from the pointer's angle, 9 degrees apart, so they turn together
        // with the pointer from frame to frame. Counted from a fixed angle they would stand still
        // while the pointer moved.
        const float a = angle + 2.0f * pi * (float) i / (float) knurls;
        const auto inner = polar (cx, cy, cap + s * 0.018f, a), outer = polar (cx, cy, skirt - s * 0.006f, a);
        // Ridges facing the light read brighter than those facing away.
        const float lightness = 0.5f + 0.5f * std::cos (a);
        g.setColour (Colours::black.withAlpha (0.42f));
        g.drawLine (inner.x, inner.y, outer.x, outer.y, s * 0.014f);
        const auto inner2 = polar (cx, cy, cap + s * 0.018f, a + 0.05f), outer2 = polar (cx, cy, skirt - s * 0.006f, a + 0.05f);
        // The light line lies 0.05 radians clockwise of its dark one. Its opacity depends on where
        // the ridge stands, not on which ridge it is: 0.14 at the top and 0.04 at the bottom,
        // because the light stays put while the knob turns.
        g.setColour (Colours::white.withAlpha (0.04f + 0.10f * lightness));
        g.drawLine (inner2.x, inner2.y, outer2.x, outer2.y, s * 0.008f);
    }

    g.setColour (Colours::black.withAlpha (0.9f));
    g.drawEllipse (cx - skirt, cy - skirt, 2 * skirt, 2 * skirt, s * 0.01f);

    // Cap with its bevel: a light rim at the top, its face shaded the other way.
    g.setGradientFill (juce::ColourGradient (Colour (0xff6e757a), cx, cy - cap, Colour (0xff1d1f21), cx, cy + cap, false));
    g.fillEllipse (cx - cap, cy - cap, 2 * cap, 2 * cap);
    // The face is smaller than the cap by 0.016 of the width, and the ring left uncovered is what
    // shows as the bevel.
    const float face = cap - s * 0.016f;
    g.setGradientFill (juce::ColourGradient (Colour (0xff2a2d30), cx, cy - face, Colour (0xff3d4145), cx, cy + face, false));
    g.fillEllipse (cx - face, cy - face, 2 * face, 2 * face);
    g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.10f), cx - face * 0.3f, cy - face * 0.5f,
                                             Colours::transparentWhite, cx + face * 0.5f, cy + face * 0.6f, true));
    g.fillEllipse (cx - face, cy - face, 2 * face, 2 * face);

    // Pointer: a light line from near the centre to the rim, with its shadow.
    const auto from = polar (cx, cy, s * 0.075f, angle), to = polar (cx, cy, cap - s * 0.03f, angle);
    const float width = s * 0.044f;
    g.setColour (Colours::black.withAlpha (0.6f));
    // The shadow is moved straight down whatever the pointer's angle, in keeping with the fixed
    // light from above. The pointer itself is a stroked path because drawLine() gives square ends
    // and this stroke type gives rounded ones.
    g.drawLine (from.x, from.y + s * 0.012f, to.x, to.y + s * 0.012f, width * 1.25f);
    Path pointer;
    pointer.startNewSubPath (from);
    pointer.lineTo (to);
    g.setColour (Colour (0xffeceeef));
    g.strokePath (pointer, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** A vertical film strip: drawFrame (g, position) paints each frame in its own
    clipped origin, the position stepping evenly from 0 at the top to 1 at the bottom. */
template <typename DrawFrame>
Image makeFilmStrip (layout::Strip strip, DrawFrame&& drawFrame)
{
    const auto size = layout::stripSize (strip);
    // The frames are stacked downwards without gaps, so frame f starts at f times the frame
    // height. Readers of a strip can find a frame from the picture's height and the number of
    // frames alone.
    auto image = makeImage (size.frameWidth, size.frameHeight * size.frames);
    Graphics g (image);

    for (int f = 0; f < size.frames; ++f)
    {
        // The saved state puts the clip and the origin back after each frame; without it the
        // offsets would add up from one frame to the next.
        juce::Graphics::ScopedSaveState state (g);
        // The clip is given in strip coordinates and so has to come before the origin moves. It
        // keeps shadows and glows that reach past a frame from leaking into the neighbouring one.
        g.reduceClipRegion (0, f * size.frameHeight, size.frameWidth, size.frameHeight);
        g.setOrigin (0, f * size.frameHeight);
        // Dividing by one less than the count makes the last frame exactly 1: with 60 frames, f =
        // 59 gives 59 / 59. A strip needs at least two frames, since a single one would divide
        // zero by zero.
        drawFrame (g, (float) f / (float) (size.frames - 1));
    }

    return image;
}

Image makeKnobStrip (layout::Strip strip)
{
    const auto style = knobStyle (strip);
    return makeFilmStrip (strip, [&] (Graphics& g, float position) { drawKnob (g, style, position); });
}

//==============================================================================
// Meter

void drawMeterFrame (Graphics& g, const Fonts& fonts, float p)
{
    const auto frame = layout::stripSize (layout::Strip::meter);
    const float w = (float) frame.frameWidth;
    const Rectangle<float> bezel (10.0f, 8.0f, w - 20.0f, 278.0f);
    const auto face = bezel.reduced (12.0f);
    // The bezel runs from y 8 to 286 and the face from 20 to 274, so the pivot lies at 274 + 64 =
    // 338, below the visible face. The scale's highest point is at 338 - 238 = 100. Moving the
    // bezel moves the pivot and the whole scale with it.
    const float pivotX = w * 0.5f, pivotY = face.getBottom() + 64.0f;
    const float scaleRadius = 238.0f;

    Path bezelPath;
    // The shadow comes first and the bezel's fill covers its inner part. The near-black rounded
    // area drawn last is 3 pixels larger than the face and shows as a dark gap between bezel and
    // face.
    bezelPath.addRoundedRectangle (bezel, 16.0f);
    juce::DropShadow (Colours::black.withAlpha (0.7f), 14, { 0, 5 }).drawForPath (g, bezelPath);
    g.setGradientFill (juce::ColourGradient (Colour (0xff4b5055), 0, bezel.getY(), Colour (0xff16181a), 0, bezel.getBottom(), false));
    g.fillPath (bezelPath);
    g.setColour (deepShadow);
    g.strokePath (bezelPath, juce::PathStrokeType (1.5f));
    g.setColour (Colour (0xff0c0d0e));
    g.fillRoundedRectangle (face.expanded (3.0f), 10.0f);

    // Face: dark, warmed from behind around the scale.
    g.setGradientFill (juce::ColourGradient (Colour (0xff2c2a27), 0, face.getY(), Colour (0xff171716), 0, face.getBottom(), false));
    g.fillRoundedRectangle (face, 8.0f);
    g.setGradientFill (juce::ColourGradient (onColour.withAlpha (0.16f), pivotX, face.getY() + 70.0f,
                                             onColour.withAlpha (0.0f), pivotX + 240.0f, face.getY() + 70.0f, true));
    g.fillRoundedRectangle (face, 8.0f);

    juce::Graphics::ScopedSaveState state (g);
    // From here to the end of the function nothing can paint over the bezel. The needle's lower
    // end and the shoulder reach below the face, and this clip cuts them off.
    g.reduceClipRegion (face.toNearestInt());

    // Maps a position of 0 to 1 onto the swing around upright. The 0 dB mark at 0.77 comes out at
    // 0.54 times 42.3, about 22.8 degrees to the right.
    const auto angleOf = [] (float position) { return -meterHalfSweep + 2.0f * meterHalfSweep * position; };
    const float redStart = meterPositions[6];

    g.setColour (offColour);
    // Both bands meet at the 0 dB mark. The first is 2.5 pixels thick and centred on the scale's
    // radius; the lit one starts almost at the same inner edge but reaches 11 pixels outwards, so
    // it looks like a broad zone standing on the line.
    g.fillPath (arcBand (pivotX, pivotY, scaleRadius - 1.25f, scaleRadius + 1.25f, angleOf (0.0f), angleOf (redStart)));
    g.setColour (onColour);
    g.fillPath (arcBand (pivotX, pivotY, scaleRadius - 1.0f, scaleRadius + 11.0f, angleOf (redStart), angleOf (1.0f)));

    for (size_t i = 0; i < meterPositions.size(); ++i)
    {
        const float a = angleOf (meterPositions[i]);
        // The test is strict, so the 0 dB mark keeps the unlit colour although the lit band starts
        // at that very angle; +1, +2 and +3 are lit.
        const bool hot = meterDecibels[i] > 0.0f;
        const auto inner = polar (pivotX, pivotY, scaleRadius - 2.0f, a), outer = polar (pivotX, pivotY, scaleRadius + 17.0f, a);
        g.setColour (hot ? onColour : offColour);
        g.drawLine (inner.x, inner.y, outer.x, outer.y, 3.0f);

        // The label stays upright: a box of 60 by 28 pixels is centred on a point 36 pixels
        // outside the scale, and the text is centred in it. That keeps "+3" and "-20" equally far
        // from their marks in spite of their different widths.
        const auto label = polar (pivotX, pivotY, scaleRadius + 36.0f, a);
        // The marks are whole numbers of decibels, so the cast loses nothing. A plus sign is added
        // above zero only: 3 becomes "+3", 0 stays "0" and -20 brings its own minus.
        const auto dB = (int) meterDecibels[i];
        const juce::String text = dB > 0 ? "+" + juce::String (dB) : juce::String (dB);
        g.setFont (fonts.get (dB == -20 || dB == 0 ? 23.0f : 21.0f, true));
        g.setColour (hot ? onColour : textBright);
        g.drawText (text, Rectangle<float> (label.x - 30.0f, label.y - 14.0f, 60.0f, 28.0f), juce::Justification::centred, false);

        // There is one minor tick fewer than there are marks, so the last mark has no partner to
        // look up.
        if (i + 1 < meterPositions.size())
        {
            // Minor ticks halfway between the marks.
            const float mid = angleOf (0.5f * (meterPositions[i] + meterPositions[i + 1]));
            const auto a1 = polar (pivotX, pivotY, scaleRadius - 1.0f, mid), a2 = polar (pivotX, pivotY, scaleRadius + 9.0f, mid);
            // A tick is lit when either neighbour is above zero. The one between 0 and +1 dB, at
            // position 0.8092, already lies in the lit band and is caught by the second test.
            g.setColour ((hot || meterDecibels[i + 1] > 0.0f) ? onColour : offColour.withAlpha (0.8f));
            g.drawLine (a1.x, a1.y, a2.x, a2.y, 2.0f);
        }
    }

    g.setFont (fonts.get (26.0f, true));
    g.setColour (offColour);
    g.drawText ("dB", Rectangle<float> (pivotX - 60.0f, face.getY() + 140.0f, 120.0f, 32.0f), juce::Justification::centred, false);
    g.setFont (fonts.get (15.0f, false).withExtraKerningFactor (0.25f));
    g.setColour (engraveColour);
    g.drawText ("KELVARO", Rectangle<float> (face.getX() + 16.0f, face.getBottom() - 40.0f, 140.0f, 24.0f), juce::Justification::centredLeft, false);

    // Needle with its shadow on the face.
    const float needleAngle = angleOf (p);
    const auto tip = polar (pivotX, pivotY, scaleRadius + 20.0f, needleAngle);
    // The needle starts 70 pixels from the pivot, well inside the shoulder's radius of 112, so its
    // lower end is always covered by the shoulder drawn after it.
    const auto base = polar (pivotX, pivotY, 70.0f, needleAngle);
    g.setColour (Colours::black.withAlpha (0.45f));
    // The shadow is moved right and down by a fixed amount and does not turn with the needle, as
    // if the needle floated above the face.
    g.drawLine (base.x + 6.0f, base.y + 4.0f, tip.x + 6.0f, tip.y + 4.0f, 3.5f);
    g.setColour (Colour (0xfff2f0ec));
    g.drawLine (base.x, base.y, tip.x, tip.y, 3.0f);
    // The outer 50 pixels of the needle, from radius 208 to its tip at 258, are drawn again in the
    // lit colour over the pale line.
    const auto redTip = polar (pivotX, pivotY, scaleRadius - 30.0f, needleAngle);
    g.setColour (onColour);
    g.drawLine (redTip.x, redTip.y, tip.x, tip.y, 3.0f);

    // The needle's hub hides under a dark shoulder at the bottom of the face.
    Path shoulder;
    // A half disc around the pivot, with its top at 338 - 112 = 226. Its straight edge lies at the
    // pivot's height, below the face, where the clip hides it.
    shoulder.addCentredArc (pivotX, pivotY, 112.0f, 112.0f, 0.0f, -pi * 0.5f, pi * 0.5f, true);
    shoulder.closeSubPath();
    g.setGradientFill (juce::ColourGradient (Colour (0xff34373a), pivotX, pivotY - 112.0f, Colour (0xff151618), pivotX, face.getBottom(), false));
    g.fillPath (shoulder);
    g.setColour (Colours::black.withAlpha (0.8f));
    g.strokePath (shoulder, juce::PathStrokeType (1.5f));

    // Glass: a soft reflection across the upper left.
    g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.09f), face.getX(), face.getY(),
                                             Colours::transparentWhite, face.getX() + 220.0f, face.getY() + 180.0f, false));
    g.fillRoundedRectangle (face, 8.0f);
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.5f), 0, face.getY(), Colours::transparentBlack, 0, face.getY() + 26.0f, false));
    g.fillRect (face);
}

Image makeMeterStrip (const Fonts& fonts)
{
    return makeFilmStrip (layout::Strip::meter,
                          [&] (Graphics& g, float position) { drawMeterFrame (g, fonts, position); });
}

//==============================================================================
// Switches

void drawLed (Graphics& g, float cx, float cy, float r, bool on)
{
    // Both branches leave their gradient set as the current fill, and the shared ellipse below
    // uses it for the lamp. In the lit branch the halo of 3.2 radii has to be painted before the
    // lamp's own gradient is set, so that the lamp covers the halo's middle.
    if (on)
    {
        g.setGradientFill (juce::ColourGradient (onColour.withAlpha (0.55f), cx, cy, onColour.withAlpha (0.0f), cx + r * 3.2f, cy, true));
        g.fillEllipse (cx - r * 3.2f, cy - r * 3.2f, r * 6.4f, r * 6.4f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffffd9b0), cx, cy - r * 0.3f, onColour, cx, cy + r, true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (Colour (0xff4a3c32), cx, cy - r, Colour (0xff1e1814), cx, cy + r, false));
    }

    g.fillEllipse (cx - r, cy - r, 2 * r, 2 * r);
    g.setColour (Colours::black.withAlpha (0.8f));
    g.drawEllipse (cx - r, cy - r, 2 * r, 2 * r, 1.0f);
}

/** The large switch: a lever in a slot, up when on, with a lamp below. */
Image makeLargeSwitch (bool on)
{
    const auto size = layout::switchSize (layout::SwitchKind::large);
    auto image = makeImage (size.frameWidth, size.frameHeight);
    Graphics g (image);
    // The switch is laid out in fixed picture pixels, with the plate from 5 to 63 across and 10 to
    // 90 down. A change to the frame size in the layout table therefore enlarges or crops the
    // picture's canvas but does not scale the drawing.
    const Rectangle<float> plate (5.0f, 10.0f, 58.0f, 80.0f);

    Path platePath;
    platePath.addRoundedRectangle (plate, 9.0f);
    juce::DropShadow (Colours::black.withAlpha (0.7f), 6, { 0, 2 }).drawForPath (g, platePath);
    g.setGradientFill (juce::ColourGradient (Colour (0xff3d4145), 0, plate.getY(), Colour (0xff1f2123), 0, plate.getBottom(), false));
    g.fillPath (platePath);
    g.setColour (Colours::white.withAlpha (0.10f));
    g.drawLine (plate.getX() + 8.0f, plate.getY() + 1.0f, plate.getRight() - 8.0f, plate.getY() + 1.0f, 1.0f);
    g.setColour (deepShadow);
    g.strokePath (platePath, juce::PathStrokeType (1.2f));

    const Rectangle<float> slot (23.0f, 17.0f, 22.0f, 54.0f);
    g.setColour (Colour (0xff0b0c0d));
    g.fillRoundedRectangle (slot, 11.0f);
    g.setGradientFill (juce::ColourGradient (Colours::black, 0, slot.getY(), Colour (0xff202224), 0, slot.getBottom(), false));
    g.fillRoundedRectangle (slot.reduced (1.5f), 9.5f);

    // The lever keeps 1.5 pixels of the slot visible at whichever end it rests. The slot runs from
    // y 17 to 71, so the lever covers 18.5 to 48.5 when on and 39.5 to 69.5 when off, a travel of
    // 21 pixels.
    const Rectangle<float> lever (slot.getX() + 1.5f, on ? slot.getY() + 1.5f : slot.getBottom() - 31.5f, slot.getWidth() - 3.0f, 30.0f);
    Path leverPath;
    leverPath.addRoundedRectangle (lever, 9.5f);
    // The shadow falls towards the empty part of the slot: 3 pixels down when the lever is up, and
    // 1 pixel up when it is down.
    juce::DropShadow (Colours::black.withAlpha (0.8f), 5, { 0, on ? 3 : -1 }).drawForPath (g, leverPath);
    g.setGradientFill (juce::ColourGradient (Colour (0xffd5d9dc), lever.getX(), 0, Colour (0xff70767b), lever.getRight(), 0, false));
    g.fillPath (leverPath);
    // This second fill is a see-through shade over the metal. The raised lever catches more light
    // at its top, while the lowered one darkens more towards its bottom.
    g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (on ? 0.45f : 0.1f), 0, lever.getY(),
                                             Colours::black.withAlpha (on ? 0.15f : 0.4f), 0, lever.getBottom(), false));
    g.fillPath (leverPath);
    for (int i = 0; i < 4; ++i)
    {
        const float y = lever.getY() + 8.0f + 4.5f * (float) i;
        g.setColour (Colours::black.withAlpha (0.35f));
        g.drawLine (lever.getX() + 4.0f, y, lever.getRight() - 4.0f, y, 1.2f);
        g.setColour (Colours::white.withAlpha (0.3f));
        g.drawLine (lever.getX() + 4.0f, y + 1.2f, lever.getRight() - 4.0f, y + 1.2f, 0.8f);
    }
    g.setColour (Colours::black.withAlpha (0.8f));
    g.strokePath (leverPath, juce::PathStrokeType (1.0f));

    drawLed (g, plate.getCentreX(), plate.getBottom() - 10.0f, 4.5f, on);
    return image;
}

/** The raised, shadowed body both small switches stand on, lit from above;
    gradientX is where the light's vertical gradient runs. */
void drawSmallSwitchBody (Graphics& g, const Path& body, float gradientX)
{
    // The gradient's ends come from the outline's own bounds, so the same shading fits the round
    // button and the square one. Both ends share one x, which keeps the gradient vertical.
    const auto area = body.getBounds();
    juce::DropShadow (Colours::black.withAlpha (0.75f), 4, { 0, 1 }).drawForPath (g, body);
    g.setGradientFill (juce::ColourGradient (Colour (0xff4a4f54), gradientX, area.getY(),
                                             Colour (0xff17191b), gradientX, area.getBottom(), false));
    g.fillPath (body);
    g.setColour (deepShadow);
    g.strokePath (body, juce::PathStrokeType (1.0f));
}

/** The small round sync button with a lit ring. */
Image makeSyncSwitch (bool on)
{
    const auto size = layout::switchSize (layout::SwitchKind::sync);
    auto image = makeImage (size.frameWidth, size.frameHeight);
    Graphics g (image);
    const float c = 20.0f;

    Path bezel;
    bezel.addEllipse (c - 17.0f, c - 17.0f, 34.0f, 34.0f);
    drawSmallSwitchBody (g, bezel, c);

    const float r = 11.5f;
    if (on)
    {
        // The halo is painted over the finished bezel and under the cap. It stays visible from the
        // cap's edge at 11.5 to its own edge at 18, one pixel past the bezel, and that is the lit
        // ring.
        g.setGradientFill (juce::ColourGradient (onColour.withAlpha (0.6f), c, c, onColour.withAlpha (0.0f), c + 18.0f, c, true));
        g.fillEllipse (c - 18.0f, c - 18.0f, 36.0f, 36.0f);
    }
    g.setGradientFill (juce::ColourGradient (on ? Colour (0xfff0b07c) : Colour (0xff3a3e42), c, c - r,
                                             on ? Colour (0xffb0642c) : Colour (0xff202326), c, c + r, false));
    g.fillEllipse (c - r, c - r, 2 * r, 2 * r);
    g.setColour (Colours::black.withAlpha (0.85f));
    g.drawEllipse (c - r, c - r, 2 * r, 2 * r, 1.2f);

    // Two arrowheads chasing round: the glyph of following the host's tempo.
    g.setColour (on ? Colour (0xff3a1c08) : offColour);
    Path loop;
    // The arc runs clockwise from 63 to 297 degrees and leaves an opening at the top. Its end at
    // 297 degrees, near (15.1, 17.5), is computed again below as the point on which the triangle
    // is placed.
    loop.addCentredArc (c, c, 5.5f, 5.5f, 0.0f, 0.35f * pi, 1.65f * pi, true);
    g.strokePath (loop, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    const auto tip = polar (c, c, 5.5f, 1.65f * pi);
    Path head;
    head.addTriangle (tip.x + 3.2f, tip.y - 0.2f, tip.x - 1.4f, tip.y - 3.4f, tip.x - 1.0f, tip.y + 2.6f);
    g.fillPath (head);
    return image;
}

/** The small square noise-envelope button with a lamp strip. */
Image makeEnvelopeSwitch (bool on)
{
    const auto size = layout::switchSize (layout::SwitchKind::noiseEnvelope);
    auto image = makeImage (size.frameWidth, size.frameHeight);
    Graphics g (image);
    const Rectangle<float> body (4.0f, 4.0f, 32.0f, 32.0f);

    Path bodyPath;
    bodyPath.addRoundedRectangle (body, 6.0f);
    drawSmallSwitchBody (g, bodyPath, 0.0f);

    const auto capArea = body.reduced (4.5f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff3b3f43), 0, capArea.getY(), Colour (0xff222528), 0, capArea.getBottom(), false));
    g.fillRoundedRectangle (capArea, 3.5f);
    g.setColour (Colours::black.withAlpha (0.85f));
    g.drawRoundedRectangle (capArea, 3.5f, 1.0f);

    // An attack-and-release outline: the envelope that gates the noise.
    Path envelope;
    // The cap spans 8.5 to 31.5 both ways, so the line starts at (11.5, 26.5), climbs to (16.5,
    // 13.5), slopes to (22.5, 16.5) and curves back down to the height it began at. The path is
    // left open: closing it would draw a line along the bottom.
    envelope.startNewSubPath (capArea.getX() + 3.0f, capArea.getBottom() - 5.0f);
    envelope.lineTo (capArea.getX() + 8.0f, capArea.getY() + 5.0f);
    envelope.lineTo (capArea.getRight() - 9.0f, capArea.getY() + 8.0f);
    envelope.quadraticTo (capArea.getRight() - 5.0f, capArea.getBottom() - 5.0f, capArea.getRight() - 2.5f, capArea.getBottom() - 5.0f);
    if (on)
    {
        // The same line, more than twice as wide and fainter, lies under the sharp one as its glow
        // and so has to be stroked first.
        g.setColour (onColour.withAlpha (0.35f));
        g.strokePath (envelope, juce::PathStrokeType (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (on ? onColour.brighter (0.25f) : offColour.withAlpha (0.75f));
    g.strokePath (envelope, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

//==============================================================================
// Background

/** Where the centre of a knob's frame lands in window coordinates. */
juce::Point<float> knobCentre (const layout::Knob& knob)
{
    // The factors 0.25 and 0.5 hold for artwork drawn at twice its shown size. A frame 100 pixels
    // wide is shown 50 wide, and its centre is 25 from the left edge of its bounds: a quarter of
    // the frame's width, or half of the centre's height.
    const auto style = knobStyle (knob.strip);
    return { (float) knob.bounds.x + (float) style.frameWidth * 0.25f, (float) knob.bounds.y + style.centreY * 0.5f };
}

void drawKnobWell (Graphics& g, const layout::Knob& knob)
{
    const auto c = knobCentre (knob);
    // A quarter of the frame's width is half the shown width, and 0.98 keeps the well just inside
    // the control's bounds. A frame 100 pixels wide gets a well of radius 24.5.
    const float r = (float) layout::stripSize (knob.strip).frameWidth * 0.25f * 0.98f;
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.45f), c.x, c.y - r,
                                             Colours::black.withAlpha (0.12f), c.x, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    g.setColour (Colours::white.withAlpha (0.06f));
    Path lip;
    // This arc runs from 108 to 252 degrees and so passes through the bottom, where the lower edge
    // of a hollow catches light from above.
    lip.addCentredArc (c.x, c.y, r + 0.4f, r + 0.4f, 0.0f, 0.6f * pi, 1.4f * pi, true);
    g.strokePath (lip, juce::PathStrokeType (0.8f));
}

void drawSwitchSeat (Graphics& g, const layout::Switch& sw)
{
    const auto r = toFloat (sw.bounds);
    // The large switch gets a slightly rounded rectangle that starts 4 units below its bounds and
    // ends half a unit under them. For the small kinds the corner is half the width, which turns
    // square bounds into a round seat.
    if (sw.kind == layout::SwitchKind::large)
        drawRecess (g, Rectangle<float> (r.getX() + 1.5f, r.getY() + 4.0f, r.getWidth() - 3.0f, r.getHeight() - 3.5f), 5.5f, 0.8f);
    else
        drawRecess (g, r.reduced (0.5f), r.getWidth() * 0.5f, 0.7f);
}

Image makeBackground (const Fonts& fonts)
{
    // The picture has no alpha channel because it covers the whole window. Its size is the
    // window's size times the artwork scale, and the layout's coordinates are used through a
    // matching transform further down.
    auto image = makeImage (layout::windowWidth * layout::artworkScale, layout::windowHeight * layout::artworkScale, false);

    {
        // This drawing context exists only for the base gradient and is gone before brush() opens
        // the pixels directly. The grain goes on before anything else is drawn, so that the edges,
        // grooves and lettering stay free of it.
        Graphics g (image);
        g.setGradientFill (juce::ColourGradient (metalTop, 0, 0, metalBottom, 0, (float) image.getHeight(), false));
        g.fillAll();
    }

    brush (image, image.getBounds(), 0x51e7a1, 2.3f, 1.6f);

    Graphics g (image);
    // From here on one unit is one window unit, so bounds from the layout table can be used as
    // they are. Line widths scale along: 0.75 at a scale of 2 is one and a half pixels.
    g.addTransform (juce::AffineTransform::scale ((float) layout::artworkScale));
    const float w = (float) layout::windowWidth, h = (float) layout::windowHeight;
    const float bar = (float) layout::topBarHeight;

    // Top bar: a darker strip with a lit edge below it.
    g.setGradientFill (juce::ColourGradient (Colour (0xf0151617), 0, 0, Colour (0xe01c1e20), 0, bar, false));
    g.fillRect (0.0f, 0.0f, w, bar);
    g.setColour (deepShadow);
    // The dark line is the last unit inside the bar and the light one starts right at its lower
    // edge, so the two together look like a step down to the plate.
    g.fillRect (0.0f, bar - 1.0f, w, 1.0f);
    g.setColour (Colours::white.withAlpha (0.07f));
    g.fillRect (0.0f, bar, w, 0.75f);

    g.setFont (fonts.get (8.5f, true).withExtraKerningFactor (0.32f));
    g.setColour (engraveColour);
    g.drawText ("STEREO DELAY-LINE ECHO", Rectangle<float> (668.0f, 15.0f, 214.0f, 16.0f), juce::Justification::centred, false);
    // The same words again, three quarters of a unit higher and in half-transparent black. The
    // lighter copy below stays visible along the lower edges of the letters, which makes them look
    // cut into the metal.
    g.setColour (Colours::black.withAlpha (0.4f));
    g.drawText ("STEREO DELAY-LINE ECHO", Rectangle<float> (668.0f, 14.25f, 214.0f, 16.0f), juce::Justification::centred, false);

    // Faceplate edges: a faint light line round the whole plate and a darker border.
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawRect (0.0f, 0.0f, w, h, 1.0f);

    // Sections, sunk into the plate.
    const float top = 51.0f, bottom = 324.0f, upperBottom = 235.5f;
    // These four areas are written out by hand, 5 units apart, and do not follow the layout table.
    // If controls move to another section, the rectangles and the grooves below have to be
    // adjusted along with them. The two on the right end at 235.5 to leave room for the lower
    // panel.
    drawRecess (g, { 10.0f, top, 255.0f, bottom - top }, 7.0f);
    drawRecess (g, { 270.0f, top, 178.0f, bottom - top }, 7.0f);
    drawRecess (g, { 453.0f, top, 338.0f, upperBottom - top }, 7.0f);
    drawRecess (g, { 796.0f, top, 192.0f, upperBottom - top }, 7.0f);
    // The trims leave the same outline as the plate in makePanelImage(): a panel of 515 by 91 less
    // 4 at each side, 6 at the top and 4 at the bottom is 507 by 81. Change both together, or the
    // recess will show beside the plate.
    drawRecess (g, toFloat (layout::lowerPanelPicture).withTrimmedTop (6.0f).withTrimmedBottom (4.0f).reduced (4.0f, 0.0f), 6.0f, 0.6f);

    drawGroove (g, 460.0f, 143.5f, 784.0f, 143.5f);
    drawGroove (g, 18.0f, 216.5f, 257.0f, 216.5f);
    drawGroove (g, 278.0f, 247.5f, 440.0f, 247.5f);
    drawGroove (g, 803.0f, 160.5f, 981.0f, 160.5f);

    // Wells are drawn here for knobs that stay visible all the time. Those of the lower panel
    // belong to one of its two views, and makePanelImage() draws their wells into that view's
    // picture.
    for (const auto& knob : layout::knobs)
        if (knob.hasParameter && knob.shown == layout::Shown::always)
            drawKnobWell (g, knob);

    // The same split applies to switches: a seat drawn here for a lower-panel switch would be part
    // of the metal in both views.
    for (const auto& sw : layout::switches)
        if (sw.shown == layout::Shown::always)
            drawSwitchSeat (g, sw);

    // The meter sits in a deeper bay of its own.
    drawRecess (g, toFloat (layout::knobs[layout::meterKnob].bounds).reduced (2.0f, 1.0f).withTrimmedBottom (5.0f), 11.0f, 1.2f);

    const std::array<juce::Point<float>, 4> screws {{ { 5.0f, 56.0f }, { 5.0f, 318.0f }, { 995.0f, 56.0f }, { 995.0f, 318.0f } }};
    // Each screw is turned 0.7 radians further than the last, giving 0.4, 1.1, 1.8 and 2.5, so
    // that no two slots point the same way.
    float screwAngle = 0.4f;
    for (const auto& s : screws)
    {
        drawScrew (g, s.x, s.y, 3.2f, screwAngle);
        screwAngle += 0.7f;
    }

    return image;
}

//==============================================================================
// Lower-panel pictures (1030 x 182, shown at 515 x 91 over the lower centre)

void drawPageDots (Graphics& g, int page)
{
    for (int i = 0; i < 2; ++i)
    {
        // Two dots 8 units apart near the right end of the plate, given in the panel picture's own
        // coordinates. The one for the current page is light: page 0 is the assembly view, page 1
        // the controls view.
        const Rectangle<float> dot (494.0f + 8.0f * (float) i, 78.0f, 4.0f, 4.0f);
        g.setColour (i == page ? offColour : Colour (0xff3a3e42));
        g.fillEllipse (dot);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawEllipse (dot, 0.5f);
    }
}

Image makePanelImage (const Fonts& fonts, bool controls, const Image& background)
{
    auto image = makeImage (layout::lowerPanelPicture.w * layout::artworkScale, layout::lowerPanelPicture.h * layout::artworkScale);
    Graphics g (image);
    // The panel's place in the window is needed twice: to cut the matching piece out of the
    // background, and to turn window coordinates into coordinates within this picture.
    const auto origin = layout::lowerPanelPicture;

    // The picture carries the faceplate's own metal under it, so it blends in.
    g.drawImage (background, 0, 0, image.getWidth(), image.getHeight(),
                 origin.x * layout::artworkScale, origin.y * layout::artworkScale, image.getWidth(), image.getHeight());
    // The copy of the background above works pixel for pixel, so it comes before the scale. After
    // this line the coordinates are window units counted from the panel's own corner.
    g.addTransform (juce::AffineTransform::scale ((float) layout::artworkScale));

    const Rectangle<float> plate (4.0f, 6.0f, 507.0f, 81.0f);
    Path platePath;
    platePath.addRoundedRectangle (plate, 6.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff18191b), 0, plate.getY(), Colour (0xff1f2123), 0, plate.getBottom(), false));
    g.fillPath (platePath);
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.45f), 0, plate.getY(), Colours::transparentBlack, 0, plate.getY() + 10.0f, false));
    g.fillPath (platePath);
    g.setColour (Colours::black.withAlpha (0.8f));
    g.strokePath (platePath, juce::PathStrokeType (0.8f));
    g.setColour (Colours::white.withAlpha (0.07f));
    g.drawLine (plate.getX() + 6.0f, plate.getBottom() + 0.5f, plate.getRight() - 6.0f, plate.getBottom() + 0.5f, 0.75f);

    // The layout table gives places within the window, while this picture starts at the panel's
    // corner. Subtracting that corner makes the two agree.
    const auto local = [origin] (layout::Bounds b) { return Rectangle<float> ((float) (b.x - origin.x), (float) (b.y - origin.y), (float) b.w, (float) b.h); };

    if (! controls)
    {
        // Assembly view: a drawing board behind the line drawing, a plate for the model caption.
        const auto board = local (layout::assemblyDrawing).expanded (6.0f, 3.0f);
        g.setColour (Colour (0xff141617));
        g.fillRoundedRectangle (board, 4.0f);
        g.setColour (Colour (0xff23272a));
        // The first line lies 8 units inside the board and the loop stops before the far edge, so
        // that no grid line runs along the border drawn afterwards.
        for (float x = board.getX() + 8.0f; x < board.getRight(); x += 8.0f)
            g.drawLine (x, board.getY() + 1.0f, x, board.getBottom() - 1.0f, 0.35f);
        for (float y = board.getY() + 8.0f; y < board.getBottom(); y += 8.0f)
            g.drawLine (board.getX() + 1.0f, y, board.getRight() - 1.0f, y, 0.35f);
        g.setColour (Colours::black.withAlpha (0.7f));
        g.drawRoundedRectangle (board, 4.0f, 0.8f);

        drawGroove (g, 372.0f, 14.0f, 372.0f, 79.0f);

        // A hint that a click turns the panel over to the echo lines' controls.
        g.setFont (fonts.get (8.5f, true).withExtraKerningFactor (0.08f));
        g.setColour (offColour.withAlpha (0.55f));
        g.drawText ("SHOW", Rectangle<float> (6.0f, 26.0f, 62.0f, 11.0f), juce::Justification::centred, false);
        g.drawText ("CONTROLS", Rectangle<float> (6.0f, 37.0f, 62.0f, 11.0f), juce::Justification::centred, false);
        Path arrow;
        arrow.addTriangle (33.0f, 53.0f, 42.0f, 57.5f, 33.0f, 62.0f);
        g.fillPath (arrow);
        drawPageDots (g, 0);
        // The assembly view ends here. The wells and seats that follow belong to the controls
        // view, and drawing them here would leave empty hollows around the line drawing.
        return image;
    }

    // Controls view: a half per echo line, with wells and seats for its controls.
    drawGroove (g, 258.5f, 12.0f, 258.5f, 81.0f);

    for (const auto& knob : layout::knobs)
    {
        if (knob.shown != layout::Shown::lowerPanel)
            continue;

        // A copy is moved because the layout table is shared and must keep its window coordinates.
        // Shifting the bounds lets drawKnobWell() serve both the background and this picture
        // without knowing about the panel.
        auto shifted = knob;
        shifted.bounds.x -= origin.x;
        shifted.bounds.y -= origin.y;
        drawKnobWell (g, shifted);
    }

    for (const auto& sw : layout::switches)
    {
        if (sw.shown != layout::Shown::lowerPanel)
            continue;

        // As with the knobs, the copy is shifted so that drawSwitchSeat() can work from its bounds
        // unchanged.
        auto shifted = sw;
        shifted.bounds.x -= origin.x;
        shifted.bounds.y -= origin.y;
        drawSwitchSeat (g, shifted);
    }

    drawPageDots (g, 1);
    return image;
}

//==============================================================================
// Model pictures (512 x 512 with alpha)

/** The shadow that a tube along a path casts (not the path's filled area). */
void shadowUnderStroke (Graphics& g, const Path& path, float width, int radius, int offsetY)
{
    // Casting the shadow of an open path directly would also darken the space that the path curls
    // around, such as the middle of the hose's coil. The stroke is therefore turned into an
    // outline of its own first. Call this before strokeTube() and with the same width, so that the
    // tube covers the middle of its shadow.
    Path outline;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, path);
    juce::DropShadow (Colours::black.withAlpha (0.7f), radius, { 0, offsetY }).drawForPath (g, outline);
}

void drawStageShadow (Graphics& g, Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.3f), area.getCentreX(), area.getCentreY(),
                                             Colours::transparentBlack, area.getRight(), area.getCentreY(), true));
    g.fillEllipse (area);
}

/** A tube along a path, shaded as a cylinder lit from above. */
void strokeTube (Graphics& g, const Path& path, float width, Colour base)
{
    const auto stroke = [&g, &path] (float w, Colour c)
    {
        g.setColour (c);
        g.strokePath (path, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // The strokes go from wide to narrow, each leaving a rim of the one before. For a width of 30
    // they are 33, 30, 23.4 and 15 pixels, and then a highlight of 5.4. In any other order the
    // wider strokes would hide the narrower ones.
    stroke (width + 3.0f, Colours::black.withAlpha (0.85f));
    stroke (width, base.darker (0.6f));
    stroke (width * 0.78f, base);
    stroke (width * 0.5f, base.brighter (0.25f));
    // The highlight is moved up and to the left, by 3.6 and 4.8 pixels for a width of 30. The
    // state is saved around it because the shift would otherwise stay in force for whatever the
    // caller draws next.
    g.saveState();
    g.addTransform (juce::AffineTransform::translation (-width * 0.12f, -width * 0.16f));
    stroke (width * 0.18f, base.brighter (0.9f).withAlpha (0.8f));
    g.restoreState();
}

/** The coiled line: two springs in an open tank, one for each echo line. */
Image makeSpringModel()
{
    auto image = makeImage (512, 512);
    Graphics g (image);
    drawStageShadow (g, { 40.0f, 372.0f, 432.0f, 60.0f });

    // Tank: a brushed pan seen from slightly above.
    const Rectangle<float> tank (26.0f, 112.0f, 460.0f, 284.0f);
    Path tankPath;
    tankPath.addRoundedRectangle (tank, 18.0f);
    // The shadow needs the tank's outline but has to lie beneath it, so it is drawn between
    // building the path and filling it.
    juce::DropShadow (Colours::black.withAlpha (0.8f), 24, { 0, 14 }).drawForPath (g, tankPath);
    g.setGradientFill (juce::ColourGradient (Colour (0xff5c6166), 0, tank.getY(), Colour (0xff2a2d30), 0, tank.getBottom(), false));
    g.fillPath (tankPath);
    const auto floor = tank.reduced (16.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff1b1d1f), 0, floor.getY(), Colour (0xff2c2f32), 0, floor.getBottom(), false));
    g.fillRoundedRectangle (floor, 10.0f);
    g.setColour (Colours::black);
    g.strokePath (tankPath, juce::PathStrokeType (2.0f));

    for (int line = 0; line < 2; ++line)
    {
        // The tank's floor is 252 pixels high and starts at y 128, so the springs run at about
        // 203.6 and 304.4, equally far from its upper and lower edges.
        const float y = floor.getY() + floor.getHeight() * (line == 0 ? 0.3f : 0.7f);
        // The coil occupies x 100 to 412. The transducers end at 90 and begin again at 422, and
        // the 10 pixels left at each end are bridged by the straight wires drawn after the coil.
        const float x1 = floor.getX() + 58.0f, x2 = floor.getRight() - 58.0f;

        // Transducers at both ends.
        for (float x : { floor.getX() + 10.0f, floor.getRight() - 48.0f })
        {
            const Rectangle<float> can (x, y - 22.0f, 38.0f, 44.0f);
            g.setGradientFill (juce::ColourGradient (Colour (0xff7b8288), 0, can.getY(), Colour (0xff2b2e31), 0, can.getBottom(), false));
            g.fillRoundedRectangle (can, 6.0f);
            g.setColour (Colours::black);
            g.drawRoundedRectangle (can, 6.0f, 1.5f);
            g.setColour (onColour.withAlpha (0.8f));
            g.fillEllipse (can.getCentreX() - 4.0f, can.getCentreY() - 4.0f, 8.0f, 8.0f);
        }

        // The coil: back halves of the turns first, then the front halves.
        constexpr int turns = 26;
        const float radiusY = 16.0f, radiusX = 5.5f, coilSlant = 0.28f;
        // The 312 pixels between the ends divide into 26 turns of 12 pixels. A turn is drawn in
        // two halves, its front half 6 pixels further right than its back half, which together
        // with the slant makes the turns lean like a real spring.
        const float step = (x2 - x1) / (float) turns;

        // All the back halves are finished before any front half begins. If each turn were
        // completed on its own, the back of the next turn would paint over the front of the one
        // before it.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int i = 0; i < turns; ++i)
            {
                // The half step puts each turn in the middle of its share of the length: the first
                // is centred at 106, the last at 406.
                const float cx = x1 + step * ((float) i + 0.5f);
                Path half;
                if (pass == 0)
                    half.addCentredArc (cx, y, radiusX, radiusY, coilSlant, 0.0f, pi, true);
                else
                    half.addCentredArc (cx + step * 0.5f, y, radiusX, radiusY, coilSlant, pi, 2.0f * pi, true);

                g.setColour (pass == 0 ? Colour (0xff4d5256) : Colours::black.withAlpha (0.9f));
                g.strokePath (half, juce::PathStrokeType (pass == 0 ? 3.0f : 5.0f));
                // A front half is stroked twice: the black stroke of 5 pixels laid down above
                // leaves 0.9 pixels on each side of this one, which separates neighbouring turns.
                // Back halves keep their single dull stroke.
                if (pass == 1)
                {
                    g.setGradientFill (juce::ColourGradient (Colour (0xfff0f2f3), cx, y - radiusY, Colour (0xff8c9398), cx, y + radiusY, false));
                    g.strokePath (half, juce::PathStrokeType (3.2f));
                }
            }
        }

        g.setColour (Colour (0xffb8bec2));
        g.drawLine (floor.getX() + 48.0f, y, x1, y, 2.5f);
        g.drawLine (x2, y, floor.getRight() - 48.0f, y, 2.5f);
    }

    for (const auto& p : { juce::Point<float> (tank.getX() + 9.0f, tank.getY() + 9.0f), juce::Point<float> (tank.getRight() - 9.0f, tank.getY() + 9.0f),
                           juce::Point<float> (tank.getX() + 9.0f, tank.getBottom() - 9.0f), juce::Point<float> (tank.getRight() - 9.0f, tank.getBottom() - 9.0f) })
        drawScrew (g, p.x, p.y, 5.5f, 0.7f);

    return image;
}

/** The garden hose: a loose coil of green hose with its brass coupling. */
Image makeHoseModel()
{
    auto image = makeImage (512, 512);
    Graphics g (image);
    drawStageShadow (g, { 50.0f, 350.0f, 412.0f, 90.0f });

    const Colour hose (0xff4f8a4c);
    const float cx = 256.0f, cy = 248.0f;

    // Successive loops of an ellipse that slowly shrinks, drawn back to front.
    Path coil;
    constexpr int points = 480;
    constexpr float loops = 3.4f;
    for (int i = 0; i <= points; ++i)
    {
        // The loops make 3.4 turns in 480 short lines, about 141 to a turn, which is fine enough
        // to look round. Over that way the radii shrink from 212 to 80 across and from 128 to 48
        // down.
        const float t = (float) i / (float) points;
        const float a = t * loops * 2.0f * pi;
        const float rx = 212.0f - 132.0f * t, ry = 128.0f - 80.0f * t;
        // The last term lowers the outer loops by up to 26 pixels and fades to nothing at the
        // inner end, so the loops are not concentric and the coil looks seen from above. The path
        // starts at (468, 274).
        const float x = cx + rx * std::cos (a), y = cy + ry * std::sin (a) + 26.0f * (1.0f - t);
        if (i == 0) coil.startNewSubPath (x, y); else coil.lineTo (x, y);
    }

    // The coil's shadow uses the tube's width of 30 and is drawn once for the whole path, before
    // the tube goes over it.
    shadowUnderStroke (g, coil, 30.0f, 18, 12);
    strokeTube (g, coil, 30.0f, hose);

    // The inner end leaves the coil towards the front left; both ends carry brass couplings.
    Path lead;
    const auto inner = coil.getCurrentPosition();
    // The lead starts at the point where the coil ended, so the two tubes join without a gap even
    // if the number of loops or the radii change. It ends at (70, 378).
    lead.startNewSubPath (inner);
    lead.cubicTo (inner.x - 50.0f, inner.y + 30.0f, cx - 140.0f, cy + 126.0f, cx - 186.0f, cy + 130.0f);
    strokeTube (g, lead, 30.0f, hose.brighter (0.08f));

    const auto brass = [&g] (Rectangle<float> r, bool ribsAcross)
    {
        // With the ribs across, the gradient runs straight down; otherwise it runs from corner to
        // corner. The flag also chooses the direction of the four dark lines, which divide the
        // coupling into fifths: vertical when it is set, horizontal when not.
        g.setGradientFill (juce::ColourGradient (Colour (0xffe9c77a), r.getX(), r.getY(), Colour (0xff7a5a22),
                                                 ribsAcross ? r.getX() : r.getRight(), r.getBottom(), false));
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (Colours::black.withAlpha (0.85f));
        g.drawRoundedRectangle (r, 6.0f, 2.0f);
        g.setColour (Colours::black.withAlpha (0.35f));
        for (int i = 1; i < 5; ++i)
        {
            if (ribsAcross)
            {
                const float x = r.getX() + r.getWidth() * (float) i / 5.0f;
                g.drawLine (x, r.getY() + 4.0f, x, r.getBottom() - 4.0f, 1.5f);
            }
            else
            {
                const float y = r.getY() + r.getHeight() * (float) i / 5.0f;
                g.drawLine (r.getX() + 4.0f, y, r.getRight() - 4.0f, y, 1.5f);
            }
        }
    };

    // The couplings are placed by hand to cover the hose's ends. This one spans x 30 to 74 and is
    // centred on y 378, so it overlaps the lead's end at (70, 378).
    brass ({ cx - 226.0f, cy + 106.0f, 44.0f, 48.0f }, true);
    // The middle of this coupling's lower edge is (468, 274), the coil's first point, so that it
    // stands on the outer end of the hose. It has to be moved if the coil's outer radius or its
    // downward shift changes.
    brass ({ cx + 212.0f - 20.0f, cy + 26.0f - 40.0f, 40.0f, 40.0f }, false);
    return image;
}

/** The corrugated tube: a ribbed pipe in a wide bend. */
Image makeCorrugatedModel()
{
    auto image = makeImage (512, 512);
    Graphics g (image);
    drawStageShadow (g, { 20.0f, 345.0f, 472.0f, 60.0f });

    Path centre;
    centre.startNewSubPath (60.0f, 330.0f);
    // Both control points lie straight above the ends, so the tube leaves its two mouths
    // vertically. The curve is symmetrical about x = 256 and its centre line peaks at a quarter of
    // 330 plus three quarters of 90, which is y 150.
    centre.cubicTo (60.0f, 90.0f, 452.0f, 90.0f, 452.0f, 330.0f);

    const float radius = 44.0f;
    shadowUnderStroke (g, centre, 2.0f * radius, 20, 14);
    strokeTube (g, centre, 2.0f * radius, Colour (0xff8e969b));

    // Ribs: a ring across the tube every few pixels, alternating crest and trough.
    const float length = centre.getLength();
    constexpr float pitch = 11.0f;
    // Ribs are measured along the curve rather than across the picture, so they stay 11 pixels
    // apart in the bend as well. Stopping 2 pixels before the end leaves room for the second point
    // taken below.
    for (float d = 4.0f; d < length - 2.0f; d += pitch)
    {
        const auto p = centre.getPointAlongPath (d);
        // A point one pixel further on gives the tube's direction at p. The limit keeps the
        // distance from running past the end of the path.
        const auto q = centre.getPointAlongPath (juce::jmin (length, d + 1.0f));
        // The direction turned by a quarter turn points across the tube. Dividing by its length
        // below makes it a unit vector, so the ribs have the same length wherever they stand.
        const float nx = -(q.y - p.y), ny = q.x - p.x;
        const float n = std::hypot (nx, ny);
        // Two equal points have no direction, and the division below would then give values that
        // are not numbers; such a rib is left out.
        if (n <= 0.0f) continue;
        // The rib's ends lie 0.96 of the radius from the centre line, 42.24 of 44 pixels, so that
        // the tube's dark outline stays unbroken.
        const auto a = juce::Point<float> (p.x + nx / n * radius * 0.96f, p.y + ny / n * radius * 0.96f);
        const auto b = juce::Point<float> (p.x - nx / n * radius * 0.96f, p.y - ny / n * radius * 0.96f);
        g.setColour (Colours::black.withAlpha (0.42f));
        g.drawLine (a.x, a.y, b.x, b.y, 3.2f);
        g.setColour (Colours::white.withAlpha (0.22f));
        g.drawLine (a.x + 3.0f, a.y, b.x + 3.0f, b.y, 1.6f);
    }

    // Open ends, seen as dark mouths with a rim.
    for (const auto& end : { juce::Point<float> (60.0f, 330.0f), juce::Point<float> (452.0f, 330.0f) })
    {
        // The mouths are flat ellipses as wide as the tube and 24 pixels high, centred on the ends
        // of the curve. The light rim is the same ellipse grown by 3 pixels and has to be filled
        // first.
        const Rectangle<float> mouth (end.x - radius, end.y - 12.0f, 2.0f * radius, 24.0f);
        g.setColour (Colour (0xffc5cbcf));
        g.fillEllipse (mouth.expanded (3.0f));
        g.setColour (Colour (0xff0d0e0f));
        g.fillEllipse (mouth);
    }

    return image;
}

//==============================================================================
// Padlock badge and top-bar pictures

Path padlockPath (bool open, float scale)
{
    // The same shapes as the SVG padlocks, in their 448 x 512 units.
    Path body;
    body.addRoundedRectangle (16.0f, 224.0f, 416.0f, 272.0f, 48.0f);
    Path shackle;
    // The body's top edge is at 224. A closed shackle reaches it with both legs; an open one ends
    // its left leg at 176, leaving a gap of 48 units, while the right leg still reaches the body.
    const float leftEnd = open ? 176.0f : 224.0f;
    shackle.startNewSubPath (96.0f, leftEnd);
    shackle.lineTo (96.0f, 160.0f);
    // The arc carries on from the current point, because it is not asked to start a new part of
    // the path. It takes the outer edge over the top from (96, 160) to (352, 160).
    shackle.addCentredArc (224.0f, 160.0f, 128.0f, 128.0f, 0.0f, -0.5f * pi, 0.5f * pi);
    shackle.lineTo (352.0f, 224.0f);
    shackle.lineTo (288.0f, 224.0f);
    shackle.lineTo (288.0f, 160.0f);
    // The inner arc runs back from right to left, so the outline encloses just the band between
    // the radii 64 and 128. With the angles swapped, the path would first jump across to the other
    // leg.
    shackle.addCentredArc (224.0f, 160.0f, 64.0f, 64.0f, 0.0f, 0.5f * pi, -0.5f * pi);
    shackle.lineTo (160.0f, leftEnd);
    shackle.closeSubPath();
    body.addPath (shackle);
    body.applyTransform (juce::AffineTransform::scale (scale));
    return body;
}

Image makePadlockBadge()
{
    auto image = makeImage (64, 64);
    Graphics g (image);
    auto lock = padlockPath (false, 1.0f);
    // The lock is fitted into an area of 48 by 56 with its proportions kept, whatever scale it was
    // built at. It is 416 by 464 units, so the width decides: the factor is about 0.115 and the
    // height comes to about 53.5.
    lock.applyTransform (lock.getTransformToScaleToFit (8.0f, 4.0f, 48.0f, 56.0f, true));
    g.setColour (Colours::black.withAlpha (0.9f));
    // The stroke is centred on the outline and the fill afterwards covers its inner half, which
    // leaves a dark edge of 2.5 pixels around the lock. It still fits within the 64 pixels, since
    // the lock itself starts at x = 8.
    g.strokePath (lock, juce::PathStrokeType (5.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xfff3c79f), 0, 4.0f, onColour, 0, 60.0f, false));
    g.fillPath (lock);
    // The keyhole is painted on top in a dark brown, not cut out, so the badge stays solid over
    // whatever lies behind it. A round hole and a stem below it overlap to form one shape.
    const float kx = 32.0f, ky = 40.0f;
    g.setColour (Colour (0xff3a2410));
    g.fillEllipse (kx - 5.0f, ky - 6.0f, 10.0f, 10.0f);
    g.fillRect (kx - 2.5f, ky, 5.0f, 10.0f);
    return image;
}

// Buttons reach these through the table in makeTopBarPicture(), so the order here carries no
// meaning; the order of that table does.
enum class Glyph { up, down, save, remove, dice, bell, gear, power };

void drawGlyph (Graphics& g, Glyph glyph, Rectangle<float> r, Colour c)
{
    // Positions and line widths below are fractions of the shorter side, measured from the centre.
    // A glyph is therefore not stretched in an oblong area and looks alike at any size.
    const float cx = r.getCentreX(), cy = r.getCentreY(), s = juce::jmin (r.getWidth(), r.getHeight());
    const auto strokeWith = [&g] (const Path& p, float w)
    { g.strokePath (p, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)); };
    // Set once for the whole glyph: the fills and the strokes of all the cases draw with this
    // colour, replacing whatever fill the caller had chosen.
    g.setColour (c);

    switch (glyph)
    {
        case Glyph::up:
        case Glyph::down:
        {
            // The sign mirrors the triangle about the centre. For up, the base lies 0.24 of the
            // size below the centre and the tip 0.3 above it; for down it is the other way round.
            const float d = glyph == Glyph::up ? -1.0f : 1.0f;
            Path t;
            t.addTriangle (cx - s * 0.42f, cy - d * s * 0.24f, cx + s * 0.42f, cy - d * s * 0.24f, cx, cy + d * s * 0.3f);
            g.fillPath (t);
            break;
        }
        case Glyph::save:
        {
            Path arrow;
            arrow.startNewSubPath (cx, cy - s * 0.38f);
            arrow.lineTo (cx, cy + s * 0.08f);
            strokeWith (arrow, s * 0.1f);
            Path head;
            head.addTriangle (cx - s * 0.2f, cy - s * 0.04f, cx + s * 0.2f, cy - s * 0.04f, cx, cy + s * 0.2f);
            g.fillPath (head);
            Path tray;
            tray.startNewSubPath (cx - s * 0.36f, cy + s * 0.06f);
            tray.lineTo (cx - s * 0.36f, cy + s * 0.36f);
            tray.lineTo (cx + s * 0.36f, cy + s * 0.36f);
            tray.lineTo (cx + s * 0.36f, cy + s * 0.06f);
            strokeWith (tray, s * 0.09f);
            break;
        }
        case Glyph::remove:
        {
            Path can;
            can.startNewSubPath (cx - s * 0.26f, cy - s * 0.2f);
            can.lineTo (cx - s * 0.2f, cy + s * 0.38f);
            can.lineTo (cx + s * 0.2f, cy + s * 0.38f);
            can.lineTo (cx + s * 0.26f, cy - s * 0.2f);
            strokeWith (can, s * 0.085f);
            Path lid;
            lid.startNewSubPath (cx - s * 0.36f, cy - s * 0.29f);
            lid.lineTo (cx + s * 0.36f, cy - s * 0.29f);
            // The handle is a second, separate part of the same path, so both are stroked together
            // but no line joins the lid's right end to it.
            lid.startNewSubPath (cx - s * 0.1f, cy - s * 0.3f);
            lid.lineTo (cx - s * 0.08f, cy - s * 0.4f);
            lid.lineTo (cx + s * 0.08f, cy - s * 0.4f);
            lid.lineTo (cx + s * 0.1f, cy - s * 0.3f);
            strokeWith (lid, s * 0.08f);
            for (float x : { -0.09f, 0.09f })
            {
                Path rib;
                rib.startNewSubPath (cx + s * x, cy - s * 0.08f);
                rib.lineTo (cx + s * x * 0.9f, cy + s * 0.26f);
                strokeWith (rib, s * 0.06f);
            }
            break;
        }
        case Glyph::dice:
        {
            const Rectangle<float> die (cx - s * 0.38f, cy - s * 0.38f, s * 0.76f, s * 0.76f);
            Path p;
            p.addRoundedRectangle (die, s * 0.14f);
            strokeWith (p, s * 0.08f);
            const float d = s * 0.13f;
            // The pips are given as fractions of the size from the centre, in the pattern of a
            // five, and each circle is moved back by half its diameter to sit centred on its
            // place.
            for (const auto& pip : { juce::Point<float> (-0.19f, -0.19f), juce::Point<float> (0.19f, -0.19f), juce::Point<float> (0.0f, 0.0f),
                                     juce::Point<float> (-0.19f, 0.19f), juce::Point<float> (0.19f, 0.19f) })
                g.fillEllipse (cx + pip.x * s - d * 0.5f, cy + pip.y * s - d * 0.5f, d, d);
            break;
        }
        case Glyph::bell:
        {
            Path bell;
            bell.startNewSubPath (cx - s * 0.36f, cy + s * 0.22f);
            bell.quadraticTo (cx - s * 0.24f, cy + s * 0.1f, cx - s * 0.24f, cy - s * 0.06f);
            bell.cubicTo (cx - s * 0.24f, cy - s * 0.42f, cx + s * 0.24f, cy - s * 0.42f, cx + s * 0.24f, cy - s * 0.06f);
            bell.quadraticTo (cx + s * 0.24f, cy + s * 0.1f, cx + s * 0.36f, cy + s * 0.22f);
            bell.closeSubPath();
            g.fillPath (bell);
            g.fillEllipse (cx - s * 0.09f, cy + s * 0.25f, s * 0.18f, s * 0.16f);
            g.fillEllipse (cx - s * 0.05f, cy - s * 0.42f, s * 0.1f, s * 0.1f);
            break;
        }
        case Glyph::gear:
        {
            Path gear;
            constexpr int teeth = 8;
            const float outer = s * 0.42f, inner = s * 0.31f;
            // A tooth takes four of the 32 points: two on the outer radius, then two on the inner
            // one for the gap. Taking half a step off the angle puts the first two points at -5.6
            // and +5.6 degrees, so one tooth stands exactly at twelve o'clock.
            for (int i = 0; i < teeth * 4; ++i)
            {
                const float a = 2.0f * pi * (float) i / (float) (teeth * 4);
                const float radius = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
                const auto p = polar (cx, cy, radius, a - pi / (float) (teeth * 4));
                if (i == 0) gear.startNewSubPath (p); else gear.lineTo (p);
            }
            gear.closeSubPath();
            gear.addEllipse (cx - s * 0.13f, cy - s * 0.13f, s * 0.26f, s * 0.26f);
            // With the even-odd rule the ellipse inside the outline becomes a hole whichever way
            // round it was added. Under the non-zero rule, that would depend on the two
            // directions.
            gear.setUsingNonZeroWinding (false);
            g.fillPath (gear);
            break;
        }
        case Glyph::power:
        {
            Path ring;
            // The arc runs from 36 to 324 degrees, and the opening of 72 degrees at the top makes
            // room for the upright bar.
            ring.addCentredArc (cx, cy + s * 0.02f, s * 0.32f, s * 0.32f, 0.0f, 0.2f * pi, 1.8f * pi, true);
            strokeWith (ring, s * 0.1f);
            Path bar;
            bar.startNewSubPath (cx, cy - s * 0.42f);
            bar.lineTo (cx, cy - s * 0.02f);
            strokeWith (bar, s * 0.1f);
            break;
        }
    }
}

Image makeTopBarPicture (int button, bool pressed)
{
    // The button's number indexes both the layout table and the glyph table below, so the two must
    // list the buttons in the same order. Valid numbers are 0 to 7.
    const auto shown = layout::topBarButtons[(size_t) button].bounds;
    auto image = makeImage (shown.w * layout::artworkScale, shown.h * layout::artworkScale);
    Graphics g (image);
    const auto area = image.getBounds().toFloat();
    static constexpr std::array<Glyph, 8> glyphs { Glyph::up, Glyph::down, Glyph::save, Glyph::remove,
                                                   Glyph::dice, Glyph::bell, Glyph::gear, Glyph::power };
    const auto glyph = glyphs[(size_t) button];

    // Toggles (notifications, bypass) show their on state lit; push buttons brighten.
    const bool lights = glyph == Glyph::bell || glyph == Glyph::power;
    const bool smallArrow = glyph == Glyph::up || glyph == Glyph::down;

    if (pressed)
    {
        // A pressed button of any kind gets a faint light plate behind its glyph. It is inset by a
        // pixel so that its edge stays inside the picture.
        g.setColour (Colours::white.withAlpha (0.07f));
        g.fillRoundedRectangle (area.reduced (1.0f), smallArrow ? 4.0f : 6.0f);
    }

    // There are three outcomes: a released button uses the unlit colour, a pressed push button
    // turns white, and a pressed bell or power button takes the lit colour.
    const Colour colour = pressed ? (lights ? onColour : Colours::white) : offColour;
    // The arrows keep 40 percent of the width and 56 percent of the height; other glyphs get a
    // centred square of 78 percent of the shorter side. In a picture of 40 by 20 that means 16 by
    // 11.2 for an arrow and a square of 15.6 for the rest.
    const auto glyphArea = smallArrow ? area.reduced (area.getWidth() * 0.3f, area.getHeight() * 0.22f)
                                      : area.withSizeKeepingCentre (juce::jmin (area.getWidth(), area.getHeight()) * 0.78f,
                                                                    juce::jmin (area.getWidth(), area.getHeight()) * 0.78f);

    if (pressed && lights)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.35f);
        drawGlyph (g, glyph, glyphArea.translated (0.0f, 0.5f).expanded (1.5f), onColour);
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.8f);
        drawGlyph (g, glyph, glyphArea.translated (0.0f, 1.5f), Colours::black);
    }

    // Drawn last, so that the copies made before it, an enlarged one for lit toggles and a black
    // one 1.5 pixels lower, show only around its edges.
    drawGlyph (g, glyph, glyphArea, colour);
    return image;
}

//==============================================================================
// SVG icons: every shape filled black, so the editor can recolour them.

juce::String svgDocument (int width, int height, const juce::String& body)
{
    // The view box and the nominal size are the same numbers, so one unit in the path data is one
    // unit of the picture, and each icon can use the grid that suits its shape.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + juce::String (width) + " " + juce::String (height)
         + "\" width=\"" + juce::String (width) + "\" height=\"" + juce::String (height) + "\">\n" + body + "</svg>\n";
}

juce::String svgPath (const juce::String& data, bool evenOdd = false)
{
    // The even-odd rule turns a shape inside another into a hole regardless of its direction. The
    // icons ask for it where a ring, a keyhole or a window has to be see-through; plain shapes do
    // without.
    return "  <path fill=\"#000000\"" + juce::String (evenOdd ? " fill-rule=\"evenodd\"" : "") + " d=\"" + data + "\"/>\n";
}

std::array<juce::String, 14> makeIcons()
{
    // The position in this array decides the file name, because main() writes entry i under the
    // name ArtworkFiles::icons[i]. A new icon in the middle would shift all the later ones to
    // wrong names.
    std::array<juce::String, 14> icons;

    // Resize corner: a thick bracket with rounded ends along the right and bottom edges.
    icons[0] = svgDocument (512, 512, svgPath ("M390 56A60 60 0 0 1 450 116V392A60 60 0 0 1 390 452H120A60 60 0 0 1 120 332H330V116A60 60 0 0 1 390 56Z"));

    // Padlocks: a body with a keyhole and a shackle, closed or lifted open.
    const juce::String lockBody = "M64 224H384A48 48 0 0 1 432 272V448A48 48 0 0 1 384 496H64A48 48 0 0 1 16 448V272A48 48 0 0 1 64 224Z"
                                  "M224 304A36 36 0 0 0 204 370V420H244V370A36 36 0 0 0 224 304Z";
    // The body is filled with the even-odd rule so that its second outline becomes the keyhole.
    // The shackle is a path of its own, and both its legs end at y 224, where the body begins.
    icons[1] = svgDocument (448, 512, svgPath (lockBody, true)
                                          + svgPath ("M96 224V160A128 128 0 0 1 352 160V224H288V160A64 64 0 0 0 160 160V224Z"));
    // The same body with the shackle raised by 32 units: its arcs now end at y 128 instead of 160.
    // The left leg stops at 176, clear of the body, while the right one is still long enough to
    // reach it at 224.
    icons[2] = svgDocument (448, 512, svgPath (lockBody, true)
                                          + svgPath ("M96 176V128A128 128 0 0 1 352 128V224H288V128A64 64 0 0 0 160 128V176Z"));

    // Chevrons.
    icons[3] = svgDocument (320, 512, svgPath ("M236 40L292 96L132 256L292 416L236 472L20 256Z"));
    // The mirror image of the chevron before it in a grid 320 wide: the tip at x 20 becomes 300,
    // and 236 becomes 84.
    icons[4] = svgDocument (320, 512, svgPath ("M84 40L300 256L84 472L28 416L188 256L28 96Z"));

    // The maker's mark: a K of three strokes standing on a bar, inside a ring.
    icons[5] = svgDocument (512, 512,
                            svgPath ("M256 16A240 240 0 1 1 256 496A240 240 0 1 1 256 16Z"
                                     "M256 60A196 196 0 1 0 256 452A196 196 0 1 0 256 60Z", true)
                          + svgPath ("M148 128H208V384H148Z")
                          + svgPath ("M216 246L326 128H404L270 270Z")
                          + svgPath ("M262 262L304 222L404 384H330Z")
                          + svgPath ("M148 410H364A12 12 0 0 1 364 434H148Z"));

    // Notifications: download into a tray, a round face, a newspaper.
    icons[6] = svgDocument (512, 512,
                            svgPath ("M224 32H288V224H368L256 344L144 224H224Z")
                          + svgPath ("M32 304H128V400H384V304H480V448A32 32 0 0 1 448 480H64A32 32 0 0 1 32 448Z"));
    // The face is a ring 44 units thick, the space between the radii 232 and 188. Eyes and mouth
    // are separate solid paths inside the opening.
    icons[7] = svgDocument (496, 512,
                            svgPath ("M248 24A232 232 0 1 1 248 488A232 232 0 1 1 248 24Z"
                                     "M248 68A188 188 0 1 0 248 444A188 188 0 1 0 248 68Z", true)
                          + svgPath ("M176 168A32 32 0 1 1 176 232A32 32 0 1 1 176 168Z")
                          + svgPath ("M320 168A32 32 0 1 1 320 232A32 32 0 1 1 320 168Z")
                          + svgPath ("M144 296H184A64 64 0 0 0 312 296H352A104 104 0 0 1 144 296Z"));
    icons[8] = svgDocument (576, 512,
                            svgPath ("M112 64H528A32 32 0 0 1 560 96V416A32 32 0 0 1 528 448H64A48 48 0 0 1 16 400V160H80V400A16 16 0 0 0 112 400Z"
                                     "M160 128V192H496V128Z"
                                     "M160 240V264H288V240Z"
                                     "M160 304V328H288V304Z"
                                     "M160 368V392H288V368Z"
                                     "M336 240V392H496V240Z", true));

    // Service glyphs: a speech bubble, a camera, a cloud, a thumbs-up, a play button.
    icons[9] = svgDocument (640, 512,
                            svgPath ("M96 48H544A64 64 0 0 1 608 112V336A64 64 0 0 1 544 400H256L144 480V400H96A64 64 0 0 1 32 336V112A64 64 0 0 1 96 48Z"
                                     "M200 180A44 44 0 1 0 200 268A44 44 0 1 0 200 180Z"
                                     "M320 180A44 44 0 1 0 320 268A44 44 0 1 0 320 180Z"
                                     "M440 180A44 44 0 1 0 440 268A44 44 0 1 0 440 180Z", true));
    // The body has a round hole of radius 108 around (224, 296) and a small one for the light at
    // its upper right. A solid disc of radius 60 on the same centre then leaves a clear ring
    // around the lens.
    icons[10] = svgDocument (448, 512,
                             svgPath ("M64 144H128L160 96H288L320 144H384A48 48 0 0 1 432 192V400A48 48 0 0 1 384 448H64A48 48 0 0 1 16 400V192A48 48 0 0 1 64 144Z"
                                      "M224 188A108 108 0 1 0 224 404A108 108 0 1 0 224 188Z"
                                      "M360 180A16 16 0 1 0 360 212A16 16 0 1 0 360 180Z", true)
                           + svgPath ("M224 236A60 60 0 1 1 224 356A60 60 0 1 1 224 236Z"));
    icons[11] = svgDocument (512, 512,
                             svgPath ("M136 400A104 104 0 0 1 118 194A136 136 0 0 1 376 176A112 112 0 0 1 392 400Z"));
    icons[12] = svgDocument (512, 512,
                             svgPath ("M32 224H112A16 16 0 0 1 128 240V464A16 16 0 0 1 112 480H32A16 16 0 0 1 16 464V240A16 16 0 0 1 32 224Z")
                           + svgPath ("M160 240L248 72C264 40 336 48 328 112L316 192H448A48 48 0 0 1 494 252L456 432A56 56 0 0 1 400 480H160Z"));
    icons[13] = svgDocument (576, 512,
                             svgPath ("M112 64H464A96 96 0 0 1 560 160V352A96 96 0 0 1 464 448H112A96 96 0 0 1 16 352V160A96 96 0 0 1 112 64Z"
                                      "M232 160V352L392 256Z", true));
    return icons;
}

//==============================================================================
// Writing

bool writePng (const juce::File& file, const Image& image)
{
    file.getParentDirectory().createDirectory();
    // JUCE's file stream opens an existing file at its end and would add the new picture after the
    // old one. Deleting it first makes each run write a complete file from the start.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    // Failure to open and failure to encode or write both come back as false, and main() collects
    // them.
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

bool writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // The arguments ask for UTF-8 without a byte order mark and for plain line feeds, so the icon
    // files come out the same on any platform.
    return file.replaceWithText (text, false, false, "\n");
}

/** The faceplate roughly as a user first sees it, with the controls, panels and captions
    that the editor lays over the artwork at their places: for looking at, not embedded. */
Image makeContactSheet (const Fonts& fonts, const std::array<Image, 16>& pictures, bool controlsView, float scale)
{
    // The sheet has the window's size times the scale, rounded to whole pixels. main() asks for
    // half, single and double size.
    const int w = juce::roundToInt ((float) layout::windowWidth * scale), h = juce::roundToInt ((float) layout::windowHeight * scale);
    auto sheet = makeImage (w, h, false);
    Graphics g (sheet);
    g.setImageResamplingQuality (Graphics::highResamplingQuality);
    const auto& background = pictures[0];
    g.drawImage (background, 0, 0, w, h, 0, 0, background.getWidth(), background.getHeight());
    // The background was stretched over the whole sheet in pixels; after this line the layout's
    // bounds apply directly at any scale.
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto drawFrame = [&g] (const Image& strip, int frames, int frame, Rectangle<float> dest)
    {
        // The frame's height follows from the strip's height and the number of frames, so the
        // count passed in must be the one the strip was made with. With a wrong count, the piece
        // taken would straddle two frames.
        const int fh = strip.getHeight() / frames;
        g.drawImage (strip, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), 0, frame * fh, strip.getWidth(), fh);
    };

    const auto roundedPanel = [&g] (Rectangle<float> r)
    {
        const float strip = (float) layout::panelStripHeight, corner = (float) layout::panelCornerSize;
        g.setColour (Colour (layout::panelFillColour));
        g.fillRoundedRectangle (r.reduced (1.0f).withTrimmedBottom (1.0f), corner);
        g.setColour (Colour (layout::panelFillColour).brighter (0.02f));
        g.fillRect (r.getX() + 1.0f, r.getBottom() - strip - 3.0f, r.getWidth() - 2.0f, strip);
        // The light edge follows the full outline, and the dark one drawn last is a unit shorter
        // at the bottom. The light edge therefore remains visible just below the panel, like the
        // lit lower rim of a recess.
        g.setColour (Colour (layout::panelEdgeColour).withAlpha (layout::panelEdgeAlpha));
        g.drawRoundedRectangle (r.reduced (1.0f), corner, 1.0f);
        g.setColour (Colour (layout::panelOutlineColour));
        g.drawLine (r.getX() + 1.0f, r.getBottom() - strip - 3.0f, r.getRight() - 1.0f, r.getBottom() - strip - 3.0f);
        g.drawRoundedRectangle (r.reduced (1.0f).withTrimmedBottom (1.0f), corner, 1.0f);
    };

    const auto topBox = [&g] (layout::Bounds b)
    {
        const auto r = toFloat (b);
        g.setColour (Colour (layout::topBoxFillColour));
        g.fillRoundedRectangle (r.reduced (1.0f).withTrimmedBottom (1.0f), 3.0f);
        g.setColour (Colour (layout::topBoxEdgeColour).withAlpha (layout::topBoxEdgeAlpha));
        g.drawRoundedRectangle (r.reduced (1.0f), 3.0f, 1.0f);
        g.setColour (Colour (layout::topBoxOutlineColour));
        g.drawRoundedRectangle (r.reduced (1.0f).withTrimmedBottom (1.0f), 3.0f, 1.0f);
    };

    // Top bar.
    g.setColour (textBright);
    g.setFont (fonts.get (22.0f, true));
    g.drawText ("QUENDAL", toFloat (layout::productName), juce::Justification::centredLeft, false);
    g.setColour (textBright);
    g.fillEllipse (toFloat (layout::logo).reduced (5.0f));
    topBox (layout::leftTopBox);
    topBox (layout::rightTopBox);
    g.setFont (fonts.get (13.0f, false));
    g.setColour (offColour);
    g.drawText ("Init", toFloat (layout::presetBrowser), juce::Justification::centred, false);

    // The eight pictures are made afresh here, not taken from the array. All are released but the
    // last, the power button, which is shown lit.
    for (int b = 0; b < 8; ++b)
        g.drawImage (makeTopBarPicture (b, b == 7), toFloat (layout::topBarButtons[(size_t) b].bounds));

    // Meter first, then the controls in the builder's order.
    drawFrame (pictures[10], 60, 44, toFloat (layout::knobs[layout::meterKnob].bounds));

    int n = 0;
    // The rows are painted in the table's order and later ones cover earlier ones, so panels and
    // pictures have to come before the controls that stand on them.
    for (const auto& row : layout::buildOrder)
    {
        switch (row.kind)
        {
            case layout::Kind::knob:
            {
                const auto& knob = layout::knobs[(size_t) row.index];
                // A skipped knob leaves before the counter below is advanced, so in this view the
                // visible knobs share out the frames among themselves.
                if (knob.shown == layout::Shown::lowerPanel && ! controlsView)
                    break;
                const auto size = layout::stripSize (knob.strip);
                // The numbers are positions in the array that main() fills: 1 for large, 2 for
                // medium and 3 for small. They have to change together with it.
                const int slot = knob.strip == layout::Strip::large ? 1 : knob.strip == layout::Strip::medium ? 2 : 3;
                // Stepping by 37 from 11 spreads the knobs over the whole range, so that
                // neighbours show different positions. In a strip of 60 frames the first four
                // would show frames 11, 48, 25 and 2.
                drawFrame (pictures[(size_t) slot], size.frames, (n++ * 37 + 11) % size.frames, toFloat (knob.bounds));
                break;
            }
            case layout::Kind::switchButton:
            {
                const auto& sw = layout::switches[(size_t) row.index];
                if (sw.shown == layout::Shown::lowerPanel && ! controlsView)
                    break;
                // Each kind has two neighbouring pictures in the array, on first and off second,
                // starting at 4, 6 and 8. The next line picks the off picture for rows whose index
                // leaves a remainder of 1 when divided by 3, so both states appear on the sheet.
                const int base = sw.kind == layout::SwitchKind::large ? 4 : sw.kind == layout::SwitchKind::sync ? 6 : 8;
                g.drawImage (pictures[(size_t) (base + (row.index % 3 == 1 ? 1 : 0))], toFloat (sw.bounds));
                break;
            }
            case layout::Kind::panel:
                roundedPanel (toFloat (layout::panels[(size_t) row.index].bounds));
                break;
            case layout::Kind::box:
            {
                const auto& box = layout::boxes[(size_t) row.index];
                if (box.itemPictures)
                {
                    // Boxes with item pictures show the spring model, centred in their bounds with
                    // its proportions kept.
                    g.drawImage (pictures[13], toFloat (box.bounds), juce::RectanglePlacement::centred);
                }
                else
                {
                    g.setFont (fonts.get (13.0f, true));
                    g.setColour (offColour);
                    g.drawText (box.parameter == QuendalParameters::model ? "QUENDAL" : "PING PONG", toFloat (box.bounds),
                                juce::Justification::centred, false);
                }
                break;
            }
            case layout::Kind::diagram:
            {
                // A simplified diagram: two crossing lines first, then six boxes over them, so
                // that the boxes hide the ends and the crossing. The boxes are given from the
                // diagram's own corner and moved into place.
                const auto d = toFloat (layout::routingDiagram);
                g.setColour (Colour (0xffb3b7bb));
                g.drawLine (d.getX() + 30.0f, d.getY() + 20.0f, d.getRight() - 30.0f, d.getBottom() - 20.0f);
                g.drawLine (d.getX() + 30.0f, d.getBottom() - 20.0f, d.getRight() - 30.0f, d.getY() + 20.0f);
                for (const auto& r : { Rectangle<float> (5, 5, 27, 27), Rectangle<float> (5, 47, 27, 27), Rectangle<float> (134, 5, 27, 27),
                                       Rectangle<float> (134, 47, 27, 27), Rectangle<float> (65, 17, 35, 22), Rectangle<float> (65, 40, 35, 22) })
                {
                    const auto box = r.translated (d.getX(), d.getY()).reduced (1.0f);
                    g.setColour (Colour (0xff363939));
                    g.fillRoundedRectangle (box, 4.0f);
                    g.setColour (Colours::black);
                    g.drawRoundedRectangle (box, 4.0f, 1.0f);
                }
                break;
            }
            case layout::Kind::picture:
                // Picture row 0 is the assembly view and row 1 the controls view, stored at 11 and
                // 12 in the array. Just the one for the requested view is drawn, since both occupy
                // the same place.
                if (row.index == (controlsView ? 1 : 0))
                    g.drawImage (pictures[controlsView ? 12 : 11], toFloat (layout::lowerPanelPicture));
                break;
        }
    }

    if (! controlsView)
    {
        // A rough sketch of the line drawing over its board: four ellipses, two pairs of lines and
        // a frame, given from the drawing's corner. It comes after the rows because the panel
        // picture would otherwise cover it.
        const auto d = toFloat (layout::assemblyDrawing);
        g.setColour (offColour);
        for (const auto& r : { Rectangle<float> (10, 22, 9, 15), Rectangle<float> (60, 22, 9, 15), Rectangle<float> (153, 22, 9, 15), Rectangle<float> (203, 22, 9, 15) })
            g.drawEllipse (r.translated (d.getX(), d.getY()), 1.0f);
        for (const float y : { 25.0f, 34.0f })
        {
            g.drawLine (d.getX() + 3.0f, d.getY() + y, d.getX() + 80.0f, d.getY() + y);
            g.drawLine (d.getX() + 143.0f, d.getY() + y, d.getX() + 220.0f, d.getY() + y);
        }
        g.drawRect (Rectangle<float> (80, 2, 63, 55).translated (d.getX(), d.getY()), 1.0f);
    }

    for (const auto& caption : layout::captions)
    {
        const auto style = layout::captionStyle (caption.list);
        // Captions of the two lower-panel views share the same space, so those of the other view
        // are left out. Captions from the remaining lists appear in both.
        if ((caption.list == layout::CaptionList::lower && ! controlsView) || (caption.list == layout::CaptionList::assembly && controlsView))
            continue;
        g.setFont (fonts.get (style.fontHeight, style.bold).withHorizontalScale (style.horizontalScale));
        g.setColour (caption.list == layout::CaptionList::on ? onColour : offColour);
        const bool left = juce::String (caption.text).startsWith ("MODEL");
        // The text may break into as many as three lines, and the last argument of 1 forbids
        // squeezing the letters together to make it fit. Captions that start with "MODEL" are set
        // to the left, the rest are centred.
        g.drawFittedText (caption.text, toFloat (caption.bounds).toNearestInt(), left ? juce::Justification::centredLeft : juce::Justification::centred, 3, 1.0f);
    }

    if (! controlsView)
    {
        // This caption stands alone in the layout, outside the list walked above, so it needs its
        // own step; it belongs to the assembly view.
        const auto& c = layout::assemblyCaption;
        const auto style = layout::captionStyle (c.list);
        g.setFont (fonts.get (style.fontHeight, style.bold).withHorizontalScale (style.horizontalScale));
        g.setColour (offColour);
        g.drawFittedText (c.text, toFloat (c.bounds).toNearestInt(), juce::Justification::centred, 3, 1.0f);
    }

    return sheet;
}

/** Switches, top-bar pictures and the badge, each pair side by side at twice its shown size. */
Image makePartsSheet (const std::array<Image, 16>& pictures)
{
    auto sheet = makeImage (1200, 520, false);
    Graphics g (sheet);
    g.fillAll (Colour (layout::topBoxFillColour));
    float x = 20.0f;

    // Entries 4 to 9 are the switches, on and off in turn. The upper copy doubles the artwork's
    // pixels and the lower one halves them; the step to the next is taken from the wider copy, so
    // that neither row overlaps.
    for (int i = 4; i < 10; ++i)
    {
        const auto& p = pictures[(size_t) i];
        g.drawImage (p, Rectangle<float> (x, 20.0f, (float) p.getWidth() * 2.0f, (float) p.getHeight() * 2.0f));
        g.drawImage (p, Rectangle<float> (x, 230.0f, (float) p.getWidth() * 0.5f, (float) p.getHeight() * 0.5f));
        x += (float) p.getWidth() * 2.0f + 20.0f;
    }

    x = 20.0f;
    // Each button is shown released and then pressed, enlarged by half in the upper row and at
    // half size in the lower.
    for (int b = 0; b < 8; ++b)
        for (const bool pressed : { false, true })
        {
            const auto p = makeTopBarPicture (b, pressed);
            g.drawImage (p, Rectangle<float> (x, 300.0f, (float) p.getWidth() * 1.5f, (float) p.getHeight() * 1.5f));
            g.drawImage (p, Rectangle<float> (x, 400.0f, (float) p.getWidth() * 0.5f, (float) p.getHeight() * 0.5f));
            x += (float) p.getWidth() * 1.5f + 8.0f;
        }

    const auto badge = makePadlockBadge();
    g.drawImage (badge, Rectangle<float> (1050.0f, 20.0f, 128.0f, 128.0f));
    // The badge once more at 13 units, to judge whether the keyhole and outline still read when it
    // is very small.
    g.drawImage (badge, Rectangle<float> (1050.0f, 160.0f, 13.0f, 13.0f));
    return sheet;
}

Image makeModelsSheet (const std::array<Image, 16>& pictures)
{
    // Three pictures of 512 pixels with 20 between them and around them: 20 + 3 times 532 is 1616
    // across, and 512 + 40 is 552 down. The step of 532 in the loop has to match.
    auto sheet = makeImage (3 * 532 + 20, 552, false);
    Graphics g (sheet);
    g.fillAll (Colour (layout::panelFillColour));

    for (int i = 0; i < 3; ++i)
        g.drawImageAt (pictures[(size_t) (13 + i)], 20 + 532 * i, 20);

    return sheet;
}
} // namespace

int main (int argc, char** argv)
{
    // A missing folder ends the program with status 2, so a caller can tell wrong usage from a
    // failed run, which gives 1.
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <resources folder> [--sheet <file.png>]\n", argv[0]);
        return 2;
    }

    // A relative path is taken from the current directory, while an absolute one is used as it is,
    // because getChildFile() accepts both.
    const juce::File resources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto root = resources.getChildFile (ArtworkFiles::folder);
    juce::File sheetFile;

    // The option is recognised only as the second argument and with a file name after it. In all
    // other cases the file stays empty, and that later means that no sheets are wanted.
    if (argc >= 4 && juce::String (argv[2]) == "--sheet")
        sheetFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);

    Fonts fonts { loadTypeface ("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"),
                  loadTypeface ("/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf") };

    // Both weights are used in the artwork, so one missing font is enough to stop. The check comes
    // before any drawing or writing, which leaves the existing files untouched.
    if (fonts.regular == nullptr || fonts.bold == nullptr)
    {
        std::fprintf (stderr, "Open Sans not found (Debian package fonts-open-sans)\n");
        return 1;
    }

    // The positions are an agreement with other code: ArtworkFiles::pictures names the files in
    // this order, and the sheets pick switches, strips, panels and models by these numbers. The
    // background has to be made first, since both panel pictures copy their metal from it.
    std::array<Image, 16> pictures;
    pictures[0] = makeBackground (fonts);
    pictures[1] = makeKnobStrip (layout::Strip::large);
    pictures[2] = makeKnobStrip (layout::Strip::medium);
    pictures[3] = makeKnobStrip (layout::Strip::small);
    pictures[4] = makeLargeSwitch (true);
    pictures[5] = makeLargeSwitch (false);
    pictures[6] = makeSyncSwitch (true);
    pictures[7] = makeSyncSwitch (false);
    pictures[8] = makeEnvelopeSwitch (true);
    pictures[9] = makeEnvelopeSwitch (false);
    pictures[10] = makeMeterStrip (fonts);
    pictures[11] = makePanelImage (fonts, false, pictures[0]);
    pictures[12] = makePanelImage (fonts, true, pictures[0]);
    pictures[13] = makeSpringModel();
    pictures[14] = makeHoseModel();
    pictures[15] = makeCorrugatedModel();

    // The write stands before "&& ok" in the lines below on purpose: the other way round, the
    // first failure would skip all later writes. As it is, the remaining files are still written
    // and the failure is remembered.
    bool ok = true;

    for (size_t i = 0; i < pictures.size(); ++i)
        ok = writePng (root.getChildFile (ArtworkFiles::pictures[i]), pictures[i]) && ok;

    for (int b = 0; b < 8; ++b)
    {
        // Each button has two names in a row, pressed at the even place and released at the odd
        // one. Button 3, for example, uses entries 6 and 7.
        ok = writePng (root.getChildFile (ArtworkFiles::topBarPictures[(size_t) (2 * b)]), makeTopBarPicture (b, true)) && ok;
        ok = writePng (root.getChildFile (ArtworkFiles::topBarPictures[(size_t) (2 * b + 1)]), makeTopBarPicture (b, false)) && ok;
    }

    ok = writePng (root.getChildFile (ArtworkFiles::padlockBadge), makePadlockBadge()) && ok;

    const auto icons = makeIcons();
    for (size_t i = 0; i < icons.size(); ++i)
        ok = writeText (root.getChildFile (ArtworkFiles::icons[i]), icons[i]) && ok;

    // A default file object means that no sheet was requested. The sheets are extras beside the
    // resources, but a failure to write one still counts towards the exit status.
    if (sheetFile != juce::File())
    {
        // Further sheets go beside the named one with a suffix before the extension: given
        // sheet.png, the suffix "-parts" makes sheet-parts.png in the same folder.
        const auto sibling = [&sheetFile] (const char* suffix)
        { return sheetFile.getSiblingFile (sheetFile.getFileNameWithoutExtension() + suffix + ".png"); };

        ok = writePng (sheetFile, makeContactSheet (fonts, pictures, false, 1.0f)) && ok;
        ok = writePng (sibling ("-controls"), makeContactSheet (fonts, pictures, true, 1.0f)) && ok;
        const auto large = makeContactSheet (fonts, pictures, true, 2.0f);
        // The double-size sheet is saved as two halves. Its width is twice a whole number and so
        // divides evenly, without losing a column in the middle.
        const auto half = large.getWidth() / 2;
        ok = writePng (sibling ("-2x-left"), large.getClippedImage ({ 0, 0, half, large.getHeight() })) && ok;
        ok = writePng (sibling ("-2x-right"), large.getClippedImage ({ half, 0, half, large.getHeight() })) && ok;
        ok = writePng (sibling ("-half"), makeContactSheet (fonts, pictures, true, 0.5f)) && ok;
        ok = writePng (sibling ("-parts"), makePartsSheet (pictures)) && ok;
        ok = writePng (sibling ("-models"), makeModelsSheet (pictures)) && ok;
    }

    // One message covers any failed write, whether artwork or sheet. Files written before or after
    // the failure stay in place, so the folder may then hold a mixture of old and new pictures.
    if (! ok)
    {
        std::fprintf (stderr, "could not write every file under %s\n", root.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
