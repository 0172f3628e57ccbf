/*
 * Builds the pieces of UI that the render tool draws and names them in one table. A scene function
 * returns a Scene: an owner that keeps the objects alive, the component to snapshot, and the
 * milliseconds to run the message loop beforehand unless --wait overrides it. Single widgets and
 * panels sit in a local Holder derived from Backdrop and go through sceneOf, while the
 * whole-editor scenes here go through editorOpening. The render tool's main looks an entry up by
 * name, calls its make, lets the loop run, takes the snapshot and then drops the Scene, whose
 * owner takes things down in a set order. JUCE must be initialised before a scene is made.
 */
#include "Scenes.h"
#include "WindowScenes.h"

#include "engine/QuendalProcessor.h"
#include "ui/look/OstrelLookAndFeel.h"
#include "ui/components/OstrelBubble.h"
#include "ui/components/OstrelLabel.h"
#include "ui/components/LoadingOverlay.h"
#include "ui/components/RoundedBox.h"
#include "ui/components/OstrelTopBox.h"
#include "ui/components/RoundedBoxBack.h"
#include "ui/components/RoundedBoxFront.h"
#include "ui/look/Artwork.h"
#include "ui/look/SharedData.h"
#include "ui/widgets/OstrelKnob.h"
#include "ui/widgets/OstrelBubbleKnob.h"
#include "ui/widgets/OstrelBubbleEditValueKnob.h"
#include "ui/widgets/OstrelBox.h"
#include "ui/widgets/OstrelButton.h"
#include "core/parameters/OstrelParameterBool.h"
#include "core/parameters/OstrelParameterChoice.h"
#include "core/parameters/OstrelParameterFloat.h"
#include "ui/window/QuendalPresetActions.h"
#include "support/DialogsAsShown.h"

namespace render_tool
{

namespace
{
    constexpr juce::uint32 faceplateArgb = 0xff2a2d30;
    constexpr juce::uint32 captionArgb = 0xffd2d2d2;   // the faceplate's caption grey
    constexpr int stripFrames = 129;                   // every knob strip's
    constexpr float bubbleOffsetY = -7.0f;             // the faceplate's bubbles overlap their knob

    /** A dark stand-in faceplate under the piece, so that light-on-dark reads as it will. */
    struct Backdrop : juce::Component
    {
        Backdrop()  { lnf.makeDefaultForFonts(); }   // as the editor factory does
        void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (faceplateArgb)); }
        // As a member of the base it is built before the widgets of a derived Holder and destroyed
        // after them, so they can use it throughout their lives.
        ostrel::OstrelLookAndFeel lnf;
    };

    // Wraps a finished Holder as a Scene. The holder has been constructed by the time this runs,
    // so a constructor that needs the look-and-feel in place has to set it itself.
    template <typename Holder>
    Scene sceneOf (std::shared_ptr<Holder> holder, int settle = 0)
    {
        // The holder points at its own member here, a tie that has to be undone before the holder
        // goes; the owner's deleter below does that.
        holder->setLookAndFeel (&holder->lnf);
        auto* component = holder.get();
        // The look-and-feel must outlive its use by the component.
        std::shared_ptr<void> owner (holder.get(), [keep = holder] (void*) mutable
        {
            // The owner deletes nothing itself: its deleter holds a second shared_ptr to the
            // holder. When the last copy of the owner goes, the look-and-feel is detached while
            // the component is still whole, and then the reset lets the holder be destroyed. The
            // lambda is mutable so that it can reset its own capture.
            keep->setLookAndFeel (nullptr);
            keep.reset();
        });
        return { owner, component, settle };
    }

    /** A fresh processor and its editor; `before` runs on the processor first. With
        the artwork decoded before the editor opens, as every opening after the
        process's first finds it; without, as the first one opens, under its overlay. */
    Scene editorOpening (std::function<void (QuendalProcessor&)> before, bool artworkDecoded, int settle)
    {
        struct Holder
        {
            // Declared before the editor, so that even without the owner's deleter, for instance
            // when an exception leaves this function early, the editor is destroyed first and
            // never outlives its processor.
            QuendalProcessor processor;
            std::unique_ptr<juce::AudioProcessorEditor> editor;
        };
        auto holder = std::make_shared<Holder>();

        // An empty function, as `{}` gives, tests false and is skipped. It runs ahead of
        // createEditor so that the editor is constructed from a processor already in the wanted
        // state.
        if (before)
            before (holder->processor);

        if (artworkDecoded)
            holder->processor.sharedData->requestPictures ({});

        // createEditor hands over a raw pointer that the caller owns, so the unique_ptr takes it
        // at once. The component pointer in the Scene is only borrowed and is valid as long as the
        // owner is.
        holder->editor.reset (holder->processor.createEditor());
        auto* component = holder->editor.get();
        // Editor first, then processor: the order a host keeps.
        std::shared_ptr<void> owner (holder.get(), [keep = holder] (void*) mutable
        {
            keep->editor.reset();
            keep.reset();
        });
        return { owner, component, settle };
    }

    Scene editor()  { return editorOpening ({}, true, 500); }

    /** The editor as a user with these settings opens it: the lower panel's controls
        (panel) and a window scale. */
    Scene editorWith (bool panel, double scale)
    {
        // Both settings go on the processor before its editor exists, so the editor opens with
        // them instead of changing afterwards. The lambda captures by value, and editorOpening
        // calls it before returning.
        return editorOpening ([panel, scale] (QuendalProcessor& p)
        {
            p.panel = panel;
            p.shared.setWindowScale (scale);
        }, true, 500);
    }

    // Drawn at once: the pictures take far longer to decode than the snapshot.
    Scene editorFirstOpening()  { return editorOpening ({}, false, 0); }

    Scene components()
    {
        struct Holder : Backdrop
        {
            Holder()
            {
                setSize (520, 300);

                bubble.setBounds (20, 20, 200, 30);
                bubble.setFont (ostrel::OstrelLookAndFeel::regularFont (16.0f));
                bubble.setText ("Kelvaro DSP team");
                bubble.setAlpha (1.0f);
                addAndMakeVisible (bubble);

                title.setName ("pluginName");
                place (title, { 240, 15, 260, 40 }, "QUENDAL");
                // Children are painted in the order they are added, so the order of these calls is
                // the stacking order. The caption goes in after the back panel and before the
                // front one, which covers the same rectangle; moving it would hide it under the
                // back or lift it over the front.
                place (box, { 20, 70, 150, 90 });
                place (top, { 190, 70, 150, 40 });
                place (back, { 360, 70, 140, 90 });
                place (caption, { 380, 100, 100, 30 }, "between");   // between the back and the front
                place (front, { 360, 70, 140, 90 });

                // Steps the overlay by hand, because this scene has a settle of 0 and a timer
                // could hardly fire before the snapshot.
                for (int i = 0; i < 2; ++i)
                    overlay.timerCallback();
                place (overlay, { 20, 180, 480, 100 });
            }

            void place (juce::Component& c, juce::Rectangle<int> bounds)
            {
                c.setBounds (bounds);
                addAndMakeVisible (c);
            }

            // The three-argument form for labels: it sets text and colour, then passes on to the
            // two-argument form above, which positions and shows the label.
            void place (OstrelLabel& label, juce::Rectangle<int> bounds, const juce::String& text)
            {
                label.setText (text, juce::dontSendNotification);
                label.setColour (juce::Label::textColourId, juce::Colour (captionArgb));
                place (label, bounds);
            }

            ostrel::OstrelBubble bubble;
            OstrelLabel title, caption;
            ostrel::RoundedBox box;
            ostrel::OstrelTopBox top;
            ostrel::RoundedBoxBack back;
            ostrel::RoundedBoxFront front;
            ostrel::LoadingOverlay overlay;
        };
        return sceneOf (std::make_shared<Holder>());
    }

    Scene menu()
    {
        struct Holder : Backdrop
        {
            Holder()
            {
                setSize (360, 330);
                target.setBounds (20, 10, 80, 20);
                addAndMakeVisible (target);

                juce::PopupMenu sizes;
                // The numbers are item ids, which must not be 0, since JUCE reports 0 when a menu
                // closes without a choice. The two flags after the text are enabled and ticked, so
                // 150% is shown as the current size.
                sizes.addItem (21, "100%");
                sizes.addItem (22, "150%", true, true);

                // Set before the menu is shown, since the menu's window takes its look when it is
                // created. The Holder's own look-and-feel isn't in place yet at this point.
                menu.setLookAndFeel (&lnf);
                menu.addSectionHeader ("Parameter");
                menu.addItem (1, "Lock", true, true);
                menu.addItem (2, "Unlock all");
                menu.addItem (3, "Not now", false);
                menu.addSeparator();
                menu.addItem (4, "Copy state", true, false);
                menu.addItem (5, "Paste state");
                // The submenu is taken by value, so the local `sizes` may go out of scope when the
                // constructor ends.
                menu.addSubMenu ("Window size", sizes);
                menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withMinimumWidth (200));

                // Highlight the second item, as under the mouse.
                if (auto* window = juce::Component::getCurrentlyModalComponent (0))
                    for (int i = 0; i < 3; ++i)
                        window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            }

            // A destructor's body runs before the members and the base are destroyed, so open
            // menus are dismissed while the target component and the look-and-feel they refer to
            // still exist.
            ~Holder() override  { juce::PopupMenu::dismissAllActiveMenus(); }

            juce::Component target;
            juce::PopupMenu menu;
        };
        return sceneOf (std::make_shared<Holder>(), 50);
    }


    /** A mouse event at the middle of c, for the handlers a scene calls itself. */
    juce::MouseEvent eventAt (juce::Component& c)
    {
        // The position is relative to c, so c needs its bounds before this is called; without them
        // the event lands at (0, 0). The halving is done in integers: a component of 162 by 21
        // gives (81, 10).
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        // Made up as a plain move: no modifiers, zero pressure and tilt, c as both the target and
        // the originator, and the same place and time for the event and the mouse-down, with one
        // click and no drag.
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, centre, now, 1, false };
    }

    juce::Image pictureOf (ostrel::artwork::Picture which)
    {
        // Decodes the picture anew on each call. JUCE recognises the format from the bytes and
        // returns a null Image when it can't decode them.
        const auto png = ostrel::artwork::picture (which);
        return juce::ImageFileFormat::loadFrom (png.data, png.size);
    }

    std::unique_ptr<ostrel::OstrelParameterFloat> percentParameter (const juce::String& name, float value)
    {
        auto p = std::make_unique<ostrel::OstrelParameterFloat> (juce::ParameterID { name, 1 }, value, nullptr,
                                                                 ostrel::OstrelParameterFloat::percent, 0.0f, 1.0f);
        // setValue takes a normalised value, so callers pass 0 to 1, for instance 0.4 for a knob
        // at 40 percent. It is called directly because no host is there to be notified.
        p->setValue (value);
        return p;
    }

    /** The three knob sizes at minimum, middle and maximum, as the faceplate sets
        them up; the middle one shows its value bubble, the last its padlock, and the
        small one its edit-value bubble. */
    Scene knobs()
    {
        struct Holder : Backdrop
        {
            Holder()
            {
                setLookAndFeel (&lnf);   // before the widgets take fonts, colours and the menu's look from it
                setSize (380, 130);
                const std::pair<ostrel::artwork::Picture, float> rows[] = {
                    { ostrel::artwork::Picture::largeKnobStrip, 0.0f },
                    { ostrel::artwork::Picture::largeKnobStrip, 0.5f },
                    { ostrel::artwork::Picture::mediumKnobStrip, 1.0f },
                    { ostrel::artwork::Picture::smallKnobStrip, 0.3f },
                };

                for (size_t i = 0; i < std::size (rows); ++i)
                {
                    parameters[i] = percentParameter ("Knob " + juce::String ((int) i), rows[i].second);
                    auto& knob = knobsShown[i];
                    knob.setTextBoxMode (ostrel::OstrelKnob::TextBoxMode::valueBubble, this);
                    knob.bubbleOffsetY = bubbleOffsetY;
                    addAndMakeVisible (knob);
                    // The knobs stand 90 pixels apart, at x = 20, 110, 200 and 290, in a holder
                    // 380 wide. Another row needs a wider holder and larger arrays, since both
                    // arrays hold four.
                    knob.attachParameter (parameters[i].get(), pictureOf (rows[i].first), stripFrames,
                                          20 + 90 * (int) i, 15);
                    knob.placeLockBadge();
                }

                // The middle knob as under the mouse: its value bubble fades in (the settle lets it finish).
                knobsShown[1].hoverBubble = true;
                // The handler is called directly because no real mouse is over the knob. It comes
                // after attachParameter, so that eventAt finds a knob that has been placed.
                knobsShown[1].mouseEnter (eventAt (knobsShown[1]));
                knobsShown[2].setLocked (true);
                knobsShown[3].openEditBubble();
            }

            // Declared before the knobs, which are given raw pointers to these parameters: members
            // are destroyed in reverse order, so the knobs go first.
            std::array<std::unique_ptr<ostrel::OstrelParameterFloat>, 4> parameters;
            std::array<ostrel::OstrelKnob, 4> knobsShown;
        };
        auto holder = std::make_shared<Holder>();
        return sceneOf (holder, 400);
    }


    std::unique_ptr<ostrel::OstrelParameterChoice> choiceParameter (const juce::String& name, int index)
    {
        const juce::StringArray choices { "SPRING", "HOSE", "CORRUGATED" };
        auto p = std::make_unique<ostrel::OstrelParameterChoice> (juce::ParameterID { name, 1 }, 0.0f, nullptr, choices);
        // setValue expects 0 to 1, so the index is converted first; passing the index 2 as it
        // stands would be out of range.
        p->setValue (p->convertTo0to1 ((float) index));
        return p;
    }

    /** A picture box, a text box under the mouse (its chevrons shown) and a locked one. */
    Scene boxes()
    {
        struct Holder : Backdrop
        {
            Holder()
            {
                setLookAndFeel (&lnf);   // before the widgets take fonts, colours and the menu's look from it
                setSize (420, 200);

                for (int i = 0; i < 3; ++i)
                {
                    // The loop index also serves as the choice, so the boxes stand at SPRING, HOSE
                    // and CORRUGATED in turn.
                    parameters[(size_t) i] = choiceParameter ("Box " + juce::String (i), i);
                    auto& box = boxesShown[(size_t) i];
                    addAndMakeVisible (box);

                    // Item ids run from 1 to 3, because a JUCE combo box keeps 0 for nothing
                    // selected. Only the first box gets pictures; the others get a null Image and
                    // stay text boxes. The cast relies on the model pictures following one another
                    // in the enum from model0, in the same order as the choices.
                    for (int item = 0; item < 3; ++item)
                        box.addItemWithImage (parameters[(size_t) i]->getAllValueStrings()[item], item + 1,
                                              i == 0 ? pictureOf ((ostrel::artwork::Picture) ((int) ostrel::artwork::Picture::model0 + item))
                                                     : juce::Image());
                }

                boxesShown[0].attachParameter (parameters[0].get(), 20, 20, 166, 164);
                boxesShown[1].attachParameter (parameters[1].get(), 220, 40, 162, 21);
                boxesShown[2].attachParameter (parameters[2].get(), 220, 100, 162, 21);

                for (auto* box : { &boxesShown[1], &boxesShown[2] })
                    box->setArrows();

                boxesShown[1].mouseEnter (eventAt (boxesShown[1]));
                boxesShown[2].setLocked (true);
            }

            // As with the knobs, the parameters come before the widgets that point at them, so
            // that they are destroyed after them.
            std::array<std::unique_ptr<ostrel::OstrelParameterChoice>, 3> parameters;
            std::array<ostrel::OstrelBox, 3> boxesShown;
        };
        return sceneOf (std::make_shared<Holder>(), 200);
    }

    /** The three switch kinds off and on at half size, one locked, and a top-bar push button pressed. */
    Scene switches()
    {
        struct Holder : Backdrop
        {
            Holder()
            {
                setLookAndFeel (&lnf);   // before the widgets take fonts, colours and the menu's look from it
                setSize (330, 80);
                using P = ostrel::artwork::Picture;
                // Normal B, on A, as the faceplate pairs them.
                const std::pair<P, P> pictures[] = { { P::switchImageB, P::switchImageA },
                                                     { P::smallSwitchImageB, P::smallSwitchImageA },
                                                     { P::small2SwitchImageB, P::small2SwitchImageA } };
                int x = 15;

                // Two buttons per kind: i / 2 picks the pair of pictures and i % 2 the state. So i
                // = 3 is the small switch, turned on.
                for (size_t i = 0; i < switchesShown.size(); ++i)
                {
                    const bool on = i % 2 == 1;
                    parameters[i] = std::make_unique<ostrel::OstrelParameterBool> (
                        juce::ParameterID { "Switch " + juce::String ((int) i), 1 }, on, nullptr,
                        juce::StringArray { "off", "on" });
                    auto& button = switchesShown[i];
                    addAndMakeVisible (button);
                    // Set ahead of attachParameter, after which the button has the width that the
                    // next x is worked out from.
                    button.sizeDivisor = 2;
                    button.attachParameter (parameters[i].get(), pictureOf (pictures[i / 2].first),
                                            pictureOf (pictures[i / 2].second), x, 15);
                    // Lays the row out by actual widths with 15 pixels between: a button 40 wide
                    // at x = 15 puts the next one at 70. The width is valid only once
                    // attachParameter has run.
                    x += button.getWidth() + 15;
                }

                switchesShown[1].setLocked (true);
            }

            std::array<std::unique_ptr<ostrel::OstrelParameterBool>, 6> parameters;
            std::array<ostrel::OstrelButton, 6> switchesShown;
        };
        return sceneOf (std::make_shared<Holder>());
    }

    /** A locked knob's context menu with its lock submenu open, as a right click opens it. */
    Scene lockMenu()
    {
        struct Holder : Backdrop
        {
            Holder()
            {
                setLookAndFeel (&lnf);   // before the widgets take fonts, colours and the menu's look from it
                setSize (420, 220);
                parameter = percentParameter ("Echo Time", 0.4f);
                knob.setTextBoxMode (ostrel::OstrelKnob::TextBoxMode::valueBubble, this);
                addAndMakeVisible (knob);
                knob.attachParameter (parameter.get(), pictureOf (ostrel::artwork::Picture::largeKnobStrip),
                                      stripFrames, 20, 20);
                knob.placeLockBadge();
                knob.setLocked (true);
                knob.adoptMenuLookAndFeel (knob);   // as opening it from a press does
                // Built after setLocked, so that the menu is made from a knob that is already
                // locked, and before showMenuAsync, which shows what the menu holds at that
                // moment.
                knob.buildParameterMenu();
                knob.parameterMenu.showMenuAsync (juce::PopupMenu::Options()
                                                      .withTargetComponent (&knob)
                                                      .withStandardItemHeight (ostrel::WidgetLock::widgetMenuItemHeight));

                // Down to "Parameter Lock" and into it, as the mouse would.
                if (auto* window = juce::Component::getCurrentlyModalComponent (0))
                    for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::rightKey })
                        window->keyPressed (juce::KeyPress (key));
            }

            // Closes the menu while the knob it is attached to is still alive; the knob and its
            // parameter are destroyed after this body.
            ~Holder() override  { juce::PopupMenu::dismissAllActiveMenus(); }

            std::unique_ptr<ostrel::OstrelParameterFloat> parameter;
            ostrel::OstrelKnob knob;
        };
        // No settle: a headless run counts as a background process, whose menus JUCE soon dismisses.
        return sceneOf (std::make_shared<Holder>(), 0);
    }

    Scene buttons()
    {
        struct Holder : Backdrop
        {
            Holder()
            {
                setSize (420, 120);
                off.setBounds (10, 10, 190, 40);
                on.setBounds (10, 60, 190, 40);
                // Sets the state without telling listeners, since only the drawing matters here.
                on.setToggleState (true, juce::dontSendNotification);
                for (auto* t : { &off, &on })
                {
                    // The same grey as captionArgb, written out, so a change to that constant
                    // doesn't reach these toggles.
                    t->setColour (juce::ToggleButton::textColourId, juce::Colour (0xffd2d2d2));
                    addAndMakeVisible (t);
                }
                text.setBounds (220, 10, 180, 36);
                addAndMakeVisible (text);
                disabled.setBounds (220, 60, 180, 36);
                disabled.setEnabled (false);
                addAndMakeVisible (disabled);
            }

            juce::ToggleButton off { "Left-handed mouse" }, on { "GPU drawing" };
            juce::TextButton text { "Save" }, disabled { "Delete" };
        };
        return sceneOf (std::make_shared<Holder>());
    }

    Scene tooltip()
    {
        struct Holder : Backdrop
        {
            // Paints the tooltip straight through the look-and-feel, with no tooltip window, so
            // neither a mouse nor a hover delay is needed.
            void paint (juce::Graphics& g) override
            {
                Backdrop::paint (g);
                const juce::String tip ("Echo A Time: how long the first line waits before it repeats");
                // The look-and-feel picks size and place from the text, the point (40, 20) and the
                // area to stay within, so a tip near an edge is kept inside the holder.
                const auto bounds = lnf.getTooltipBounds (tip, { 40, 20 }, getLocalBounds());
                juce::Graphics::ScopedSaveState state (g);
                // drawTooltip is given only a width and a height and draws from (0, 0), so the
                // origin is moved to the tip's corner first. The saved state puts it back when
                // paint ends.
                g.setOrigin (bounds.getPosition());
                lnf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
            }
        };
        auto holder = std::make_shared<Holder>();
        holder->setSize (480, 120);
        return sceneOf (holder);
    }

    Scene saveDialog()
    {
        struct Holder : Backdrop
        {
            Holder()
            {
                folder.createDirectory();

                // The files exist before the dialog is built, so that its listing finds them.
                // Their contents are a bare placeholder, since the dialog shows names.
                for (const auto* name : { "Long Tails.kvp", "Tape Slap.kvp" })
                    folder.getChildFile (name).replaceWithText ("<preset/>");

                dialog = std::make_unique<testing_support::SaveDialogAsShown> (folder.getChildFile ("New Preset.kvp"),
                                                                               QuendalPresetActions::saveDialogTitle,
                                                                               QuendalPresetActions::presetPattern);
                addAndMakeVisible (*dialog);
                // The holder takes its size from the dialog, so this has to follow the dialog's
                // construction.
                setSize (dialog->getWidth(), dialog->getHeight());
            }

            ~Holder() override
            {
                // The dialog goes first because it lists the folder on a thread; deleting the
                // folder under it would pull the files away during a listing.
                dialog.reset();
                folder.deleteRecursively();
            }

            // Picks a name not yet in use, adding a number when needed: if QuendalSaveDialog
            // exists, the next try is QuendalSaveDialog2. The recursive delete in the destructor
            // therefore removes a folder this scene made itself. This only names the folder; the
            // constructor creates it.
            juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("QuendalSaveDialog", {}, false);
            std::unique_ptr<testing_support::SaveDialogAsShown> dialog;
        };
        return sceneOf (std::make_shared<Holder>(), 500);   // the folder is listed on a thread
    }

    Scene messageBoxes()
    {
        struct Holder : Backdrop
        {
            Holder()
            {
                using Icon = juce::MessageBoxIconType;

                // Each box is laid out against the screen, as shown; a parent would
                // narrow it to its own width. So they are drawn as they come.
                const auto add = [this] (Icon icon, const char* title, const char* message, juce::StringArray buttons)
                {
                    // The box lives for this one call and only its picture is kept. The snapshot
                    // is taken at scale 1, so with a larger --scale the boxes are enlarged from
                    // these pixels, not drawn again at the higher resolution.
                    auto box = testing_support::makeAlertAsShown (lnf, icon, title, message, buttons);
                    pictures.push_back (box->createComponentSnapshot (box->getLocalBounds()));
                };

                add (Icon::NoIcon, QuendalPresetActions::saveErrorTitle, "The folder can't be written to.", { "OK" });
                add (Icon::QuestionIcon, QuendalPresetActions::deleteTitle, "Are you sure you want to delete Tape Slap?",
                     { "OK", "Cancel" });
                add (Icon::WarningIcon, "File already exists",
                     "There's already a file called: Tape Slap.kvp\n\nAre you sure you want to overwrite it?",
                     { "Overwrite", "Cancel" });

                // The width is that of the widest box plus a gap on both sides. The height starts
                // with one gap and adds one after each box: boxes 100 and 150 high give 10 + 110 +
                // 160 = 280.
                int width = 0, height = gap;
                for (const auto& p : pictures)
                {
                    width = juce::jmax (width, p.getWidth() + 2 * gap);
                    height += p.getHeight() + gap;
                }
                setSize (width, height);
            }

            void paint (juce::Graphics& g) override
            {
                Backdrop::paint (g);
                // Walks down the pictures with the same steps the constructor used for the height,
                // so the two loops have to change together or the last box is cut off.
                int y = gap;
                for (const auto& p : pictures)
                {
                    g.drawImageAt (p, gap, y);
                    y += p.getHeight() + gap;
                }
            }

            // Initialised before the constructor's body runs, which already uses it for the size.
            const int gap = 10;
            std::vector<juce::Image> pictures;
        };
        return sceneOf (std::make_shared<Holder>());
    }

    Scene resizeCorner()
    {
        struct Holder : Backdrop
        {
            void paint (juce::Graphics& g) override
            {
                Backdrop::paint (g);
                // The last two flags are mouse over and mouse dragging, so the left corner is idle
                // and the right one hovered.
                lnf.drawCornerResizer (g, 48, 48, false, false);
                // Leaves 12 pixels after the first corner of 48; the second one ends at 108,
                // within the holder's 110. The origin isn't restored, so anything added below
                // would be shifted as well.
                g.setOrigin (60, 0);
                lnf.drawCornerResizer (g, 48, 48, true, false);
            }
        };
        auto holder = std::make_shared<Holder>();
        holder->setSize (110, 48);
        return sceneOf (holder);
    }
}

// The table is built on the first call and lives until the process ends, so pointers to its
// entries, such as the one main keeps, stay valid. Building it makes no scene; that happens when
// an entry's function is called. Names have to be unique, because the lookup stops at the first
// match, and --list prints the entries in this order.
const std::vector<SceneEntry>& scenes()
{
    static const std::vector<SceneEntry> table {
        { "editor", "the plug-in's editor on a fresh processor", editor },
        { "editor-first-opening", "the process's first editor while its artwork decodes", editorFirstOpening },
        { "editor-controls", "the editor with the lower panel's controls shown", [] { return editorWith (true, 1.0); } },
        { "editor-half", "the editor at half size", [] { return editorWith (false, 0.5); } },
        { "editor-double", "the editor at twice the size, lower panel's controls shown", [] { return editorWith (true, 2.0); } },
        { "components", "bubble, title label, the four panels and the loading overlay", components },
        { "menu", "a popup menu with header, ticks, a disabled item, separator and submenu", menu },
        { "buttons", "toggle and text buttons", buttons },
        { "boxes", "a picture box, a text box with its chevrons and a locked box", boxes },
        { "switches", "the three switch kinds off and on, one locked", switches },
        { "lock-menu", "a locked knob's context menu with its lock submenu open", lockMenu },
        { "knobs", "the three knob sizes with a value bubble, a padlock and an edit-value bubble", knobs },
        { "tooltip", "a tooltip", tooltip },
        { "resize-corner", "the resize corner, idle and under the mouse", resizeCorner },
        { "editor-options-menu", "the editor with the options menu open", editorOptionsMenu },
        { "editor-half-options-menu", "the half-size editor with the options menu open", [] { return editorOptionsMenuAt (0.5); } },
        { "editor-double-options-menu", "the double-size editor with the options menu open", [] { return editorOptionsMenuAt (2.0); } },
        { "editor-logo-menu", "the editor with the logo menu open", editorLogoMenu },
        { "editor-preset-menu", "the editor with the preset browser open over a few presets", editorPresetMenu },
        { "editor-notifications-0", "the notification window with the empty-list notice", [] { return editorNotifications (0); } },
        { "editor-notifications-1", "the notification window with one entry", [] { return editorNotifications (1); } },
        { "editor-notifications-5", "the notification window with five entries (scrolls)", [] { return editorNotifications (5); } },
        { "editor-about", "the about panel with its bubble", editorAbout },
        { "editor-loading", "the loading overlay over the faceplate", editorLoading },
        { "editor-badge", "the notifications button with a count of new entries", editorBadge },
        { "editor-echo-off", "both echo lines off: the disabled overlays, lower panel's controls shown", editorEchoLinesOff },
        { "save-dialog", "JUCE's own save dialog (where the system has none) over two presets", saveDialog },
        { "message-boxes", "the save-error, delete and overwrite boxes as JUCE draws them", messageBoxes },
        { "routing-diagrams", "the routing diagram in every coil mode, Direct and Send off and on", routingDiagrams },
    };
    return table;
}

} // namespace render_tool
