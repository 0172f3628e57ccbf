#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>

#include "../../core/settings/SettingsStore.h"
#include "../../engine/QuendalParameters.h"
#include "../graphics/CoilModeGraphic.h"
#include "../graphics/DelayLineAssemblyGraphic.h"
#include "../graphics/DisabledOverlay.h"
#include "../graphics/LabelBackground.h"
#include "../graphics/PhaseInvertSymbol.h"
#include "../graphics/RoundedBoxWithSeparator.h"
#include "../platform/PlatformServices.h"

class QuendalProcessor;
class QuendalEditor;
class AboutWindow;
class LFOBoxComponent;
class OstrelLabel;

namespace ostrel
{
    class Clipboard;
    class LoadingOverlay;
    class NotificationWindow;
    class OstrelTopBox;
    class OstrelTopNotificationAmount;
    class ComboboxSubmenu;
    class OstrelButton;
    class OstrelKnob;
    class OstrelBox;
    class ImageComponentClick;
}

//==============================================================================
/** The whole user interface of one editor: a component of fixed size 1000 x 330
    that QuendalEditor shows through a scale transform.

    It owns every widget of the top bar and the faceplate, the panels that cover
    them, the two popup menus, its own settings store and an optional OpenGL
    context. The widgets are bound to the processor's parameters without
    listeners or attachments: a 55 ms poll (timer 0) makes every widget re-read
    its parameter, and the listener interfaces below carry the user's changes
    back inside change gestures. Timer 1 runs once after each faceplate build and
    marks the widgets whose parameters the processor lists as locked.

    The top bar and faceplate builders live in QuendalPluginWindowTopBar.cpp and
    QuendalPluginWindowFaceplate.cpp, the options menu in
    QuendalPluginWindowOptions.cpp and the randomizer in
    QuendalPluginWindowRandomizer.cpp; they reach the widgets by the member names
    below, which is why the members are public.

    Threads: the message thread only. The completion of an artwork refresh, which
    the image store reports on its worker, is carried over to the message thread
    asynchronously and does nothing once the window is gone; no code here ever
    takes the message-manager lock.
*/
class QuendalPluginWindow : public juce::Component,
                            public juce::MultiTimer,
                            public juce::Slider::Listener,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::ChangeListener,
                            public juce::ActionListener,
                            public juce::OpenGLRenderer
{
public:
    QuendalPluginWindow (QuendalProcessor&, QuendalEditor&);
    ~QuendalPluginWindow() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void timerCallback (int timerID) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;

    // GPU drawing renders the components only (JUCE's default); nothing of our own.
    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    //==============================================================================
    enum TimerId { pollTimer = 0, lockMarkTimer = 1 };

    /** The delay before timer 1 marks the locked widgets after a faceplate build. */
    static constexpr int lockMarkDelayMs = 1000;

    /** Rebuilds the processor's lock list (and its joined text) from the widgets'
        lock flags, under the processor's callback lock. */
    void rebuildLockedParameters();

    /** Timer 1's step: locks every knob, button and box whose parameter the
        processor's lock list names. */
    void markLockedWidgets();

    /** "Lock All" / "Unlock All": every widget of the three lists, then the list
        is rebuilt. A button that is not lockable stays locked. */
    void setAllLocked (bool shouldBeLocked);

    /** Shows the loading overlay and has the image store recompute the artwork with
        the processor's brightness and contrast; onImagesAdjusted follows on the
        message thread. */
    void refreshGraphics();

    /** Rebuilds the top bar and the faceplate from the adjusted pictures and hides
        the overlay. Message thread. */
    void onImagesAdjusted();

    /** Shows the loading overlay with its dots running: while the image store makes
        the pictures, on the first opening or a refresh. */
    void showLoadingOverlay();

    /** Shows the lower panel's assembly view (0) or its controls (1) and stores it
        under "Panel". */
    void setPanel (int panel);

    /** Recolours the phase symbols and the "ON" labels whose state changed (or all). */
    void updateEnableColours (bool force);

    /** Timer 0's steps, each on its own for the builders and tests. */
    void pollParameters();
    void syncAllWidgets();
    void updateRoutingDiagram();
    void updateOutputMeter();
    void updateSyncIntervals();
    void updateDisabledOverlays();

    /** The output meter's needle position (0..1) for a linear level. */
    static float meterPosition (float level);

    /** Polls without a new block after which the meter reads silence: a host that
        stops processing (a stopped transport) leaves the last level standing. Six
        polls are 330 ms, longer than a block of 8192 samples at 32 kHz. */
    static constexpr int meterSilentAfterPolls = 6;

    /** The interval of an echo time knob: tempo steps when synced, else the parameter's own. */
    static double echoTimeInterval (bool synced, const juce::RangedAudioParameter&);

    //==============================================================================
    // Top bar and presets (QuendalPluginWindowTopBar.cpp)
    void loadTopBarImages();
    void buildTopBar();
    void onLogoClicked();
    void showLogoMenu();
    void openWebLink (const juce::String& address);
    void onPreviousPreset();
    void onNextPreset();
    void onSavePreset();
    /** The save dialog's choice (a default File when cancelled). */
    void onPresetFileChosen (const juce::File&);
    void onDeletePreset();
    /** The answer to the delete question, with the file it asked about (empty when
        the current preset was nothing a delete may remove). */
    void confirmDeletePreset (bool ok, const juce::File& asked);
    void onDeletePresetConfirmed (const juce::File& asked);
    void onRandomize();
    void onNotificationsClicked();
    void onOptionsClicked();

    // Faceplate (QuendalPluginWindowFaceplate.cpp)
    void buildFaceplate();

    // Options menu (QuendalPluginWindowOptions.cpp)
    void buildOptionsMenu();
    void showOptionsMenu();
    void onCopyState();
    void onPasteState();
    void onToggleNotifications (bool wasOn);
    void onToggleSwapMouseButtons();
    void onToggleOpenGL();
    void onBrightnessChosen (float value);
    void onContrastChosen (float value);
    void onResetImageAdjustments();
    void onGuiSizeChosen (double scale);
    void openOptionsWebPage();
    void onAboutClicked();

    /** Attaches the OpenGL context to the top-level component (walking up the
        parents from this window), or detaches it. */
    void setGpuDrawing (bool shouldDraw);

    // Randomizer (QuendalPluginWindowRandomizer.cpp)
    void randomize();

    //==============================================================================
    /** The sixteen knob members, by the control each holds. */
    enum class KnobSlot
    {
        echoATime, echoAVolume, echoAFeedback, echoBTime, echoBVolume, echoBFeedback,
        highPass, drive, input, output, mix, meter,
        echoACombFilter, echoBCombFilter, echoANoise, echoBNoise
    };
    static constexpr int numKnobs = 16;

    /** The eleven faceplate switches, in attachment order. */
    enum class SwitchSlot
    {
        echoAEnable, echoASync, echoBEnable, echoBSync, send, direct, softClip,
        echoANoiseEnv, echoAPhase, echoBNoiseEnv, echoBPhase
    };
    static constexpr int numSwitches = 11;

    /** The three faceplate boxes, in attachment order. */
    enum class BoxSlot { modelPicture, modelText, coilMode };
    static constexpr int numBoxes = 3;

    /** The five "ON" labels recoloured by their switches' states. */
    enum class OnLabelSlot { echoAEnable, echoBEnable, softClip, direct, send };

    struct OnLabelTarget
    {
        OstrelLabel* label = nullptr;   // one of onLabels, set by the faceplate build
        int lastState = -1;
    };

    ostrel::OstrelKnob& knob (KnobSlot s) const          { return *knobs[(size_t) s]; }
    ostrel::OstrelButton& faceplateSwitch (SwitchSlot s) const { return *switches[(size_t) s]; }
    ostrel::OstrelBox& box (BoxSlot s) const             { return *boxes[(size_t) s]; }

    //==============================================================================
    // Members, in the order in which they are made (and the reverse in which they go).

    juce::OpenGLContext openGLContext;
    std::unique_ptr<ostrel::LoadingOverlay> loadingOverlay;
    std::unique_ptr<AboutWindow> aboutPanel;
    std::unique_ptr<ostrel::NotificationWindow> notificationWindow;
    juce::ImageComponent background;
    juce::PopupMenu logoMenu;
    juce::PopupMenu optionsMenu;
    std::array<juce::Image, 16> topBarImages;           // (pressed, normal) per top-bar button
    juce::Label productNameLabel { "pluginName" };
    std::unique_ptr<juce::Drawable> logoDrawable;
    std::array<std::unique_ptr<ostrel::OstrelTopBox>, 2> topBoxes;
    std::unique_ptr<ostrel::OstrelTopNotificationAmount> notificationBadge;
    std::unique_ptr<ostrel::ComboboxSubmenu> presetBox;
    std::unique_ptr<ostrel::OstrelButton> logoButton, previousButton, nextButton, saveButton, deleteButton,
                                          randomizerButton, notificationsButton, optionsButton, bypassButton;
    juce::Array<ostrel::OstrelKnob*> knobList;          // the 15 parameter knobs (not the meter)
    std::array<std::unique_ptr<ostrel::OstrelKnob>, numKnobs> knobs;
    juce::Array<ostrel::OstrelButton*> buttonList;      // the bypass button, then the switches
    std::array<std::unique_ptr<ostrel::OstrelButton>, numSwitches> switches;
    std::array<int, 2> rememberedSync { -1, -1 };       // last "Echo A Sync", "Echo B Sync" states
    juce::Array<ostrel::OstrelBox*> boxList;
    std::array<std::unique_ptr<ostrel::OstrelBox>, numBoxes> boxes;
    std::array<RoundedBoxWithSeparator, 2> panels;
    CoilModeGraphic routingDiagram;
    std::array<std::unique_ptr<ostrel::ImageComponentClick>, 2> panelPictures;
    DelayLineAssemblyGraphic assemblyDrawing;
    std::array<DisabledOverlay, 2> disabledOverlays;
    std::array<LabelBackground, 2> labelPlates;         // made, never shown
    std::unique_ptr<LFOBoxComponent> lfoBox;            // made, never added or wired
    juce::OwnedArray<OstrelLabel> onLabels, mainCaptions, panelCaptions, assemblyCaptions;
    std::array<OnLabelTarget, 5> onLabelTargets;
    std::array<PhaseInvertSymbol, 2> phaseSymbols;
    std::array<int, 2> phaseSymbolStates { -1, -1 };
    juce::Array<juce::Component*> panelList;            // what only the second lower panel shows
    juce::Colour onColour { 0xffde8e4d };
    juce::Colour offColour { 0xffacb4b8 };
    juce::Random random;
    ostrel::SettingsStore settings;

    /** The open save dialog: it lives and closes with this window, so that no choice
        made in it can arrive once there is no window to save through. A new one
        replaces (and closes) the previous. */
    std::unique_ptr<ostrel::PlatformServices::OpenDialog> saveDialog;

    QuendalProcessor* processor = nullptr;
    QuendalEditor* editor = nullptr;

    /** Where copy and paste of the state go: the system's clipboard unless a test
        puts one of its own here. Not owned. */
    ostrel::Clipboard* clipboard = nullptr;

    /** The lock list's joined text as this window last saw or wrote it: a different
        text in the processor means the host restored a state, and the padlocks follow. */
    juce::String lastSeenLockText;

    /** The completion the image store gets: it posts onImagesAdjusted to the message
        thread and does nothing when the window has gone by then. Made on the message
        thread; what it returns may be called on any thread. */
    std::function<void()> makeImagesAdjustedCallback();

private:
    juce::RangedAudioParameter& parameterAt (QuendalParameters::Index) const;
    bool switchState (QuendalParameters::Index) const;
    juce::String currentLockText() const;

    /** Re-marks every widget when the processor's lock list changed behind the
        window's back (a host state restored while the editor is open). */
    void followLockList();

    static void setWidgetLocked (ostrel::OstrelKnob&, bool);
    static void setWidgetLocked (ostrel::OstrelButton&, bool);
    static void setWidgetLocked (ostrel::OstrelBox&, bool);

    std::uint32_t meterBlocksSeen = 0;     // the processor's block count at the last poll
    int pollsWithoutBlock = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuendalPluginWindow)
};
