#include "OstrelLookAndFeel.h"
#include "Artwork.h"

#include "QuendalBinaryData.h"

#include <vector>

namespace ostrel
{

namespace
{
    struct ColourEntry
    {
        int id;
        juce::uint32 argb;
    };

    // Set in this order by the constructor; every other colour stays LookAndFeel_V4's.
    const ColourEntry colourTable[] = {
        { juce::PopupMenu::backgroundColourId,              0x00000000 },
        { juce::PopupMenu::textColourId,                    0xff202020 },
        { juce::PopupMenu::highlightedBackgroundColourId,   0xffd2d2d2 },
        { juce::PopupMenu::highlightedTextColourId,         0xff151515 },
        { juce::PopupMenu::headerTextColourId,              0xff202020 },
        { juce::Label::textColourId,                        0xff202020 },
        { juce::Label::textWhenEditingColourId,             0xff202020 },
        { juce::ComboBox::textColourId,                     0xffd2d2d2 },
        { juce::ComboBox::arrowColourId,                    0xffd2d2d2 },
        { juce::BubbleComponent::backgroundColourId,        0xf2d2d2d2 },
        { juce::BubbleComponent::outlineColourId,           0x73969696 },
        { juce::TooltipWindow::backgroundColourId,          0xffd2d2d2 },
        { juce::TooltipWindow::textColourId,                0xff202020 },
        { juce::TextButton::buttonColourId,                 0x80d2d2d2 },
        { juce::TextButton::buttonOnColourId,               0xff3b3b3b },
        { juce::TextButton::textColourOffId,                0xff000000 },
        { juce::TextButton::textColourOnId,                 0xff202020 },
        { juce::ToggleButton::textColourId,                 0xff202020 },
        { juce::ToggleButton::tickColourId,                 0xff202020 },
        { juce::TextEditor::backgroundColourId,             0x00000000 },
        { juce::TextEditor::textColourId,                   0xff202020 },
        { juce::TextEditor::outlineColourId,                0x00000000 },
        { juce::TextEditor::focusedOutlineColourId,         0x00000000 },
        { juce::TextEditor::highlightColourId,              0xffa1a1a1 },
        { juce::TextEditor::highlightedTextColourId,        0xff181818 },
        { juce::CaretComponent::caretColourId,              0xff535353 },
        { juce::ScrollBar::thumbColourId,                   0xffa1a1a1 },
        { juce::ListBox::backgroundColourId,                0x00000000 },
        { juce::ListBox::textColourId,                      0xff202020 },
        { juce::Slider::thumbColourId,                      0xff788593 },
        { juce::Slider::trackColourId,                      0xff35495e },
        { juce::Slider::backgroundColourId,                 0xff18191a },
    };

    constexpr float menuFontHeight = 16.0f;
    constexpr float fontKerning = 0.01f;
    constexpr float titleFontHeight = 27.0f;
    constexpr float buttonFontHeight = 16.0f;
    constexpr float sectionHeaderFontHeight = 16.0f;
    constexpr float sliderPopupFontHeight = 14.0f;
    constexpr float comboFontHeight = 14.0f;
    constexpr float largeComboFontHeight = 16.0f;

    constexpr float menuCornerSize = 2.0f;
    constexpr float highlightCornerSize = 3.0f;
    constexpr juce::uint8 separatorAlpha = 0x4c;
    constexpr float inactiveItemOpacity = 0.3f;
    constexpr float tickDotSize = 6.0f;
    constexpr float subMenuArrowSize = 0.65f;     // of the menu font's ascent
    constexpr int menuBarHeight = 24;
    constexpr int menuBorderSize = 2;

    constexpr float buttonCornerSize = 6.0f;
    constexpr float enabledButtonAlpha = 0.9f;
    constexpr float disabledButtonAlpha = 0.5f;
    constexpr float highlightedButtonShade = 0.86956525f;   // 1 / 1.15
    constexpr float pressedOutlineShade = 0.8333333f;       // 1 / 1.2
    constexpr float disabledTextAlpha = 0.5f;
    constexpr float maxToggleFontSize = 14.0f;
    constexpr float tickRingShare = 0.7f;

    constexpr float tooltipMaxWidth = 400.0f;
    constexpr float tooltipCornerSize = 3.0f;
    constexpr int tooltipGapLeft = 12, tooltipGapRight = 24, tooltipGapVertical = 6;
    constexpr float tooltipPaddingX = 18.0f, tooltipPaddingY = 9.0f;

    // JUCE's file rows: a file's size and date show only in rows wider than this, in
    // the right three tenths, at half the row's height.
    constexpr int fileDetailsMinWidth = 450;
    constexpr float fileSizeShare = 0.7f, fileDateShare = 0.8f, fileDetailsFontShare = 0.5f;
    constexpr int fileDetailsGap = 8;

    constexpr juce::uint32 resizerHoverArgb = 0xffd3d3d3;
    constexpr juce::uint32 resizerIdleArgb = 0x4cd3d3d3;
    constexpr int resizerInset = 2;

    // Matches the component's name, so renaming one of these boxes also changes its text from 16
    // to 14 pixels high.
    bool hasLargeComboText (const juce::Component& c)
    {
        const auto& name = c.getName();
        return name == "SpringType" || name == "NoiseType" || name == "Type" || name == "MaterialSwitch";
    }

    // Scales the three colour channels and sets the alpha apart. The product is truncated, so 210
    // times 0.86956525 gives 182, and it is not clamped: keep the factor between 0 and 1 or a
    // channel can leave the byte range.
    juce::Colour scaledRgb (juce::Colour c, float factor, juce::uint8 alpha)
    {
        return juce::Colour ((juce::uint8) (int) ((float) c.getRed() * factor),
                             (juce::uint8) (int) ((float) c.getGreen() * factor),
                             (juce::uint8) (int) ((float) c.getBlue() * factor),
                             alpha);
    }

    juce::Typeface::Ptr typefaceFrom (const char* data, int size)
    {
        auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        jassert (face != nullptr);   // the embedded font must load
        return face;
    }

    //==============================================================================
    /** Keeps JUCE's default look-and-feel on a live instance of ours once an editor has
        asked for it, so that fonts without a typeface of their own resolve through our
        typeface rule. Only asked for by an editor: JUCE's desktop, which holds the
        default, opens the display connection, and a processor a host merely scans
        should not. */
    struct DefaultLookAndFeel
    {
        // Registers without touching JUCE's default, so constructing an instance does not open the
        // display connection.
        static void add (OstrelLookAndFeel& lnf)
        {
            const juce::SpinLock::ScopedLockType sl (lock());
            live().push_back (&lnf);
        }

        // The first caller wins; later calls return while one of our instances is installed. The
        // lock covers only the bookkeeping and is released before JUCE is called.
        static void makeDefault (OstrelLookAndFeel& lnf)
        {
            JUCE_ASSERT_MESSAGE_THREAD

            {
                const juce::SpinLock::ScopedLockType sl (lock());
                if (installed() != nullptr)
                    return;   // one of ours already: the same rules
                installed() = &lnf;
            }

            // Must be read before install, or the instance would record itself as the default to
            // go back to.
            previous() = &juce::LookAndFeel::getDefaultLookAndFeel();
            install (&lnf);
        }

        // Takes an instance out of the list and, if it was the installed one, picks a successor.
        // With A and B alive and A installed, removing A installs B; removing B then brings back
        // the default from before A.
        static void remove (OstrelLookAndFeel& lnf)
        {
            juce::LookAndFeel* next = nullptr;
            {
                const juce::SpinLock::ScopedLockType sl (lock());
                auto& instances = live();
                // Erased before the successor is chosen, so that back() cannot return the instance
                // being destroyed.
                instances.erase (std::remove (instances.begin(), instances.end(), &lnf), instances.end());

                if (installed() != &lnf)
                    return;

                installed() = instances.empty() ? nullptr : instances.back();
                // The former default may be gone by now. The weak reference then gives nullptr,
                // and JUCE creates a default of its own when next asked.
                next = installed() != nullptr ? installed() : previous().get();
            }

            // Off the message thread JUCE's default cannot be handed on; its weak
            // reference to this instance clears itself and JUCE falls back to its own.
            if (juce::MessageManager::existsAndIsCurrentThread())
                install (next);
        }

    private:
        static void install (juce::LookAndFeel* lnf)
        {
            juce::LookAndFeel::setDefaultLookAndFeel (lnf);
            // Faces found by name under the old default would otherwise stay cached.
            juce::Typeface::clearTypefaceCache();
        }

        // Processors may be made and destroyed on a host's other threads.
        static juce::SpinLock& lock()
        {
            // A function-local static is built on first use, so it is ready however early the
            // first instance is constructed.
            static juce::SpinLock spinLock;
            return spinLock;
        }

        // Plain pointers without ownership: the constructor adds each instance and the destructor
        // takes it out. Access only while holding lock().
        static std::vector<OstrelLookAndFeel*>& live()
        {
            static std::vector<OstrelLookAndFeel*> instances;
            return instances;
        }

        // The instance of ours chosen as default, or nullptr; returned by reference so that
        // callers can assign it under the lock.
        static OstrelLookAndFeel*& installed()
        {
            static OstrelLookAndFeel* lnf = nullptr;
            return lnf;
        }

        // Weak, because the former default belongs to someone else and may be destroyed before we
        // want to restore it.
        static juce::WeakReference<juce::LookAndFeel>& previous()
        {
            static juce::WeakReference<juce::LookAndFeel> lnf;
            return lnf;
        }
    };
}

//==============================================================================
OstrelLookAndFeel::OstrelLookAndFeel()
{
    setUsingNativeAlertWindows (true);

    // These are set on the look-and-feel, so a colour set on a single widget still wins wherever
    // the drawing code asks the widget's own findColour.
    for (const auto& entry : colourTable)
        setColour (entry.id, juce::Colour (entry.argb));

    DefaultLookAndFeel::add (*this);
}

OstrelLookAndFeel::~OstrelLookAndFeel()
{
    DefaultLookAndFeel::remove (*this);
}

// Call on the message thread. Repeated calls, or calls from further instances, change nothing
// while one of ours is installed.
void OstrelLookAndFeel::makeDefaultForFonts()
{
    DefaultLookAndFeel::makeDefault (*this);
}

juce::Typeface::Ptr OstrelLookAndFeel::getRegularTypeface()
{
    // Loaded once on the first call and then shared by every instance and font.
    static const juce::Typeface::Ptr face = typefaceFrom (QuendalBinary::OpenSansRegular_ttf,
                                                          QuendalBinary::OpenSansRegular_ttfSize);
    return face;
}

juce::Typeface::Ptr OstrelLookAndFeel::getBoldTypeface()
{
    static const juce::Typeface::Ptr face = typefaceFrom (QuendalBinary::OpenSansBold_ttf,
                                                          QuendalBinary::OpenSansBold_ttfSize);
    return face;
}

juce::Font OstrelLookAndFeel::regularFont (float height)
{
    return juce::Font (getRegularTypeface()).withHeight (height);
}

juce::Font OstrelLookAndFeel::boldFont (float height)
{
    return juce::Font (getBoldTypeface()).withHeight (height);
}

// Converts menuOpacity to a byte, 0.8 giving 204. Values outside 0 to 1 are caught first, since
// the cast would otherwise wrap them.
juce::uint8 OstrelLookAndFeel::menuAlpha() const noexcept
{
    if (menuOpacity <= 0.0f)
        return 0;
    if (menuOpacity >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (menuOpacity * 255.0f);
}

//==============================================================================
int OstrelLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    // Twice the bar's thickness, whichever way it lies: an 8 pixel wide vertical bar gets a thumb
    // of at least 16.
    return 2 * juce::jmin (bar.getWidth(), bar.getHeight());
}

juce::Typeface::Ptr OstrelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Compares all style flags at once, so only plain bold selects the bold face; bold combined
    // with italic or underline gets the regular one.
    return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
}

//==============================================================================
void OstrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                              bool isHighlighted, bool isDown)
{
    const auto width = button.getWidth(), height = button.getHeight();

    // The outline below is one pixel smaller than the button each way and needs a positive size.
    if (width - 1 <= 0 || height - 1 <= 0)
        return;

    const auto alphaShare = button.isEnabled() ? enabledButtonAlpha : disabledButtonAlpha;
    // The colour's own alpha is scaled, not replaced: the table's 0x80 is 128, which becomes 115
    // when enabled and 64 when disabled.
    auto fill = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * alphaShare)));

    if (isHighlighted)
        fill = scaledRgb (fill, highlightedButtonShade, fill.getAlpha());

    // A side joined to a neighbouring button loses the rounding of both its corners, so that a row
    // of connected buttons reads as one shape. A button joined on the left keeps only its two
    // right corners round.
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // The half-pixel offset centres the one-pixel stroke on the outermost pixels, keeping it sharp
    // and inside the button.
    outline.addRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f,
                                 buttonCornerSize, buttonCornerSize,
                                 ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    g.setColour (fill);
    g.fillPath (outline);

    // The outline borrows the "off" text colour, taken from the look-and-feel, so a button's own
    // override does not affect it.
    auto stroke = findColour (juce::TextButton::textColourOffId);
    if (isDown)
        stroke = scaledRgb (stroke, pressedOutlineShade, stroke.getAlpha());

    g.setColour (stroke);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

juce::Font OstrelLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return regularFont (buttonFontHeight);
}

void OstrelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    // Text uses the "on" colour in both toggle states, because the "off" colour already serves as
    // the outline.
    g.setColour (button.findColour (juce::TextButton::textColourOnId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : disabledTextAlpha));

    const auto width = button.getWidth(), height = button.getHeight();
    // The indents shrink with small buttons. At 80 x 24 yIndent is 4 and sideIndent is 24 / 8 + 2
    // = 5, which leaves 70 x 16 for the text.
    const auto yIndent = juce::jmin (4, juce::roundToInt ((float) height * 0.5f));
    const auto sideIndent = juce::jmin (juce::jmin (width, height) / 8 + 2, juce::roundToInt (font.getHeight()));

    g.drawText (button.getButtonText(), sideIndent, yIndent, width - 2 * sideIndent, height - 2 * yIndent,
                juce::Justification::centred, true);
}

void OstrelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool isHighlighted, bool isDown)
{
    const auto width = button.getWidth(), height = button.getHeight();

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }

    // Sizes follow the height up to a cap: 16 pixels give 12, while 24 give 14 and a tick width of
    // 15.4.
    const auto fontSize = juce::jmin ((float) height * 0.75f, maxToggleFontSize);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) height - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isHighlighted, isDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (regularFont (buttonFontHeight));

    // Must follow setColour, which replaces the whole fill and with it any opacity set earlier.
    if (! button.isEnabled())
        g.setOpacity (disabledTextAlpha);

    // The text starts 5 pixels after the tick area's truncated width and stops short of the right
    // edge: with a tick width of 15.4 it begins at 20 and is width - 22 wide.
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> ((int) tickWidth + 5, 0, width - (int) tickWidth - 7, height),
                      juce::Justification::centredLeft, 10);
}

// Draws a round mark, not a box. The component and the enabled, hover and pressed states are
// ignored, so the ring looks the same in all of them.
void OstrelLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    const auto d = w * tickRingShare;
    const juce::Rectangle<float> ring (x - 2.0f, y + 0.5f + (h - d) * 0.5f, d, d);

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.drawEllipse (ring, 1.0f);

    if (ticked)
    {
        // The dot is 6 smaller than the ring and offset by 3, which centres it. A width of 15.4
        // gives a ring of 10.78 and a dot of 4.78; jmax keeps a tiny ring from giving a negative
        // size.
        const auto dot = juce::jmax (d - 6.0f, 0.0f);
        g.setColour (findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (ring.getX() + 3.0f, ring.getY() + 3.0f, dot, dot);
    }
}

//==============================================================================
void OstrelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);

    // The background colour is transparent: the menu is not opaque, and the parts
    // outside the rounded shape stay see-through.
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (menuAlpha()));
    g.fillRoundedRectangle (area, menuCornerSize);

    // The outline keeps its own alpha: menuOpacity fades only the plate.
    g.setColour (juce::Colour (menuOutlineArgb));
    g.drawRoundedRectangle (area, menuCornerSize, 1.0f);
}

void OstrelLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                           bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                           const juce::Colour* textColour)
{
    const auto x = area.getX(), y = area.getY(), W = area.getWidth(), H = area.getHeight();
    // All later positions come from the area shrunk by one pixel per side; jmax keeps tiny items
    // from giving negative sizes.
    const auto rx = (float) x + 1.0f, ry = (float) y + 1.0f;
    const auto rw = (float) juce::jmax (W - 2, 0), rh = (float) juce::jmax (H - 2, 0);

    const auto font = getPopupMenuFont();
    g.setFont (font);

    if (isSeparator)
    {
        const auto h = juce::jmax (H, 0);
        // Centres a one-pixel line: a 9 pixel high item puts it at y + 4. The limits on k and on
        // the height make an item of height 0 draw nothing.
        const auto k = juce::jmin (h, juce::roundToInt ((float) h * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (separatorAlpha));
        g.fillRect (x + 5, y + k, juce::jmax (W - 10, 0), juce::jmin (h - k, 1));
        return;
    }

    // An item's own colour replaces the table's, but only while the item is not highlighted.
    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        // Dividing by 1 + highlightDarkening makes the bar darker than the menu plate, which uses
        // the same base colour; the shared menuAlpha keeps both equally opaque.
        const auto highlight = scaledRgb (findColour (juce::PopupMenu::highlightedBackgroundColourId),
                                          1.0f / (1.0f + highlightDarkening), menuAlpha());
        g.setColour (highlight);
        g.fillRoundedRectangle (5.0f, 3.0f, rw - 8.0f, rh - 4.0f, highlightCornerSize);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (colour);
    }

    // Comes after the colour is chosen, since setColour would undo it. It dims the tick, arrow and
    // texts drawn below in that colour; the icon is drawn at full opacity.
    if (! isActive)
        g.setOpacity (inactiveItemOpacity);

    // Reserves a square at the left for the icon or tick. A 200 x 20 item has rw 198 and rh 18, so
    // s is 18, remaining is 180 and the text starts at 26, whether or not a mark is drawn.
    const auto s = juce::jmin (rw, rh);
    auto remaining = rw - s;
    const auto tx = rx + s + 7.0f;

    if (icon != nullptr)
    {
        const juce::Rectangle<float> iconArea ((float) x + 9.0f, (float) y + 5.0f,
                                               juce::jmax (juce::jmax (s - 2.0f, 0.0f) - 6.0f, 0.0f),
                                               juce::jmax (juce::jmax (rh - 2.0f, 0.0f) - 6.0f, 0.0f));
        // Larger icons are shrunk to fit, smaller ones keep their size. An item with an icon shows
        // no tick, even when it is ticked.
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.fillEllipse (juce::jmax (s - 2.0f, 0.0f) * 0.5f + 4.0f,
                       juce::jmax (rh - 2.0f, 0.0f) * 0.5f - 2.0f + tickOffsetY,
                       tickDotSize, tickDotSize);
    }

    if (hasSubMenu)
    {
        // The arrow scales with the font. For an ascent of 12, c is 7.8 and e is 7, so remaining
        // falls from 180 to 173 and the text cannot run under the arrow.
        const auto c = subMenuArrowSize * font.getAscent();
        const auto e = juce::jmin (remaining, (float) (int) c);
        const auto x0 = rx + rw - e - 5.0f;
        remaining -= e;
        const auto cy = ry + rh * 0.5f;

        juce::Path arrow;
        // Points right: the upright side is c high and the tip lies 0.6 * c further on, at
        // mid-height.
        arrow.addTriangle (x0, cy - c * 0.5f, x0, cy + c * 0.5f, x0 + 0.6f * c, cy);
        g.fillPath (arrow);
    }

    // Leaves a right margin of up to 9 pixels without letting the width go negative.
    remaining -= juce::jmin (remaining, 9.0f);

    g.drawFittedText (text, juce::Rectangle<int> (juce::roundToInt (tx), y, juce::roundToInt (remaining), juce::roundToInt (rh)),
                      juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (menuOpacity));
        // Uses the same rectangle as the item text but aligned right, so a long text and its
        // shortcut can meet.
        g.drawText (shortcutKeyText, juce::Rectangle<float> (tx, (float) y, remaining, rh),
                    juce::Justification::centredRight, true);
    }
}

void OstrelLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    g.setFont (boldFont (sectionHeaderFontHeight));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text rests on the bottom of the upper four fifths: a 30 pixel high header has its text
    // area end at 24, leaving space before the first item.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font OstrelLookAndFeel::getPopupMenuFont()
{
    // Tooltips use this font too, so a change here also alters their size.
    return regularFont (menuFontHeight).withExtraKerningFactor (fontKerning);
}

// Deliberately empty, so a scrolling menu shows no arrows.
void OstrelLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool)
{
}

int OstrelLookAndFeel::getDefaultMenuBarHeight()
{
    return menuBarHeight;
}

juce::Component* OstrelLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // A menu hangs inside the editor, as a child of its widget's parent, so that it
    // follows the editor's scaling instead of opening as a desktop window.
    if (auto* target = options.getTargetComponent())
    {
        // This widget sits deeper in the component tree, so its menu goes to the ancestor four
        // levels up. If the chain ends sooner, the direct parent is used as for other widgets.
        if (target->getName() == "MaterialSwitch")
        {
            auto* ancestor = target;
            for (int level = 0; level < 4 && ancestor != nullptr; ++level)
                ancestor = ancestor->getParentComponent();

            if (ancestor != nullptr)
                return ancestor;
        }

        if (auto* parent = target->getParentComponent())
            return parent;
    }

    // Reached without a target or when the target has no parent. If this is nullptr as well, JUCE
    // opens the menu as a desktop window.
    return options.getParentComponent();
}

int OstrelLookAndFeel::getPopupMenuBorderSize()
{
    return menuBorderSize;
}

//==============================================================================
void OstrelLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
    // The box widgets draw themselves.
}

juce::Font OstrelLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return regularFont (hasLargeComboText (box) ? largeComboFontHeight : comboFontHeight).withExtraKerningFactor (fontKerning);
}

void OstrelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label's height set here, 22 for a 24 pixel high box, later becomes the menu's item
    // height in getOptionsForComboBoxPopupMenu.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options OstrelLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The target set here is what getParentComponentForMenuOptions later reads to place the menu
    // and to recognise the box by name.
    return juce::PopupMenu::Options().withTargetComponent (&box)
                                     .withMinimumWidth (box.getWidth())
                                     .withMaximumNumColumns (box.getName() == "NoiseType" ? 2 : 1)
                                     .withStandardItemHeight (label.getHeight());
}

//==============================================================================
juce::Font OstrelLookAndFeel::getLabelFont (juce::Label& label)
{
    // Label names act as switches: "pluginName" selects the bold title font and "ignoreFont" keeps
    // the label's font untouched.
    const auto& name = label.getName();

    if (name == "pluginName")
        return boldFont (titleFontHeight).withExtraKerningFactor (fontKerning);

    if (name == "ignoreFont")
        return label.getFont();

    // Other labels keep their size and plain or bold style but move to our typefaces. The size is
    // carried in points because equal pixel heights can look different from face to face. The new
    // font starts from the typeface, so the label's kerning and horizontal scale are not carried
    // over.
    const auto own = label.getFont();
    return juce::Font (getTypefaceForFont (own)).withPointHeight (own.getHeightInPoints());
}

juce::Font OstrelLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // On the default typeface: the typeface rule above turns it into ours.
    return juce::Font (sliderPopupFontHeight).withExtraKerningFactor (fontKerning);
}

//==============================================================================
void OstrelLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    // Unfitted, the 512-unit icon would cover the whole corner; a corner this small shows nothing.
    if (w - 2 * resizerInset <= 0 || h - 2 * resizerInset <= 0)
        return;

    // Parsed anew at every paint, so each call starts from a black icon that replaceColour can
    // match.
    auto icon = artwork::makeIcon (artwork::Icon::resizeCorner);
    if (icon == nullptr)
        return;

    // Stretches the icon over the corner less 2 pixels per side: a 16 x 16 corner gives 12 x 12
    // from (2, 2). Proportions are not kept if the corner is not square.
    icon->setTransformToFit ({ (float) resizerInset, (float) resizerInset,
                               (float) (w - 2 * resizerInset), (float) (h - 2 * resizerInset) },
                             juce::RectanglePlacement::stretchToFit);
    icon->replaceColour (juce::Colours::black, juce::Colour (isMouseOver ? resizerHoverArgb : resizerIdleArgb));
    icon->draw (g, 1.0f);
}

// Empty so that resizable windows get no drawn frame.
void OstrelLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&)
{
}

//==============================================================================
juce::TextLayout OstrelLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    // Used for both measuring and drawing, so the text wraps the same way in each. Lines are
    // balanced in length and at most 400 pixels wide.
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, getPopupMenuFont(), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, tooltipMaxWidth);
    return layout;
}

juce::Rectangle<int> OstrelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> pos,
                                                          juce::Rectangle<int> parentArea)
{
    // The colour does not affect the size, so any will do for measuring.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // The padding is the total for both sides: a layout of 100 x 20 gives a tooltip of 118 x 29.
    const auto w = (int) (layout.getWidth() + tooltipPaddingX);
    const auto h = (int) (layout.getHeight() + tooltipPaddingY);

    // Opens towards the middle of the parent. In a parent from 0 to 800, a 118 wide tip goes to
    // 600 - 118 - 12 = 470 for a pointer at 600, and to 124 for one at 100.
    const auto x = pos.x > parentArea.getCentreX() ? pos.x - w - tooltipGapLeft : pos.x + tooltipGapRight;
    const auto y = pos.y > parentArea.getCentreY() ? pos.y - h - tooltipGapVertical : pos.y + tooltipGapVertical;

    // Applied last, so a tip near an edge is moved back inside, even if it then covers the
    // pointer.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void OstrelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, tooltipCornerSize);

    // Not in the colour table, so this stays LookAndFeel_V4's colour unless set elsewhere.
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), tooltipCornerSize, 1.0f);

    // Drawn into the full bounds: the centred justification spreads the padding from
    // getTooltipBounds evenly around the text.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)).draw (g, { 0.0f, 0.0f, w, h });
}

//==============================================================================
// JUCE's own save dialog (where the system has none) sits on the dark alert colour;
// two of its texts come out unreadable there: the "file:" caption is a plain label,
// which takes our dark label colour meant for the light bubbles, and the rows draw a
// file's size and date in a fixed dark grey.

void OstrelLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                    juce::DirectoryContentsDisplayComponent* list,
                                                    juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                                    juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    LookAndFeel_V4::layoutFileBrowserComponent (browser, list, preview, pathBox, filenameBox, goUpButton);

    for (auto* child : browser.getChildren())
        if (auto* caption = dynamic_cast<juce::Label*> (child))
            caption->setColour (juce::Label::textColourId,
                                browser.findColour (juce::FileBrowserComponent::filenameBoxTextColourId));
}

void OstrelLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                            const juce::String& filename, juce::Image* icon,
                                            const juce::String& fileSizeDescription,
                                            const juce::String& fileTimeDescription, bool isDirectory,
                                            bool isItemSelected, int itemIndex,
                                            juce::DirectoryContentsDisplayComponent& list)
{
    LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, filename, icon, {}, {}, isDirectory, isItemSelected,
                                        itemIndex, list);

    if (width <= fileDetailsMinWidth || isDirectory)
        return;

    // Size and date in the colour of the row's name.
    const auto id = isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                   : juce::DirectoryContentsDisplayComponent::textColourId;
    const auto* listComponent = dynamic_cast<juce::Component*> (&list);
    g.setColour (listComponent != nullptr ? listComponent->findColour (id) : findColour (id));
    g.setFont ((float) height * fileDetailsFontShare);

    const auto sizeX = juce::roundToInt ((float) width * fileSizeShare);
    const auto dateX = juce::roundToInt ((float) width * fileDateShare);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - fileDetailsGap, height,
                      juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - fileDetailsGap - dateX, height,
                      juce::Justification::centredRight, 1);
}

} // namespace ostrel
