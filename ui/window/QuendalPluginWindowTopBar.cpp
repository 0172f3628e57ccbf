#include "QuendalPluginWindow.h"
#include "FaceplateLayout.h"
#include "QuendalPresetActions.h"

#include "../../engine/QuendalProcessor.h"
#include "../components/OstrelTopBox.h"
#include "../look/Artwork.h"
#include "../look/OstrelLookAndFeel.h"
#include "../look/SharedData.h"
#include "../panels/ComboboxSubmenu.h"
#include "../panels/NotificationWindow.h"
#include "../panels/OstrelTopNotificationAmount.h"
#include "../platform/PlatformServices.h"
#include "../widgets/OstrelButton.h"

namespace
{
    using namespace QuendalFaceplate;
    using ostrel::artwork::TopBarButton;
    using Safe = juce::Component::SafePointer<QuendalPluginWindow>;

    /** Top-bar pictures are drawn at half their pixel size. */
    constexpr int pictureDivisor = 2;
    constexpr int menuItemHeight = 24;
    constexpr juce::uint32 logoMenuIconColour = 0xff202020;
    // The colour to look for when an icon is recoloured: replaceColour changes exact matches, so
    // parts drawn in another colour keep it.
    constexpr juce::uint32 svgBlack = 0xff000000;

    // Save, delete and randomizer follow the browser's right edge, one button pitch apart.
    constexpr int saveAfterBrowser = 1, deleteAfterBrowser = 33, randomizerAfterBrowser = 65;

    // The badge sits on the bell's upper right; it is first given a taller box, then
    // its own size at the same place.
    constexpr juce::Point<int> badgeOffset { 12, -3 };
    constexpr int badgeFirstWidth = 10, badgeFirstHeight = 20;

    // The notification panel hangs from a point on the bell's right.
    constexpr juce::Point<int> notificationAnchorOffset { 19, 3 };

    /** Each button's pair in topBarImages: the pressed picture, then the normal one. */
    const juce::Image& pressedPicture (const QuendalPluginWindow& w, TopBarButton b)  { return w.topBarImages[(size_t) b * 2]; }
    const juce::Image& normalPicture (const QuendalPluginWindow& w, TopBarButton b)   { return w.topBarImages[(size_t) b * 2 + 1]; }
    // The enum value is the row number, so the topBarButtons table must follow the order of
    // TopBarButton.
    const Bounds& placeOf (TopBarButton b)                                            { return topBarButtons[(size_t) b].bounds; }
    const char* titleOf (TopBarButton b)                                              { return topBarButtons[(size_t) b].title; }

    // Keeps the widget of an earlier build instead of replacing it, so a rebuild sets up the same
    // object again and pointers to it stay valid.
    template <typename T>
    T& ensure (std::unique_ptr<T>& member)
    {
        if (member == nullptr)
            member = std::make_unique<T>();

        return *member;
    }

    // Translates the link table's own icon names into artwork icons. A new LinkIcon needs a case
    // here, or it falls through to the maker's logo.
    ostrel::artwork::Icon iconFor (QuendalPresetActions::LinkIcon icon)
    {
        using L = QuendalPresetActions::LinkIcon;
        using I = ostrel::artwork::Icon;

        switch (icon)
        {
            case L::makerLogo: return I::makerLogo;
            case L::chat:      return I::serviceChat;
            case L::photo:     return I::servicePhoto;
            case L::cloud:     return I::serviceCloud;
            case L::thumbsUp:  return I::serviceThumbsUp;
            case L::play:      return I::servicePlay;
        }

        return I::makerLogo;
    }

    void styleTopBox (ostrel::OstrelTopBox& box, const Bounds& b)
    {
        box.setBounds (b.x, b.y, b.w, b.h);
        box.fillColour = juce::Colour (topBoxFillColour);
        box.outlineColour = juce::Colour (topBoxOutlineColour);
        box.edgeColour = juce::Colour (topBoxEdgeColour).withAlpha (topBoxEdgeAlpha);
        // The colours above are written straight into fields, so the repaint has to be asked for.
        box.repaint();
    }

    /** Writes the preset and makes it current, or says why it could not. */
    void savePresetAs (QuendalPluginWindow& window, const juce::File& file)
    {
        const auto error = window.processor->savePresetFile (file);

        if (error.isNotEmpty())
        {
            ostrel::PlatformServices::get().showMessage (juce::MessageBoxIconType::NoIcon,
                                                         QuendalPresetActions::saveErrorTitle, error, &window);
            return;
        }

        window.presetBox->selectPreset (file.getFullPathName(), false, true);

        window.processor->shared.setCurrentPreset (file.getFullPathName());
    }
}

//==============================================================================
void QuendalPluginWindow::loadTopBarImages()
{
    for (int button = 0; button < ostrel::artwork::topBarButtonCount; ++button)
    {
        // Fills the layout that pressedPicture and normalPicture read: for button 2, the pressed
        // picture goes to index 4 and the normal one to index 5.
        for (const bool pressed : { true, false })
        {
            const auto data = ostrel::artwork::topBarPicture ((TopBarButton) button, pressed);
            // A picture without data becomes a null image, so the slots after it keep their
            // places.
            topBarImages[(size_t) (button * 2 + (pressed ? 0 : 1))]
                = data.data != nullptr ? juce::ImageFileFormat::loadFrom (data.data, data.size) : juce::Image();
        }
    }
}

void QuendalPluginWindow::buildTopBar()
{
    // 1. The faceplate refills the lists.
    knobList.clear();
    buttonList.clear();
    boxList.clear();
    panelList.clear();

    // 2. The faceplate's background, behind everything.
    addAndMakeVisible (background, 0);
    background.setImage (processor->sharedData->getPicture (ostrel::artwork::Picture::background));
    background.setBounds (getLocalBounds());
    background.setInterceptsMouseClicks (false, false);

    // 3. Logo.
    logoDrawable = ostrel::artwork::makeIcon (ostrel::artwork::Icon::makerLogo);

    if (logoDrawable != nullptr)
    {
        addAndMakeVisible (*logoDrawable);
        logoDrawable->setTransformToFit ({ (float) logo.x, (float) logo.y, (float) logo.w, (float) logo.h },
                                         juce::RectanglePlacement::centred);
        logoDrawable->replaceColour (juce::Colour (svgBlack), juce::Colour (topBarTextColour));
    }

    // 4. Product name.
    addAndMakeVisible (productNameLabel);
    productNameLabel.setName ("pluginName");
    productNameLabel.setBounds (productName.x, productName.y, productName.w, productName.h);
    productNameLabel.setJustificationType (juce::Justification::left);
    productNameLabel.setInterceptsMouseClicks (false, false);
    productNameLabel.setText (processor->getName().toUpperCase(), juce::dontSendNotification);
    productNameLabel.setColour (juce::Label::textColourId, juce::Colour (topBarTextColour));

    // 5. One invisible button over logo and name.
    auto& logoButtonRef = ensure (logoButton);
    addAndMakeVisible (logoButtonRef);
    logoButtonRef.setBounds (0, 0, productNameLabel.getWidth() + logoButtonExtraWidth, logoButtonHeight);
    logoButtonRef.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButtonRef.onClick = [this] { onLogoClicked(); };

    // 6. Left box, centred.
    auto& leftBox = ensure (topBoxes[0]);
    addAndMakeVisible (leftBox);
    styleTopBox (leftBox, { (getWidth() - leftTopBox.w) / 2 - 1, leftTopBox.y, leftTopBox.w, leftTopBox.h });

    const auto setUpButton = [this] (std::unique_ptr<ostrel::OstrelButton>& member, TopBarButton which,
                                     int x, int y, std::function<void()> action, bool toggles = false)
    {
        auto& button = ensure (member);
        addAndMakeVisible (button);
        button.setupImageButton (normalPicture (*this, which), pressedPicture (*this, which), x, y, this);

        if (toggles)
            button.setClickingTogglesState (true);

        button.placeLockBadge (pictureDivisor);
        button.setTitle (titleOf (which));
        button.onClick = std::move (action);
        return &button;
    };

    // 7. Previous and next, at the left box's edge.
    const int arrowsX = leftBox.getX() + 2;
    setUpButton (previousButton, TopBarButton::previous, arrowsX, placeOf (TopBarButton::previous).y, [this] { onPreviousPreset(); });
    setUpButton (nextButton, TopBarButton::next, arrowsX, placeOf (TopBarButton::next).y, [this] { onNextPreset(); });

    // 8. Preset browser: it builds its menu here.
    auto& browser = ensure (presetBox);
    addAndMakeVisible (browser);
    browser.setBounds (nextButton->getRight(), presetBrowser.y, presetBrowser.w, presetBrowser.h);
    browser.addChangeListener (this);

    browser.selectPreset (processor->shared.getCurrentPreset(), false, true);
    browser.setTitle ("Preset Box");

    if (processor->lookAndFeel != nullptr)
        browser.applyLookAndFeel (*processor->lookAndFeel);

    // 9. Save, delete and randomizer after the browser.
    const int y = placeOf (TopBarButton::save).y;
    setUpButton (saveButton, TopBarButton::save, browser.getRight() + saveAfterBrowser, y, [this] { onSavePreset(); });
    setUpButton (deleteButton, TopBarButton::remove, browser.getRight() + deleteAfterBrowser, y, [this] { onDeletePreset(); });
    setUpButton (randomizerButton, TopBarButton::randomizer, browser.getRight() + randomizerAfterBrowser, y, [this] { onRandomize(); });

    // 10. Right box.
    auto& rightBox = ensure (topBoxes[1]);
    addAndMakeVisible (rightBox);
    styleTopBox (rightBox, rightTopBox);

    // 11. Notifications: its toggle state shows the notification window.
    const auto& n = placeOf (TopBarButton::notifications);
    setUpButton (notificationsButton, TopBarButton::notifications, n.x, n.y, [this] { onNotificationsClicked(); }, true);

    // 12. Badge with the number of new notifications.
    auto& badge = ensure (notificationBadge);
    addAndMakeVisible (badge);
    badge.setBounds (n.x + badgeOffset.x, n.y + badgeOffset.y, badgeFirstWidth, badgeFirstHeight);
    badge.setSize (QuendalFaceplate::notificationBadge.w, QuendalFaceplate::notificationBadge.h);
    badge.setCount (processor->getNotifications().getNewCount());
    badge.repaint();

    // 13.
    if (notificationWindow != nullptr)
        notificationWindow->setAnchor (n.x + notificationAnchorOffset.x, n.y + notificationAnchorOffset.y);

    // 14. Options.
    const auto& o = placeOf (TopBarButton::options);
    setUpButton (optionsButton, TopBarButton::options, o.x, o.y, [this] { onOptionsClicked(); });

    // 15. Bypass: locked for good, so presets and the randomizer never switch it.
    auto& bypass = ensure (bypassButton);
    buttonList.add (&bypass);
    addAndMakeVisible (bypass);
    const auto& b = placeOf (TopBarButton::bypass);
    bypass.attachParameter (processor->parameter (QuendalParameters::dspBypass),
                            normalPicture (*this, TopBarButton::bypass), pressedPicture (*this, TopBarButton::bypass), b.x, b.y);
    bypass.addListeners (this, nullptr);
    bypass.lockable = false;
    bypass.locked = true;
    bypass.placeLockBadge (pictureDivisor);
    bypass.lockBadge.setVisible (false);
    bypass.setTitle (titleOf (TopBarButton::bypass));

    // 16. Logo menu: every entry opens one fixed page of the maker's site.
    logoMenu.clear();

    for (size_t i = 0; i < QuendalPresetActions::logoLinks.size(); ++i)
    {
        const auto& link = QuendalPresetActions::logoLinks[i];
        juce::PopupMenu::Item item (link.text);

        if (auto icon = ostrel::artwork::makeIcon (iconFor (link.icon)))
        {
            icon->replaceColour (juce::Colour (svgBlack), juce::Colour (logoMenuIconColour));
            item.setImage (std::move (icon));
        }

        item.setAction ([safe = Safe (this), address = juce::String (link.address)]
        {
            if (safe != nullptr)
                safe->openWebLink (address);
        });

        logoMenu.addItem (std::move (item));

        if (i == 0)
            logoMenu.addSeparator();
    }
}

//==============================================================================
void QuendalPluginWindow::onLogoClicked()
{
    showLogoMenu();
}

void QuendalPluginWindow::showLogoMenu()
{
    logoMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (logoButton.get())
                                                      .withStandardItemHeight (menuItemHeight));
}

void QuendalPluginWindow::openWebLink (const juce::String& address)
{
    // Opens nothing but addresses from the link table; any other is dropped without a message.
    if (QuendalPresetActions::isLogoLink (address))
        ostrel::PlatformServices::get().openUrl (juce::URL (address));
}

void QuendalPluginWindow::onPreviousPreset()
{
    // presetBox is used without a check because buildTopBar creates it in the same call as the
    // arrow buttons, before a click can arrive.
    presetBox->selectPreviousPreset();
}

void QuendalPluginWindow::onNextPreset()
{
    presetBox->selectNextPreset();
}

void QuendalPluginWindow::onSavePreset()
{
    const auto suggested = QuendalPresetActions::suggestedSaveFile (settings.getPresetsFolder(),
                                                                    presetBox->getCurrentPresetPath());

    saveDialog.reset();
    saveDialog = ostrel::PlatformServices::get().chooseFileToSave (QuendalPresetActions::saveDialogTitle, suggested,
                                                                   QuendalPresetActions::presetPattern,
                                                                   [this] (const juce::File& chosen)
    {
        // The dialog dies with the window, so its answer always finds it.
        onPresetFileChosen (chosen);
    });
}

void QuendalPluginWindow::onPresetFileChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto file = QuendalPresetActions::presetFileToSave (chosen);

    // The dialog asked about the name as typed; the file with the extension appended
    // may exist and has not been asked about yet.
    if (file != chosen && file.exists())
    {
        ostrel::PlatformServices::get().askOkCancel (juce::MessageBoxIconType::WarningIcon,
                                                     QuendalPresetActions::replaceTitle,
                                                     "\"" + file.getFileName() + "\" already exists. Replace it?", this,
                                                     [safe = Safe (this), file] (bool ok)
        {
            if (! ok)
                return;

            if (safe != nullptr)
                savePresetAs (*safe, file);
            else
                ostrel::PlatformServices::get().showMessage (juce::MessageBoxIconType::WarningIcon,
                                                             QuendalPresetActions::saveErrorTitle,
                                                             QuendalPresetActions::windowClosedBeforeSave, nullptr);
        });
        return;
    }

    savePresetAs (*this, file);
}

void QuendalPluginWindow::onDeletePreset()
{
    const auto path = presetBox->getCurrentPresetPath();

    // The file is fixed now, when the user is asked about it: the browser may show
    // another preset by the time the answer comes.
    const auto asked = QuendalPresetActions::deletablePresetFile (path, settings.getPresetsFolder());

    ostrel::PlatformServices::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon,
                                                 QuendalPresetActions::deleteTitle,
                                                 QuendalPresetActions::deleteQuestion (path), this,
                                                 [safe = Safe (this), asked] (bool ok)
    {
        // Passes a refusal on too: confirmDeletePreset decides what the answer means.
        if (safe != nullptr)
            safe->confirmDeletePreset (ok, asked);
    });
}

void QuendalPluginWindow::confirmDeletePreset (bool ok, const juce::File& asked)
{
    if (ok)
        onDeletePresetConfirmed (asked);
}

void QuendalPluginWindow::onDeletePresetConfirmed (const juce::File& asked)
{
    // Checked again: the file may have been swapped for a folder or a link meanwhile.
    const auto file = QuendalPresetActions::deletablePresetFile (asked.getFullPathName(), settings.getPresetsFolder());

    // Both conditions are needed. Two empty files compare equal, so if the preset may not be
    // deleted, the second check alone would let an empty file through to deleteFile. The second
    // stops the deletion when the new check yields a different file from the one the user was
    // asked about.
    if (file != juce::File() && file == asked)
        file.deleteFile();

    // Done whether or not a file was deleted, so the menu is brought up to date with the folder in
    // either case.
    presetBox->rebuildMenu (true);
}

void QuendalPluginWindow::onRandomize()
{
    randomize();
}

void QuendalPluginWindow::onNotificationsClicked()
{
    if (notificationWindow == nullptr)
        return;

    // The window keeps its entries between clicks, so without this a second click would add the
    // same ones again.
    notificationWindow->clearNotifications();

    settings.loadGlobalStore();
    // A key that was never stored counts as on.
    const bool notificationsOn = settings.getGlobalBool (ostrel::PluginNotifications::enabledKey, true);

    if (! notificationsOn)
    {
        notificationWindow->addNotification (ostrel::NotificationWindow::notificationsOffNotice());
        notificationWindow->showNotifications();
        // Leaves before the badge and the new count are touched, so news that was not shown still
        // counts as new.
        return;
    }

    auto& service = processor->getNotifications();
    // A copy of the list, so the loop and the check for emptiness see the same entries.
    const auto entries = service.getNotifications();

    for (const auto& entry : entries)
        notificationWindow->addNotification (entry);

    // Gives the window one line to show instead of opening it blank.
    if (entries.empty())
        notificationWindow->addNotification (ostrel::NotificationWindow::emptyListNotice());

    notificationWindow->showNotifications();

    if (notificationBadge != nullptr)
    {
        notificationBadge->setSize (QuendalFaceplate::notificationBadge.w, QuendalFaceplate::notificationBadge.h);
        notificationBadge->setCount (0);
        notificationBadge->repaint();
    }

    // Resets the service's count along with the badge. If just the badge were cleared, the next
    // buildTopBar would read the old number and show it again.
    service.resetNewCount();
}

void QuendalPluginWindow::onOptionsClicked()
{
    showOptionsMenu();
}
