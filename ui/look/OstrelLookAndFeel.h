#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{

/** The framework's look-and-feel: light grey on dark, one colour table, Open Sans
    Regular and Bold embedded in the plug-in, and the drawing rules of menus, labels,
    tooltips, buttons, combo boxes, JUCE's own file dialog and the editor's resize
    corner.

    The processor owns one instance and hands it to its editors. A few rules key on a
    component's name: a label named "pluginName" gets the bold title font, one named
    "ignoreFont" keeps its own font; boxes and their menus named "SpringType",
    "NoiseType", "Type" or "MaterialSwitch" get larger text, two columns or a menu
    hung further up.

    Text always comes out in the embedded faces. JUCE resolves a font that names no
    typeface of its own (the default sans-serif, or a name like "OstrelKnob") through
    the process's default look-and-feel only, so once an editor is made
    (makeDefaultForFonts), one live instance is JUCE's default until the last one goes:
    a font built on the default typeface never falls back to a system font that a
    user's machine may not have.

    Threads: drawing, fonts and makeDefaultForFonts on the message thread. Made and
    destroyed with its processor, on whatever thread the host uses for that. The
    typefaces are process-wide, created once under a thread-safe initialisation, and
    may be fetched from any thread.
*/
class OstrelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OstrelLookAndFeel();
    ~OstrelLookAndFeel() override;

    /** The highlighted menu item is filled with the highlight colour divided by (1 + this). */
    float highlightDarkening = 0.06f;
    /** Alpha of the menu background and of the item highlight; also the horizontal
        scale of the shortcut-key text. */
    float menuOpacity = 1.0f;
    /** Vertical offset of a ticked item's dot. */
    float tickOffsetY = 0.0f;

    /** Makes this instance JUCE's default look-and-feel unless one of ours already is;
        when it goes, another live instance (or the earlier default) takes over. Called
        by the processor's editor factory, before any text is drawn: JUCE's desktop,
        which keeps the default, opens the display, so a processor alone never does.
        Message thread. */
    void makeDefaultForFonts();

    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    /** A font on the embedded regular (bold) typeface of this height, all else default. */
    static juce::Font regularFont (float height);
    static juce::Font boldFont (float height);

    /** The outline of menus and bubbles. */
    static constexpr juce::uint32 menuOutlineArgb = 0x73969696;

    //==============================================================================
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    int getDefaultMenuBarHeight() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** JUCE's own file dialog: its captions and every row's texts in the light text
        colours of its dark background. */
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

private:
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour);
    juce::uint8 menuAlpha() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLookAndFeel)
};

} // namespace ostrel
