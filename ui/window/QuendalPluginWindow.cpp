/*
 * Runs the plug-in's interface as a loop between widgets and processor parameters. A timer polls
 * the parameters and has the widgets show their values, while the listener callbacks carry the
 * user's edits back to the host as change gestures. Parameter locks take a similar course: the
 * widgets' flags are written to the processor as a list of names, and a list changed elsewhere is
 * noticed by comparing its text. Artwork is recomputed off the message thread behind an overlay,
 * and its completion builds the top bar and faceplate again.
 */
#include "QuendalPluginWindow.h"
#include "QuendalPluginWindowParts.h"

namespace
{
    constexpr juce::uint32 backgroundColour = 0xff2c2c2d;
    constexpr int overlayAnimationMs = 350;
    constexpr int bubbleCloseDelayMs = 100;
    constexpr double tempoStepInterval = 0.05;   // the 21 tempo divisions of a synced echo time

    // The output meter's needle: dB above the reference against the strip's position.
    constexpr double meterReferenceDb = 18.0;
    constexpr double meterFloorDb = -100.0;
    // The two tables pair up by index: -3 dB stands at 0.48 of the strip, 0 dB at 0.77. They must
    // keep equal lengths and strictly rising dB values, since meterPosition() divides by the gap
    // between neighbours.
    constexpr std::array<double, 10> meterDb       { -20.0, -10.0, -7.0, -5.0, -3.0, -1.0, 0.0, 1.0, 2.0, 3.0 };
    constexpr std::array<double, 10> meterPositions { 0.0, 0.102, 0.225, 0.34, 0.48, 0.67, 0.77, 0.8484, 0.92, 1.0 };

    using Index = QuendalParameters::Index;

    // Ties one switch parameter to the item its state recolours. With phaseSymbol at 0 or above
    // the row addresses a phase symbol and label is not read, so the two phase rows carry
    // echoAEnable there merely as filler.
    struct EnableColourRow
    {
        Index parameter;
        int phaseSymbol;                            // -1: an "ON" label
        QuendalPluginWindow::OnLabelSlot label;
    };

    constexpr std::array<EnableColourRow, 7> enableColourRows {{
        { QuendalParameters::echoAPhase,  0,  QuendalPluginWindow::OnLabelSlot::echoAEnable },
        { QuendalParameters::echoBPhase,  1,  QuendalPluginWindow::OnLabelSlot::echoAEnable },
        { QuendalParameters::echoAEnable, -1, QuendalPluginWindow::OnLabelSlot::echoAEnable },
        { QuendalParameters::echoBEnable, -1, QuendalPluginWindow::OnLabelSlot::echoBEnable },
        { QuendalParameters::softClip,    -1, QuendalPluginWindow::OnLabelSlot::softClip },
        { QuendalParameters::direct,      -1, QuendalPluginWindow::OnLabelSlot::direct },
        { QuendalParameters::send,        -1, QuendalPluginWindow::OnLabelSlot::send },
    }};

    constexpr int parameterNameLength = 50;

    // The text that identifies a parameter in the lock list. Writing and looking up both go
    // through here, so a name longer than 50 characters is cut the same way on both sides and
    // still matches.
    juce::String lockName (const juce::RangedAudioParameter& p)  { return p.getName (parameterNameLength); }
}

//==============================================================================
QuendalPluginWindow::QuendalPluginWindow (QuendalProcessor& p, QuendalEditor& e)
    : processor (&p),
      editor (&e)
{
    loadingOverlay = std::make_unique<ostrel::LoadingOverlay>();
    aboutPanel = std::make_unique<AboutWindow>();
    notificationWindow = std::make_unique<ostrel::NotificationWindow>();

    for (auto& b : topBoxes)
        b = std::make_unique<ostrel::OstrelTopBox>();

    notificationBadge = std::make_unique<ostrel::OstrelTopNotificationAmount>();
    presetBox = std::make_unique<ostrel::ComboboxSubmenu>();

    for (auto* b : { &logoButton, &previousButton, &nextButton, &saveButton, &deleteButton,
                     &randomizerButton, &notificationsButton, &optionsButton, &bypassButton })
        *b = std::make_unique<ostrel::OstrelButton>();

    for (auto& k : knobs)
        k = std::make_unique<ostrel::OstrelKnob> (juce::String());

    for (auto& s : switches)
        s = std::make_unique<ostrel::OstrelButton>();

    for (auto& b : boxes)
        b = std::make_unique<ostrel::OstrelBox>();

    for (auto& picture : panelPictures)
    {
        picture = std::make_unique<ostrel::ImageComponentClick>();
        picture->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    for (auto& o : disabledOverlays)
        o.setSectionOn (true);

    lfoBox = std::make_unique<LFOBoxComponent>();

    random.setSeedRandomly();

    loadingOverlay->setAlwaysOnTop (true);
    // Renderer and multisampling have to be set while the context is still detached, so both come
    // before setGpuDrawing() can attach it.
    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);

    if (settings.getGlobalBool (ostrel::SettingsKeys::accelerateGui, false))
        setGpuDrawing (true);

    setSize (QuendalEditor::designWidth, QuendalEditor::designHeight);
    setOpaque (true);

    // The starting point for followLockList(): without it the first poll would take a non-empty
    // list for one the host had just restored.
    lastSeenLockText = currentLockText();

    loadTopBarImages();
    buildTopBar();
    buildFaceplate();
    buildOptionsMenu();

    logoMenu.setLookAndFeel (processor->lookAndFeel.get());
    optionsMenu.setLookAndFeel (processor->lookAndFeel.get());

    startTimer (pollTimer, processor->refreshPeriodMs);

    for (auto* cover : std::initializer_list<juce::Component*> { aboutPanel.get(), notificationWindow.get(), loadingOverlay.get() })
    {
        addChildComponent (cover);
        cover->setBounds (getLocalBounds());
    }

    // The process's first editor finds the artwork not yet decoded (a processor alone
    // never decodes it): the overlay covers the faceplate until the pictures are in,
    // as it does while a refresh recomputes them.
    if (! processor->sharedData->requestPictures (makeImagesAdjustedCallback()))
        showLoadingOverlay();

    setLookAndFeel (processor->lookAndFeel.get());
}

QuendalPluginWindow::~QuendalPluginWindow()
{
    stopTimer (pollTimer);
    stopTimer (lockMarkTimer);

    // Before any child goes: the context's render thread paints the children.
    openGLContext.detach();

    setLookAndFeel (nullptr);
    logoMenu.setLookAndFeel (nullptr);
    optionsMenu.setLookAndFeel (nullptr);

    for (auto& b : boxes)
        b->setLookAndFeel (nullptr);

    juce::PopupMenu::dismissAllActiveMenus();

    // Closed here, not in the process-wide services: a dialog left up would accept a
    // save that no window is left to write, and one still open when JUCE shuts down
    // takes the process with it.
    saveDialog.reset();
}

//==============================================================================
void QuendalPluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void QuendalPluginWindow::mouseDown (const juce::MouseEvent&)
{
    // A press on the window starts a 100 ms timer on each knob's edit bubble; knobs that have none
    // at the moment are passed over.
    for (auto* k : knobList)
        if (auto* bubble = k->getEditBubble())
            bubble->startTimer (bubbleCloseDelayMs);
}

//==============================================================================
juce::RangedAudioParameter& QuendalPluginWindow::parameterAt (Index index) const
{
    return *processor->parameter (index);
}

bool QuendalPluginWindow::switchState (Index index) const
{
    // Works on the normalised value, so the exact middle, 0.5, already counts as on.
    return parameterAt (index).getValue() >= 0.5f;
}

juce::String QuendalPluginWindow::currentLockText() const
{
    return processor->shared.getLockedParametersText();
}

void QuendalPluginWindow::timerCallback (int timerID)
{
    if (timerID == pollTimer)
    {
        pollParameters();
    }
    else if (timerID == lockMarkTimer)
    {
        // A MultiTimer timer repeats until stopped, so this line is what makes the marking happen
        // once per start.
        stopTimer (lockMarkTimer);
        markLockedWidgets();
    }
}

void QuendalPluginWindow::pollParameters()
{
    syncAllWidgets();
    updateRoutingDiagram();
    updateOutputMeter();
    updateSyncIntervals();
    updateDisabledOverlays();
    updateEnableColours (false);

    if (notificationsButton != nullptr && notificationWindow != nullptr)
        notificationsButton->setToggleState (notificationWindow->isVisible(), juce::dontSendNotification);

    followLockList();
}

void QuendalPluginWindow::syncAllWidgets()
{
    for (auto* k : knobList)
        k->syncFromParameter();

    for (auto* b : buttonList)
        b->syncFromParameter();

    for (auto* b : boxList)
        b->syncFromParameter();
}

void QuendalPluginWindow::updateRoutingDiagram()
{
    auto& coilMode = parameterAt (QuendalParameters::coilMode);
    const auto mode = juce::roundToInt (coilMode.convertFrom0to1 (coilMode.getValue()));

    routingDiagram.setRouting (mode, switchState (QuendalParameters::direct), switchState (QuendalParameters::send));
}

// Turns a linear level into a needle position by straight-line interpolation between the table
// points. A level of 0.1 is -20 dB, or -2 dB after adding the reference of 18; that lies halfway
// between -3 and -1, so the result is 0.48 + 0.5 * 0.19 = 0.575. Silence skips the logarithm and
// ends at 0, while a level of 1 goes beyond the 3 dB end and gives 1.
float QuendalPluginWindow::meterPosition (float level)
{
    auto d = level > 0.0f ? juce::jmax (meterFloorDb, 20.0 * std::log10 ((double) level)) : meterFloorDb;
    d = juce::jlimit (meterDb.front(), meterDb.back(), d + meterReferenceDb);

    size_t i = 0;

    // Stops at index 8 at the latest, so that i + 1 is still a valid table entry in the top
    // segment.
    while (i < meterDb.size() - 2 && d > meterDb[i + 1])
        ++i;

    const auto p = meterPositions[i] + (d - meterDb[i]) / (meterDb[i + 1] - meterDb[i])
                                         * (meterPositions[i + 1] - meterPositions[i]);
    return (float) juce::jlimit (0.0, 1.0, p);
}

void QuendalPluginWindow::updateOutputMeter()
{
    const auto blocks = processor->getOutputBlockCount();

    // Only inequality is tested, so the block counter may wrap round. The count of idle polls
    // stops at six and cannot overflow during a long silence.
    if (blocks != meterBlocksSeen)
    {
        meterBlocksSeen = blocks;
        pollsWithoutBlock = 0;
    }
    else if (pollsWithoutBlock < meterSilentAfterPolls)
    {
        ++pollsWithoutBlock;
    }

    // Five polls without a new block keep the last level; from the sixth on the needle is sent to
    // silence.
    const auto level = pollsWithoutBlock < meterSilentAfterPolls ? processor->getOutputLevel() : 0.0f;

    auto& meter = knob (KnobSlot::meter);
    meter.setValue (meterPosition (level), juce::dontSendNotification);
    meter.updateValueText();
}

double QuendalPluginWindow::echoTimeInterval (bool synced, const juce::RangedAudioParameter& time)
{
    // Both results are steps within the knob's 0 to 1 range: 0.05 gives 21 stops, and an unsynced
    // parameter with 1000 steps gives 0.001.
    return synced ? tempoStepInterval : 1.0 / (double) time.getNumSteps();
}

void QuendalPluginWindow::updateSyncIntervals()
{
    struct Line { Index sync, time; KnobSlot knob; };
    constexpr Line lines[] = { { QuendalParameters::echoASync, QuendalParameters::echoATime, KnobSlot::echoATime },
                               { QuendalParameters::echoBSync, QuendalParameters::echoBTime, KnobSlot::echoBTime } };

    for (size_t i = 0; i < 2; ++i)
    {
        const bool synced = switchState (lines[i].sync);

        // The range is set only when the sync state differs from the remembered one. The initial
        // -1 matches neither state, so the first call sets both knobs.
        if ((synced ? 1 : 0) == rememberedSync[i])
            continue;

        rememberedSync[i] = synced ? 1 : 0;
        knob (lines[i].knob).setKnobRange (0.0, 1.0, echoTimeInterval (synced, parameterAt (lines[i].time)));
    }
}

void QuendalPluginWindow::updateDisabledOverlays()
{
    disabledOverlays[0].setSectionOn (switchState (QuendalParameters::echoAEnable));
    disabledOverlays[1].setSectionOn (switchState (QuendalParameters::echoBEnable));
}

void QuendalPluginWindow::updateEnableColours (bool force)
{
    for (const auto& row : enableColourRows)
    {
        const int state = switchState (row.parameter) ? 1 : 0;
        // A reference, so that assigning to last updates the stored state. The initial -1 equals
        // neither 0 nor 1, which makes an unforced first call act on each row too.
        auto& last = row.phaseSymbol >= 0 ? phaseSymbolStates[(size_t) row.phaseSymbol]
                                          : onLabelTargets[(size_t) row.label].lastState;

        if (state == last && ! force)
            continue;

        last = state;
        const auto colour = state != 0 ? onColour : offColour;

        if (row.phaseSymbol >= 0)
            phaseSymbols[(size_t) row.phaseSymbol].setColour (colour);
        else if (auto* label = onLabelTargets[(size_t) row.label].label)
            label->setColour (juce::Label::textColourId, colour);
    }
}

//==============================================================================
void QuendalPluginWindow::sliderValueChanged (juce::Slider* slider)
{
    // Passes the knob's value on as normalised, which relies on a knob range of 0 to 1, as
    // updateSyncIntervals() sets for the echo times. Other sliders and knobs without a parameter
    // are ignored.
    if (auto* k = dynamic_cast<ostrel::OstrelKnob*> (slider); k != nullptr && k->getParameter() != nullptr)
        k->getParameter()->setValueNotifyingHost ((float) k->getValue());
}

void QuendalPluginWindow::sliderDragStarted (juce::Slider* slider)
{
    // Opens the gesture that sliderDragEnded() closes, so the host can treat the values in between
    // as one edit. Both apply the same guards, which keeps begin and end paired.
    if (auto* k = dynamic_cast<ostrel::OstrelKnob*> (slider); k != nullptr && k->getParameter() != nullptr)
        k->getParameter()->beginChangeGesture();
}

void QuendalPluginWindow::sliderDragEnded (juce::Slider* slider)
{
    if (auto* k = dynamic_cast<ostrel::OstrelKnob*> (slider); k != nullptr && k->getParameter() != nullptr)
        k->getParameter()->endChangeGesture();
}

void QuendalPluginWindow::buttonClicked (juce::Button* button)
{
    auto* b = dynamic_cast<ostrel::OstrelButton*> (button);

    if (b == nullptr || b->getParameter() == nullptr)
        return;

    // A click arrives as a single event, so the value is wrapped in a complete gesture of its own.
    // The toggle state read here is the one after the click.
    b->getParameter()->beginChangeGesture();
    b->getParameter()->setValueNotifyingHost (b->getToggleState() ? 1.0f : 0.0f);
    b->getParameter()->endChangeGesture();
}

void QuendalPluginWindow::comboBoxChanged (juce::ComboBox* comboBox)
{
    // Comparing addresses first proves that the box is one of the three made here, which is what
    // makes the static_cast below valid.
    const auto isOurs = std::any_of (boxes.begin(), boxes.end(), [comboBox] (auto& b) { return b.get() == comboBox; });

    if (! isOurs)
        return;

    auto* b = static_cast<ostrel::OstrelBox*> (comboBox);

    if (b->getParameter() == nullptr)
        return;

    auto& parameter = *b->getParameter();
    parameter.beginChangeGesture();
    // Item ids start at 1 because JUCE reserves 0 for no selection, while the parameter counts
    // from 0: id 3 becomes the plain value 2, then its normalised form.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) (b->getSelectedId() - 1)));
    parameter.endChangeGesture();

    if (b == boxes[(size_t) BoxSlot::coilMode].get())
        updateRoutingDiagram();
}

void QuendalPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (presetBox == nullptr || source != presetBox.get())
        return;

    processor->loadPresetFile (presetBox->getCurrentPresetPath());
    syncAllWidgets();
}

void QuendalPluginWindow::actionListenerCallback (const juce::String& message)
{
    if (message == ostrel::WidgetActionMessages::lockParameterUpdate)
        rebuildLockedParameters();
    else if (message == ostrel::WidgetActionMessages::lockParameterAll)
        setAllLocked (true);
    else if (message == ostrel::WidgetActionMessages::unlockParameterAll)
        setAllLocked (false);
}

//==============================================================================
void QuendalPluginWindow::setWidgetLocked (ostrel::OstrelKnob& k, bool shouldBeLocked)     { k.setLocked (shouldBeLocked); }

void QuendalPluginWindow::setWidgetLocked (ostrel::OstrelButton& b, bool shouldBeLocked)
{
    // The bypass switch is not lockable and stays locked whatever is asked.
    if (b.lockable)
        b.setLocked (shouldBeLocked);
}

void QuendalPluginWindow::setWidgetLocked (ostrel::OstrelBox& b, bool shouldBeLocked)
{
    b.setLocked (shouldBeLocked);   // only when lockable
}

// Only adds locks: a widget whose parameter is missing from the list keeps its flag, whereas
// followLockList() sets it either way.
void QuendalPluginWindow::markLockedWidgets()
{
    const auto names = processor->shared.getLockedParameters();
    auto listed = [&names] (const juce::RangedAudioParameter* p) { return p != nullptr && names.contains (lockName (*p)); };

    for (auto* k : knobList)
        if (listed (k->getParameter()))
            setWidgetLocked (*k, true);

    for (auto* b : buttonList)
        if (listed (b->getParameter()))
            setWidgetLocked (*b, true);

    for (auto* b : boxList)
        if (listed (b->getParameter()))
            setWidgetLocked (*b, true);
}

void QuendalPluginWindow::followLockList()
{
    const auto text = currentLockText();

    if (text == lastSeenLockText)
        return;

    // The host restored a state: the padlocks show its list, locks and unlocks alike,
    // so that the next lock click does not rebuild the list from stale widgets.
    lastSeenLockText = text;

    const auto names = processor->shared.getLockedParameters();
    auto listed = [&names] (const juce::RangedAudioParameter* p) { return p != nullptr && names.contains (lockName (*p)); };

    for (auto* k : knobList)
        if (k->getParameter() != nullptr)
            setWidgetLocked (*k, listed (k->getParameter()));

    for (auto* b : buttonList)
        if (b->getParameter() != nullptr)
            setWidgetLocked (*b, listed (b->getParameter()));

    for (auto* b : boxList)
        if (b->getParameter() != nullptr)
            setWidgetLocked (*b, listed (b->getParameter()));
}

void QuendalPluginWindow::setAllLocked (bool shouldBeLocked)
{
    for (auto* k : knobList)
        setWidgetLocked (*k, shouldBeLocked);

    for (auto* b : buttonList)
        setWidgetLocked (*b, shouldBeLocked);

    for (auto* b : boxList)
        setWidgetLocked (*b, shouldBeLocked);

    // The list is derived from the flags as they now stand, so a widget that did not take the
    // change is recorded with the state it kept.
    rebuildLockedParameters();
}

// Collects the names in a fixed order of knobs, buttons and boxes, so the same locks give the same
// text while the widget lists are unchanged. Widgets without a parameter have no name to add.
void QuendalPluginWindow::rebuildLockedParameters()
{
    juce::StringArray names;

    for (auto* k : knobList)
        if (k->getParameter() != nullptr && k->locked)
            names.add (lockName (*k->getParameter()));

    for (auto* b : buttonList)
        if (b->getParameter() != nullptr && b->locked)
            names.add (lockName (*b->getParameter()));

    for (auto* b : boxList)
        if (b->getParameter() != nullptr && b->lockable && b->locked)
            names.add (lockName (*b->getParameter()));

    // The host may read or restore its state on another thread at any moment.
    processor->shared.setLockedParameters (names);
    // Remembering our own text keeps the next poll from taking this write for a restored state.
    // The separator has to agree with the one in the processor's text for the comparison to hold.
    lastSeenLockText = names.joinIntoString ("|");
}

//==============================================================================
std::function<void()> QuendalPluginWindow::makeImagesAdjustedCallback()
{
    // The image store calls this on its worker. It must not wait for the message
    // thread there (whoever destroys the store waits for that worker), so it only
    // posts; the post finds the window gone when it was closed in the meantime.
    return SharedData::deliveredToMessageThread (*this, [this] { onImagesAdjusted(); });
}

void QuendalPluginWindow::showLoadingOverlay()
{
    loadingOverlay->setVisible (true);
    loadingOverlay->startTimer (overlayAnimationMs);
}

void QuendalPluginWindow::refreshGraphics()
{
    showLoadingOverlay();
    const auto artwork = processor->shared.getArtwork();
    processor->sharedData->setImageAdjustments (artwork.brightness, artwork.contrast, makeImagesAdjustedCallback());
}

void QuendalPluginWindow::onImagesAdjusted()
{
    // Everything made from the pictures is built again while the overlay still covers it, so
    // hiding the overlay comes last.
    buildTopBar();
    buildFaceplate();
    loadingOverlay->stopTimer();
    loadingOverlay->setVisible (false);
}

void QuendalPluginWindow::setPanel (int panel)
{
    // Any value but 1 selects the assembly view. The flag is stored before saveGlobalSettings()
    // runs, so that the new choice is in place for the save.
    const bool second = panel == 1;
    processor->panel = second;
    processor->saveGlobalSettings();

    if (panelPictures[1] != nullptr)
        panelPictures[1]->setVisible (second);

    for (auto* c : panelList)
        c->setVisible (second);

    for (auto* c : panelCaptions)
        c->setVisible (second);

    if (panelPictures[0] != nullptr)
        panelPictures[0]->setVisible (! second);

    assemblyDrawing.setVisible (! second);

    for (auto* c : assemblyCaptions)
        c->setVisible (! second);
}

void QuendalPluginWindow::setGpuDrawing (bool shouldDraw)
{
    if (! shouldDraw)
    {
        openGLContext.detach();
        return;
    }

    // Detaching first lets a repeated call move the context to the present top-level component.
    // While the window has no parent, as in its constructor, that component is the window itself.
    openGLContext.detach();
    openGLContext.attachTo (*getTopLevelComponent());
}
