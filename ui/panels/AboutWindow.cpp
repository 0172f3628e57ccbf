/*
 * Fills a rounded panel, centred in its own area, from a table of text lines plus a logo, and
 * answers presses on it. show() starts a session: it lays out, fades in and resets the click
 * counts. resized() works out panelX and panelY, and the labels, logo, bubble, painting and hit
 * test all measure from that corner. mouseDown() then sorts a press into logo band, bubble or
 * elsewhere, which drives the bubble's text or closes the panel.
 */
#include "AboutWindow.h"

#include "../look/Artwork.h"

#ifndef QUENDAL_BUILD_ID
 // Fallback when the build defines no id; the version line then reads "Version 1.0.0 (build
 // unknown)".
 #define QUENDAL_BUILD_ID "unknown"
#endif

namespace
{
    constexpr const char* productName = "Quendal";
    constexpr const char* productVersion = "1.0.0";
    constexpr float cornerSize = 9.0f;

    // One label's place and text. y counts from the panel's top edge, not the window's, so a row
    // holds for any window size.
    struct LineLayout
    {
        AboutWindow::Line line;
        int y, height;
        float fontHeight;
        bool bold;
        const char* text;     // nullptr: assembled when laid out
    };

    // The maker line ends at 300: two lines of 14 fit in its 32 pixels, inside the
    // panel's 304 with its rim.
    constexpr LineLayout layout[] = {
        { AboutWindow::Line::productName,   73,  20, 16.0f, true,  productName },
        { AboutWindow::Line::version,       93,  20, 12.0f, false, nullptr },
        { AboutWindow::Line::firstHeading,  125, 22, 14.0f, true,  "DSP & Code" },
        { AboutWindow::Line::firstCredit,   141, 22, 14.0f, false, "Kelvaro DSP team" },
        { AboutWindow::Line::secondHeading, 170, 22, 14.0f, true,  "Design" },
        { AboutWindow::Line::secondCredit,  186, 22, 14.0f, false, "Kelvaro interface team" },
        { AboutWindow::Line::thirdHeading,  215, 22, 14.0f, true,  "QA" },
        { AboutWindow::Line::thirdCredit,   231, 22, 14.0f, false, "Kelvaro test team" },
        { AboutWindow::Line::maker,         268, 32, 14.0f, false, "Kelvaro makes tools for sound.\nwww.kelvaro.com" },
    };

    // Relative to the panel's corner, like the rows above: 15 + 210 leaves 15 of the 240 on the
    // right, so the bubble sits centred.
    const juce::Rectangle<int> bubbleArea { 15, 78, 210, 38 };
    constexpr float bubbleFontHeight = 14.0f;
    constexpr const char* firstBubbleText = "You are uncommonly curious!";
    constexpr int bubbleShowsAt = 4;

    // clicks is matched exactly against the running count of logo presses, so a text stays until
    // the next listed count: presses 11 to 37 keep the one set at 10.
    struct BubbleLine { int clicks; const char* text; };
    constexpr BubbleLine bubbleLines[] = {
        { 6,  "Look behind you,\na Three-Headed Monkey!" },
        { 8,  "Banana Hammock." },
        { 10, "What happens if you\nclick it 42 times?" },
        { 38, "The answer is..." },
        { 42, "42" },
    };
}

juce::String AboutWindow::getBuildId()
{
    return QUENDAL_BUILD_ID;
}

AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);

    for (auto& label : labels)
    {
        label.setJustificationType (juce::Justification::centred);
        // Presses on the text fall through to the window, so mouseDown() judges them by position
        // like presses on the bare panel.
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    // Added without being made visible; the logo presses bring it up later.
    addChildComponent (bubble);
    // true also reports presses on the bubble's own children, which is why mouseDown() tests
    // isParentOf() as well.
    bubble.addMouseListener (this, true);
}

AboutWindow::~AboutWindow()
{
    bubble.removeMouseListener (this);
}

void AboutWindow::show()
{
    // Called directly because JUCE calls resized() only when the size changes, and reopening at
    // the same size must still restore the first bubble text.
    resized();
    animator.fadeIn (this, fadeInMs);
    otherClicks = 0;
    closeAfterClicks = 1;
    logoClicks = 0;
    bubble.hide();
}

void AboutWindow::resized()
{
    // For a window of 800 x 600 the corner lands at (280, 148).
    panelX = (getWidth() - panelWidth) / 2;
    panelY = (getHeight() - panelHeight) / 2;
    buildContent();
}

void AboutWindow::buildContent()
{
    const auto textColour = findColour (juce::Label::textColourId);

    // Runs on each layout: the assignment deletes the earlier drawable, and a deleted component
    // leaves its parent, so logos don't pile up.
    logo = ostrel::artwork::makeIcon (ostrel::artwork::Icon::makerLogo);

    if (logo != nullptr)
    {
        logo->replaceColour (juce::Colours::black, textColour);
        addAndMakeVisible (*logo);
        logo->setTransformToFit (juce::Rectangle<int> (panelX, panelY + logoTop, panelWidth, logoHeight).toFloat(),
                                 juce::RectanglePlacement::centred);
    }

    for (const auto& l : layout)
    {
        // Indexed by the enum value, so the table's row order is free, but the values must stay
        // below lineCount.
        auto& label = labels[(size_t) l.line];
        label.setBounds (panelX, panelY + l.y, panelWidth, l.height);
        label.setFont (juce::Font (l.fontHeight, l.bold ? juce::Font::bold : juce::Font::plain));
        label.setText (l.text != nullptr ? juce::String (l.text)
                                         : "Version " + juce::String (productVersion) + " (build " + getBuildId() + ")",
                       juce::dontSendNotification);
    }

    bubble.setBounds (bubbleArea + juce::Point<int> (panelX, panelY));
    bubble.setFont (juce::Font (bubbleFontHeight));
    setBubbleText (firstBubbleText);
}

void AboutWindow::setBubbleText (const juce::String& text)
{
    bubbleText = text;
    bubble.setText (text);
}

void AboutWindow::paint (juce::Graphics& g)
{
    // Pulled in by a pixel so that the outline, drawn centred on this edge, stays within the
    // panel's bounds.
    const auto panel = getPanelBounds().reduced (1).toFloat();
    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);
}

void AboutWindow::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the bubble reach us as its listener, in the bubble's coordinates:
    // judge the band in ours and the bubble by who was pressed.
    const auto p = e.getEventRelativeTo (this).getPosition();
    const bool onBubble = e.eventComponent == &bubble || bubble.isParentOf (e.eventComponent);

    // The band spans the panel's whole width, not just the drawn logo. With the corner at (280,
    // 148) it covers x 280 to 520 and y 159 to 207, edges included.
    const bool inLogoBand = ! onBubble
                         && p.x >= panelX && p.x <= panelX + panelWidth
                         && p.y >= panelY + logoTop && p.y <= panelY + logoTop + logoHeight;

    if (inLogoBand)
    {
        ++logoClicks;

        if (logoClicks == bubbleShowsAt)
            bubble.show();

        for (const auto& b : bubbleLines)
            if (logoClicks == b.clicks)
                setBubbleText (b.text);

        return;
    }

    if (onBubble)
    {
        // The bubble's own press has hidden it already; once is enough.
        if (bubble.isVisible())
            bubble.hide();

        return;
    }

    // A press while the alpha is still 0, before the fade-in has moved, is counted but doesn't
    // close the panel.
    if (++otherClicks >= closeAfterClicks && getAlpha() > 0.0f)
    {
        // The true argument fades a snapshot in this component's place, so the component itself
        // can be hidden at once below and stops taking presses.
        if (isShowing())
            animator.animateComponent (this, getBounds(), 0.0f, fadeOutMs, true, 1.0, 1.0);

        setVisible (false);
    }
}
