#pragma once

#include "../components/OstrelBubble.h"

#include <array>

/** The about panel: an overlay over the whole editor with a light rounded panel in
    its centre (logo, product name, version with the build, credits and a line about
    the maker). The first click outside the logo closes it; clicks on the logo count,
    and from the fourth on a bubble answers them.

    The plug-in window adds it as a hidden child covering its whole area and calls
    show(). Message thread only.
*/
class AboutWindow : public juce::Component
{
public:
    static constexpr int panelWidth = 240;
    static constexpr int panelHeight = 304;
    static constexpr int logoTop = 11;
    static constexpr int logoHeight = 48;
    static constexpr int fadeInMs = 35;
    static constexpr int fadeOutMs = 300;
    static constexpr juce::uint32 panelColour = 0xf2d2d2d2;
    static constexpr juce::uint32 outlineColour = 0x73969696;

    /** The lines of the panel, top to bottom. */
    enum class Line { productName, version, firstHeading, firstCredit, secondHeading, secondCredit,
                      thirdHeading, thirdCredit, maker };
    static constexpr int lineCount = 9;

    /** Where the build came from: the commit's short hash, or the day it was built
        outside a repository. */
    static juce::String getBuildId();

    AboutWindow();
    ~AboutWindow() override;

    /** Lays the panel out and fades it in; the click counts start again. */
    void show();

    juce::Rectangle<int> getPanelBounds() const    { return { panelX, panelY, panelWidth, panelHeight }; }
    const juce::Label& getLine (Line line) const   { return labels[(size_t) line]; }
    ostrel::OstrelBubble& getBubble() noexcept     { return bubble; }
    const juce::String& getBubbleText() const      { return bubbleText; }
    int getLogoClicks() const noexcept             { return logoClicks; }
    juce::Drawable* getLogo() const noexcept       { return logo.get(); }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void buildContent();
    void setBubbleText (const juce::String&);

    std::unique_ptr<juce::Drawable> logo;
    std::array<juce::Label, lineCount> labels;
    ostrel::OstrelBubble bubble;
    juce::String bubbleText;
    juce::ComponentAnimator animator;
    int panelX = 1, panelY = 1;
    int otherClicks = 0;
    int closeAfterClicks = 1;
    int logoClicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
