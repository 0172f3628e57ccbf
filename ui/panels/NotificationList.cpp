/*
 * Builds a column of fixed-height rows and opens a row's link on a click, provided the link passes
 * a strict test. addNotification() creates a row, places it below the earlier ones and fills it,
 * and the list's height follows the row count. A row picks its icon from words in the
 * notification's id and its mouse cursor from the same link test that guards the click. The rows
 * belong to the list's array, and a flag on the bottom row suppresses its separator line.
 */
#include "NotificationList.h"

#include "../look/Artwork.h"
#include "../platform/PlatformServices.h"
#include "core/notifications/PluginNotifications.h"

namespace ostrel
{

namespace
{
    constexpr float textHeight = 14.0f;
    const juce::Rectangle<float> iconArea { 5.0f, 5.0f, 15.0f, 15.0f };
    constexpr int textLeft = 26;
    constexpr int textTop = 4;
    constexpr int textRightMargin = 30;
    constexpr int bottomMargin = 6;          // the highlight and the text stop here
    constexpr int separatorAboveBottom = 3;
    constexpr float hoverBrightening = 0.08f;
    constexpr float hoverAlpha = 0.95f;

    /** The host part of the maker's address, "www.kelvaro.com". */
    juce::String makerHost()
    {
        // Cuts away the scheme and any path, so that the result can be compared with a link's bare
        // authority.
        return juce::String (makerWebAddress).fromFirstOccurrenceOf ("://", false, false)
                                             .upToFirstOccurrenceOf ("/", false, false);
    }
}

//==============================================================================
bool NotificationList::isOpenableLink (const juce::String& link)
{
    static const juce::String scheme ("https://");

    if (! link.startsWithIgnoreCase (scheme))
        return false;

    // Printable ASCII only: no blanks, control characters or look-alike letters.
    for (auto c = link.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c <= ' ' || *c > '~' || *c == '\\')
            return false;

    const auto rest = link.substring (scheme.length());
    const int authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);

    // The whole authority must be the host: no "user@", no port, no trailing dot.
    return authority.equalsIgnoreCase (makerHost());
}

//==============================================================================
NotificationList::NotificationEntry::NotificationEntry() = default;

NotificationList::NotificationEntry::~NotificationEntry() = default;

void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& body,
                                                      const juce::String& newLink, const juce::String& id)
{
    text.clear();
    text.append (title + "\n", juce::Font (juce::Font::getDefaultSansSerifFontName(), textHeight, juce::Font::bold));
    text.append (body + "\n", juce::Font (textHeight));
    link = newLink;
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
    // Colours the text present at this point, so it must follow both appends.
    text.setColour (juce::Colour (textColour));

    // Only a link that a click will really open shows the pointing hand.
    setMouseCursor (isOpenableLink (link) ? juce::MouseCursor::PointingHandCursor
                                          : juce::MouseCursor::NormalCursor);

    using artwork::Icon;
    Icon picture = Icon::notificationNews;
    iconKind = IconKind::news;

    // The match is case-sensitive and the download word is tested first: an id holding both words
    // gets the download icon, one holding neither keeps the news icon.
    if (id.contains (downloadIconWord))
    {
        picture = Icon::notificationDownload;
        iconKind = IconKind::download;
    }
    else if (id.contains (faceIconWord))
    {
        picture = Icon::notificationFace;
        iconKind = IconKind::face;
    }

    icon = artwork::makeIcon (picture);

    if (icon != nullptr)
    {
        icon->replaceColour (juce::Colours::black, juce::Colour (textColour));
        addAndMakeVisible (*icon);
        icon->setTransformToFit (iconArea, juce::RectanglePlacement::centred);
    }
    else
    {
        iconKind = IconKind::none;
    }

    repaint();
}

void NotificationList::NotificationEntry::setLast (bool isLastRow)
{
    if (last != isLastRow)
    {
        last = isLastRow;
        repaint();
    }
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    if (isOpenableLink (link))
        PlatformServices::get().openUrl (juce::URL (link));
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    if (hover)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                         .brighter (hoverBrightening).withAlpha (hoverAlpha));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) juce::jmax (0, h - bottomMargin), cornerSize);
    }

    // In a row 282 wide the text runs from x = 26 to 278; jmax() keeps a tiny row from producing a
    // negative size.
    text.draw (g, juce::Rectangle<int> (textLeft, textTop, juce::jmax (0, w - textRightMargin),
                                        juce::jmax (0, h - bottomMargin)).toFloat());

    if (! last)
    {
        g.setColour (juce::Colour (textColour));
        g.drawLine (0.0f, (float) (h - separatorAboveBottom), (float) w, (float) (h - separatorAboveBottom));
    }
}

//==============================================================================
NotificationList::NotificationList() = default;

NotificationList::~NotificationList()
{
    clear();
}

void NotificationList::addNotification (const juce::String& title, const juce::String& body,
                                        const juce::String& link, const juce::String& id)
{
    auto* row = rows.add (std::make_unique<NotificationEntry>());
    addAndMakeVisible (row);

    const int n = rows.size();
    // Row n starts at (n - 1) * 64: the third lies at y = 128 and makes the list 192 high.
    row->setBounds (0, (n - 1) * rowHeight, getWidth(), rowHeight);
    row->setContent (title, body, link, id);
    setBounds (getX(), getY(), getWidth(), n * rowHeight);

    // A new row starts out as the last one, so the row before it has to give up the flag and gain
    // its separator.
    if (n > 1)
        rows[n - 2]->setLast (false);
}

void NotificationList::clear()
{
    // remove() deletes the row as well, and going backwards keeps the remaining indices valid. The
    // list's own height stays as it was; NotificationWindow sets it to 0.
    for (int i = rows.size(); --i >= 0;)
        rows.remove (i);

    rows.clear (true);
}

void NotificationList::resized()
{
    for (auto* row : rows)
        row->setSize (getWidth(), rowHeight);
}

} // namespace ostrel
