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

namespace render_tool
{

namespace
{
    constexpr juce::uint32 faceplateArgb = 0xff2a2d30;

    /** A dark stand-in faceplate under the piece, so that light-on-dark reads as it will. */
    struct Backdrop : juce::Component
    {
        Backdrop()  { lnf.makeDefaultForFonts(); }   // as the editor factory does
        void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (faceplateArgb)); }
        ostrel::OstrelLookAndFeel lnf;
    };

    template <typename Holder>
    Scene sceneOf (std::shared_ptr<Holder> holder, int settle = 0)
    {
        holder->setLookAndFeel (&holder->lnf);
        auto* component = holder.get();
        // The look-and-feel must outlive its use by the component.
        std::shared_ptr<void> owner (holder.get(), [keep = holder] (void*) mutable
        {
            keep->setLookAndFeel (nullptr);
            keep.reset();
        });
        return { owner, component, settle };
    }

    Scene editor()
    {
        struct Holder
        {
            QuendalProcessor processor;
            std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
        };
        auto holder = std::make_shared<Holder>();
        auto* component = holder->editor.get();
        // Editor first, then processor: the order a host keeps.
        std::shared_ptr<void> owner (holder.get(), [keep = holder] (void*) mutable
        {
            keep->editor.reset();
            keep.reset();
        });
        return { owner, component, 500 };
    }

    /** The editor as a user with these settings opens it: the lower panel's controls
        (panel) and a window scale. */
    Scene editorWith (bool panel, double scale)
    {
        struct Holder
        {
            Holder (bool panel, double scale)
            {
                processor.panel = panel;
                processor.windowScale = scale;
                editor.reset (processor.createEditor());
            }

            QuendalProcessor processor;
            std::unique_ptr<juce::AudioProcessorEditor> editor;
        };
        auto holder = std::make_shared<Holder> (panel, scale);
        auto* component = holder->editor.get();
        std::shared_ptr<void> owner (holder.get(), [keep = holder] (void*) mutable
        {
            keep->editor.reset();
            keep.reset();
        });
        return { owner, component, 500 };
    }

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
                title.setText ("QUENDAL", juce::dontSendNotification);
                title.setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
                title.setBounds (240, 15, 260, 40);
                addAndMakeVisible (title);

                box.setBounds (20, 70, 150, 90);
                addAndMakeVisible (box);
                top.setBounds (190, 70, 150, 40);
                addAndMakeVisible (top);
                back.setBounds (360, 70, 140, 90);
                addAndMakeVisible (back);
                caption.setText ("between", juce::dontSendNotification);
                caption.setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
                caption.setBounds (380, 100, 100, 30);
                addAndMakeVisible (caption);
                front.setBounds (360, 70, 140, 90);
                addAndMakeVisible (front);

                overlay.setBounds (20, 180, 480, 100);
                for (int i = 0; i < 2; ++i)
                    overlay.timerCallback();
                addAndMakeVisible (overlay);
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
                sizes.addItem (21, "100%");
                sizes.addItem (22, "150%", true, true);

                menu.setLookAndFeel (&lnf);
                menu.addSectionHeader ("Parameter");
                menu.addItem (1, "Lock", true, true);
                menu.addItem (2, "Unlock all");
                menu.addItem (3, "Not now", false);
                menu.addSeparator();
                menu.addItem (4, "Copy state", true, false);
                menu.addItem (5, "Paste state");
                menu.addSubMenu ("Window size", sizes);
                menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withMinimumWidth (200));

                // Highlight the second item, as under the mouse.
                if (auto* window = juce::Component::getCurrentlyModalComponent (0))
                    for (int i = 0; i < 3; ++i)
                        window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            }

            ~Holder() override  { juce::PopupMenu::dismissAllActiveMenus(); }

            juce::Component target;
            juce::PopupMenu menu;
        };
        return sceneOf (std::make_shared<Holder>(), 50);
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
                on.setToggleState (true, juce::dontSendNotification);
                for (auto* t : { &off, &on })
                {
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
            void paint (juce::Graphics& g) override
            {
                Backdrop::paint (g);
                const juce::String tip ("Echo A Time: how long the first line waits before it repeats");
                const auto bounds = lnf.getTooltipBounds (tip, { 40, 20 }, getLocalBounds());
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (bounds.getPosition());
                lnf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
            }
        };
        auto holder = std::make_shared<Holder>();
        holder->setSize (480, 120);
        return sceneOf (holder);
    }

    Scene resizeCorner()
    {
        struct Holder : Backdrop
        {
            void paint (juce::Graphics& g) override
            {
                Backdrop::paint (g);
                lnf.drawCornerResizer (g, 48, 48, false, false);
                g.setOrigin (60, 0);
                lnf.drawCornerResizer (g, 48, 48, true, false);
            }
        };
        auto holder = std::make_shared<Holder>();
        holder->setSize (110, 48);
        return sceneOf (holder);
    }
}

const std::vector<SceneEntry>& scenes()
{
    static const std::vector<SceneEntry> table {
        { "editor", "the plug-in's editor on a fresh processor", editor },
        { "editor-controls", "the editor with the lower panel's controls shown", [] { return editorWith (true, 1.0); } },
        { "editor-half", "the editor at half size", [] { return editorWith (false, 0.5); } },
        { "editor-double", "the editor at twice the size, lower panel's controls shown", [] { return editorWith (true, 2.0); } },
        { "components", "bubble, title label, the four panels and the loading overlay", components },
        { "menu", "a popup menu with header, ticks, a disabled item, separator and submenu", menu },
        { "buttons", "toggle and text buttons", buttons },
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
        { "routing-diagrams", "the routing diagram in every coil mode, Direct and Send off and on", routingDiagrams },
    };
    return table;
}

} // namespace render_tool
