/*
 * Builds the plug-in window's scenes. All but routingDiagrams go through editorScene, which
 * creates a processor, changes it if asked, opens the editor, lets the message loop run and then
 * acts on the open window. The scene's owner keeps processor and editor alive and takes them down
 * in order, so the raw component pointer is good only as long as that owner. routingDiagrams needs
 * no processor and lays its diagrams out in a plain component. The code drives JUCE components and
 * runs the message loop, so it belongs on the message thread.
 */
#include "WindowScenes.h"

#include "engine/QuendalProcessor.h"
#include "ui/look/OstrelLookAndFeel.h"
#include "ui/look/SharedData.h"
#include "ui/components/LoadingOverlay.h"
#include "ui/panels/AboutWindow.h"
#include "ui/panels/ComboboxSubmenu.h"
#include "ui/panels/NotificationWindow.h"
#include "ui/panels/OstrelTopNotificationAmount.h"
#include "ui/widgets/OstrelButton.h"
#include "ui/window/QuendalEditor.h"
#include "ui/window/QuendalPluginWindow.h"

namespace render_tool
{

namespace
{
    // Used twice: for the loop run before `after`, and as the default settle time before the
    // snapshot.
    constexpr int editorSettleMs = 500;
    constexpr int menuSettleMs = 0;      // a headless menu closes itself within a few ms: nothing has the focus
    // One column for each combination of the two flags, direct and send.
    constexpr int diagramColumns = 4;
    constexpr int diagramModes = 5;
    constexpr int diagramWidth = 166, diagramHeight = 79;     // as on the faceplate
    // A diagram leaves (200 - 166) / 2 = 17 pixels on either side, and 110 - 20 - 79 = 11 below
    // it.
    constexpr int cellWidth = 200, cellHeight = 110, captionHeight = 20;

    // A single left press, with `where` in the target's own coordinates. The scenes hand it
    // straight to mouseDown, so no hit test or window focus is involved.
    juce::MouseEvent pressAt (juce::Component& target, juce::Point<float> where)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, juce::Time::getCurrentTime(),
                                 where, juce::Time::getCurrentTime(), 1, false);
    }

    /** A fresh processor and its editor; `before` runs on the processor before the
        editor opens, `after` on the open window. */
    Scene editorScene (std::function<void (QuendalProcessor&)> before,
                       std::function<void (QuendalPluginWindow&, QuendalProcessor&)> after,
                       int settleAfter = editorSettleMs)
    {
        struct Holder
        {
            // Declared before the editor, so that it is also destroyed after it.
            QuendalProcessor processor;
            std::unique_ptr<juce::AudioProcessorEditor> editor;
        };
        auto holder = std::make_shared<Holder>();

        // Callers pass {} for a step they don't need; calling an empty std::function would throw.
        if (before)
            before (holder->processor);

        // The artwork is in, as it is by the time a user reaches for anything.
        holder->processor.sharedData->requestPictures ({});
        // createEditor hands over ownership of a raw pointer. The cast below is unchecked and
        // relies on this processor creating a QuendalEditor.
        holder->editor.reset (holder->processor.createEditor());
        auto* window = static_cast<QuendalEditor*> (holder->editor.get())->getWindow();

        if (after)
        {
            // Its first polls and paints, as a user's first look finds them.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (editorSettleMs);
            after (*window, holder->processor);
        }

        auto* component = holder->editor.get();
        // The deleter frees nothing through its pointer; it holds the Holder itself and ends it in
        // steps. Open menus go first, while the editor they were opened from still exists, then
        // the editor, then the processor with the last reference. It is mutable because it resets
        // its own capture.
        std::shared_ptr<void> owner (holder.get(), [keep = holder] (void*) mutable
        {
            juce::PopupMenu::dismissAllActiveMenus();
            keep->editor.reset();
            keep.reset();
        });
        return { owner, component, settleAfter };
    }

    void setSwitch (QuendalProcessor& p, QuendalParameters::Index index, bool on)
    {
        // The parameter takes a normalised value, so a switch goes to one end of 0 to 1.
        p.parameter (index)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }
}

Scene editorOptionsMenu()
{
    return editorScene ({}, [] (QuendalPluginWindow& w, QuendalProcessor&) { w.showOptionsMenu(); }, menuSettleMs);
}

Scene editorOptionsMenuAt (double scale)
{
    // Set before the editor is created, so the window opens with the scale already in place.
    return editorScene ([scale] (QuendalProcessor& p) { p.shared.setWindowScale (scale); },
                        [] (QuendalPluginWindow& w, QuendalProcessor&) { w.showOptionsMenu(); }, menuSettleMs);
}

Scene editorLogoMenu()
{
    return editorScene ({}, [] (QuendalPluginWindow& w, QuendalProcessor&) { w.showLogoMenu(); }, menuSettleMs);
}

Scene editorPresetMenu()
{
    return editorScene ({}, [] (QuendalPluginWindow& w, QuendalProcessor& p)
    {
        // A folder of its own, gone with the process: the user's presets stay untouched.
        struct Scratch
        {
            // Runs when the process's static objects are destroyed, not when the scene ends.
            ~Scratch()  { folder.deleteRecursively(); }
            juce::File folder = juce::File::createTempFile ("presets");
        };
        // Static because the preset box keeps using this path after the lambda returns. Building
        // the scene again in the same process reuses the folder.
        static const Scratch scratch;
        const auto& folder = scratch.folder;
        // createTempFile only picks an unused name. This call creates the missing parent too, so
        // it has to come before the first preset is saved.
        folder.getChildFile ("Factory").createDirectory();
        for (const auto* name : { "Tape Slap", "Wide Ping", "Dub Spring" })
            p.savePresetFile (folder.getChildFile (juce::String (name) + ".kvp"));
        for (const auto* name : { "Long Tails", "Short Rooms" })
            p.savePresetFile (folder.getChildFile ("Factory").getChildFile (juce::String (name) + ".kvp"));

        // The files and the root must be in place before the rebuild, and the rebuild must precede
        // the press that opens the menu.
        w.presetBox->customRoot = folder.getFullPathName();
        w.presetBox->rebuildMenu (false);
        w.presetBox->mouseDown (pressAt (*w.presetBox, w.presetBox->getLocalBounds().getCentre().toFloat()));
    }, menuSettleMs);
}

Scene editorNotifications (int entries)
{
    return editorScene ({}, [entries] (QuendalPluginWindow& w, QuendalProcessor&)
    {
        // Zero goes through the window's own click handler and leaves its list alone; other counts
        // replace the list first.
        if (entries == 0)
        {
            w.onNotificationsClicked();
            return;
        }

        w.notificationWindow->clearNotifications();
        const juce::StringArray titles { "Quendal 1.0.1 is out", "Tape echoes, explained", "A preset pack for dub",
                                         "Winter sale", "New manual pages" };
        // Titles repeat after the fifth: with 7 entries, the last two take titles 0 and 1. The
        // index passed last stays different for each entry.
        for (int i = 0; i < entries; ++i)
            w.notificationWindow->addNotification (titles[i % titles.size()],
                                                   "Read what changed and where to find it on our site.",
                                                   "https://www.kelvaro.com/news", juce::String (i));
        w.notificationWindow->showNotifications();
    });
}

Scene editorAbout()
{
    return editorScene ({}, [] (QuendalPluginWindow& w, QuendalProcessor&)
    {
        // Comes first, because the panel's bounds are read next to find the logo.
        w.onAboutClicked();
        auto& about = *w.aboutPanel;
        const auto band = about.getPanelBounds().withTrimmedTop (AboutWindow::logoTop).withHeight (AboutWindow::logoHeight);
        // Four separate presses, each reporting a click count of one.
        for (int i = 0; i < 4; ++i)
            about.mouseDown (pressAt (about, band.getCentre().toFloat()));
    });
}

Scene editorLoading()
{
    return editorScene ({}, [] (QuendalPluginWindow& w, QuendalProcessor&)
    {
        // The overlay as a refresh shows it; the refresh itself is not started, so it stays.
        w.loadingOverlay->setVisible (true);
        // With a settle time of 500 ms, a 350 ms timer comes due once before the snapshot.
        w.loadingOverlay->startTimer (350);
    });
}

Scene editorBadge()
{
    return editorScene ({}, [] (QuendalPluginWindow& w, QuendalProcessor&)
    {
        // Sets the badge's count directly; no entries are added to the notification window.
        w.notificationBadge->setCount (3);
        w.notificationBadge->repaint();
    });
}

Scene editorEchoLinesOff()
{
    // The switches change before the editor exists. With no `after` step, the first loop run is
    // skipped and only the settle time remains.
    return editorScene ([] (QuendalProcessor& p)
    {
        p.panel = true;
        setSwitch (p, QuendalParameters::echoAEnable, false);
        setSwitch (p, QuendalParameters::echoBEnable, false);
    }, {});
}

Scene routingDiagrams()
{
    struct Holder : juce::Component
    {
        Holder()
        {
            lnf.makeDefaultForFonts();
            setSize (cellWidth * diagramColumns, cellHeight * diagramModes);

            for (int mode = 0; mode < diagramModes; ++mode)
            {
                for (int column = 0; column < diagramColumns; ++column)
                {
                    // The column number's bits are the flags: 0 is neither, 1 direct, 2 send, 3
                    // both.
                    const bool direct = (column & 1) != 0, send = (column & 2) != 0;
                    auto* diagram = diagrams.add (new CoilModeGraphic());
                    // Column 2 of mode 3 lands at x = 2 * 200 + 17 = 417 and y = 3 * 110 + 20 =
                    // 350, just under its caption.
                    diagram->setBounds (column * cellWidth + (cellWidth - diagramWidth) / 2,
                                        mode * cellHeight + captionHeight, diagramWidth, diagramHeight);
                    diagram->setRouting (mode, direct, send);
                    addAndMakeVisible (diagram);
                    // Added row by row, so a caption's index is mode * diagramColumns + column;
                    // paint relies on that order.
                    captions.add (juce::String (mode) + (direct ? "  direct" : "  -") + (send ? "  send" : "  -"));
                }
            }
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff1f2020));
            g.setColour (juce::Colours::lightgrey);
            g.setFont (12.0f);

            // Turns the index back into a cell: caption 6, "1  -  send", has column 2 and row 1,
            // so it is drawn at (400, 110).
            for (int i = 0; i < captions.size(); ++i)
                g.drawText (captions[i], (i % diagramColumns) * cellWidth, (i / diagramColumns) * cellHeight,
                            cellWidth, captionHeight, juce::Justification::centred);
        }

        // Declared before the diagrams, so it outlives them on destruction.
        ostrel::OstrelLookAndFeel lnf;
        juce::OwnedArray<CoilModeGraphic> diagrams;
        juce::StringArray captions;
    };

    auto holder = std::make_shared<Holder>();
    // Owner and component are the same object here, and no message loop time is asked for.
    return { holder, holder.get(), 0 };
}

} // namespace render_tool
