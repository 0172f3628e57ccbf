// The plug-in window: its poll, the gestures around the user's changes, the lock
// list, the panel switch, the artwork's first load and its refresh.

#include "WindowTestSupport.h"
#include "support/RecordingPlatformServices.h"

#include <thread>

using namespace window_tests;

// The level is turned into decibels, raised by 18, held within -20 to 3 and then mapped segment by
// segment. For -12 the needle stands 8 of 10 dB along the segment from -20 to -10, so 0.0816 puts
// that segment's end at about 0.102. The function is static and needs no window.
TEST (PluginWindowMeter, TurnsTheOutputLevelIntoTheNeedlesPosition)
{
    struct Row { float level; float position; };
    const Row rows[] = {
        { 0.0f, 0.0f },        // -100 dB + 18, held at -20
        { -1.0f, 0.0f },
        { 0.01f, 0.0f },       // -40 + 18 = -22
        { 0.0316228f, 0.0816f },  // -30 + 18 = -12: 8/10 of the first segment
        { 0.1f, 0.575f },      // -20 + 18 = -2: half-way from -3 to -1
        { 0.125893f, 0.77f },  // -18 + 18 = 0
        { 1.0f, 1.0f },        // 0 + 18, held at 3
        { 4.0f, 1.0f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (QuendalPluginWindow::meterPosition (row.level), row.position, 1.0e-4) << row.level;
}

// Each test starts with an editor already open. Those that need a state or setting in place before
// the window is built call close(), change it and call open() again.
class PluginWindow : public OpenEditor
{
protected:
    /** Waits until timer 1 has marked the locked widgets after the faceplate build. */
    void waitForLockMarks()
    {
        // The timer stops itself after marking, so "no longer running" means the marks are set.
        // The time given is only an upper limit, and the wait returns at once if the marking has
        // already happened.
        ASSERT_TRUE (runMessageLoopUntil ([this] { return ! window->isTimerRunning (QuendalPluginWindow::lockMarkTimer); },
                                          QuendalPluginWindow::lockMarkDelayMs + 10000));
    }

    juce::StringArray lockList() const
    {
        // The list is shared with the host's thread under this lock. The returned array is made
        // before the lock is released, so callers can read it freely.
        const juce::ScopedLock sl (processor->getCallbackLock());
        return processor->shared.getLockedParameters();
    }
};

TEST_F (PluginWindow, IsOneFixedFaceplateWithTheListsOfItsWidgets)
{
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1000, 330));
    EXPECT_TRUE (window->isOpaque());
    EXPECT_EQ (window->knobList.size(), 15);
    EXPECT_EQ (window->buttonList.size(), 12);
    EXPECT_EQ (window->buttonList.getFirst(), window->bypassButton.get());
    EXPECT_EQ (window->boxList.size(), 3);
    EXPECT_FALSE (window->knobList.contains (&window->knob (KnobSlot::meter)));
    EXPECT_TRUE (window->isTimerRunning (QuendalPluginWindow::pollTimer));
    EXPECT_EQ (window->getTimerInterval (QuendalPluginWindow::pollTimer), 55);

    // These three cover the whole window when shown, so they must have its exact size and start
    // hidden.
    for (auto* cover : std::initializer_list<juce::Component*> { window->aboutPanel.get(), window->notificationWindow.get(),
                                                                window->loadingOverlay.get() })
    {
        EXPECT_EQ (cover->getParentComponent(), window);
        EXPECT_FALSE (cover->isVisible());
        EXPECT_EQ (cover->getBounds(), window->getLocalBounds());
    }
}

TEST_F (PluginWindow, ThePollBringsEveryWidgetAndDisplayInLineWithTheParameters)
{
    // set() changes only the parameters; the widgets follow in the single poll() below. Echo A's
    // enable is left alone, to serve as the lit counterpart of Echo B in the checks.
    set (Index::mix, 0.25f);
    set (Index::softClip, 0.0f);
    set (Index::echoAPhase, 0.0f);
    set (Index::echoBEnable, 0.0f);
    // The box has ten choices, 0 to 9, spread over 0..1, so 3/9 is choice 3, the mode expected of
    // the diagram below.
    set (Index::coilMode, 3.0f / 9.0f);
    set (Index::direct, 1.0f);
    poll();

    EXPECT_NEAR (window->knob (KnobSlot::mix).getValue(), 0.25, 1.0e-6);
    EXPECT_FALSE (window->faceplateSwitch (SwitchSlot::softClip).getToggleState());
    EXPECT_EQ (window->routingDiagram.mode, 3);
    EXPECT_TRUE (window->routingDiagram.direct);
    EXPECT_TRUE (window->routingDiagram.sum.isVisible());
    EXPECT_FALSE (window->routingDiagram.boxB.on);
    EXPECT_FALSE (window->disabledOverlays[1].on);
    EXPECT_TRUE (window->disabledOverlays[0].on);

    // Enable colours: on 0xffde8e4d, off 0xffacb4b8.
    EXPECT_EQ (window->phaseSymbols[0].colour, juce::Colour (0xffacb4b8));
    // Stays lit although Echo B is off: the symbol follows the line's phase switch, not its
    // enable.
    EXPECT_EQ (window->phaseSymbols[1].colour, juce::Colour (0xffde8e4d));
    auto labelColour = [this] (QuendalPluginWindow::OnLabelSlot s)
    {
        return window->onLabelTargets[(size_t) s].label->findColour (juce::Label::textColourId);
    };
    EXPECT_EQ (labelColour (QuendalPluginWindow::OnLabelSlot::softClip), juce::Colour (0xffacb4b8));
    EXPECT_EQ (labelColour (QuendalPluginWindow::OnLabelSlot::echoAEnable), juce::Colour (0xffde8e4d));
    EXPECT_EQ (labelColour (QuendalPluginWindow::OnLabelSlot::echoBEnable), juce::Colour (0xffacb4b8));
    EXPECT_EQ (labelColour (QuendalPluginWindow::OnLabelSlot::direct), juce::Colour (0xffde8e4d));

    // The notifications button shows whether the notification window is open.
    window->notificationWindow->setVisible (true);
    // The window was made visible directly and not with the button, so only the poll can have
    // changed the button's state.
    poll();
    EXPECT_TRUE (window->notificationsButton->getToggleState());
}

TEST_F (PluginWindow, TheEchoTimeKnobsStepThroughTheDivisionsWhileSynced)
{
    struct Row { Index sync; KnobSlot time; };
    for (const auto& row : { Row { Index::echoASync, KnobSlot::echoATime }, Row { Index::echoBSync, KnobSlot::echoBTime } })
    {
        auto& knob = window->knob (row.time);
        set (row.sync, 0.0f);
        poll();
        // Unsynced, the step is about 5e-10, so the knob moves practically without steps; synced,
        // it moves in steps of 0.05.
        EXPECT_DOUBLE_EQ (knob.getInterval(), 1.0 / 2147483647.0);

        // The next poll follows the switch.
        set (row.sync, 1.0f);
        // No poll() here: the window's own timer has to notice the switch while the message loop
        // runs.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return knob.getInterval() == 0.05; }));
        EXPECT_DOUBLE_EQ (knob.getInterval(), 0.05);

        set (row.sync, 0.0f);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return knob.getInterval() != 0.05; }));
        EXPECT_DOUBLE_EQ (knob.getInterval(), 1.0 / 2147483647.0);
    }
}

TEST_F (PluginWindow, EveryUserChangeReachesItsParameterInsideAGesture)
{
    auto& feedbackKnob = window->knob (KnobSlot::echoAFeedback);
    {
        // Each block has its own log, so its counts cover one kind of control only.
        GestureLog log (parameter (Index::echoAFeedback));
        window->sliderDragStarted (&feedbackKnob);
        // Set without notification, so that the explicit callback on the next line is the only
        // report of the change and the log holds exactly two entries.
        feedbackKnob.setValue (0.3, juce::dontSendNotification);
        window->sliderValueChanged (&feedbackKnob);
        feedbackKnob.setValue (0.4, juce::dontSendNotification);
        window->sliderValueChanged (&feedbackKnob);
        window->sliderDragEnded (&feedbackKnob);

        EXPECT_EQ (log.begun, 1);
        EXPECT_EQ (log.ended, 1);
        EXPECT_EQ (log.changedInsideGesture, (std::vector<bool> { true, true }));
        EXPECT_NEAR (parameter (Index::echoAFeedback).getValue(), 0.4f, 1.0e-6);
    }
    {
        GestureLog log (parameter (Index::softClip));
        auto& softClip = window->faceplateSwitch (SwitchSlot::softClip);
        // A switch has no drag to begin and end a gesture, so the window must open and close one
        // around the single change. The synchronous notification means the log is complete by the
        // next line.
        softClip.setToggleState (! softClip.getToggleState(), juce::sendNotificationSync);
        EXPECT_EQ (log.begun, 1);
        EXPECT_EQ (log.ended, 1);
        EXPECT_EQ (log.changedInsideGesture, (std::vector<bool> { true }));
    }
    {
        GestureLog log (parameter (Index::coilMode));
        auto& coilBox = window->box (BoxSlot::coilMode);
        // Item ids start at 1, as 0 means no selection in a ComboBox, while the parameter counts
        // from 0: id 5 becomes choice 4.
        coilBox.setSelectedId (5, juce::dontSendNotification);
        window->comboBoxChanged (&coilBox);

        EXPECT_EQ (log.begun, 1);
        EXPECT_EQ (log.changedInsideGesture, (std::vector<bool> { true }));
        EXPECT_EQ (juce::roundToInt (parameter (Index::coilMode).convertFrom0to1 (parameter (Index::coilMode).getValue())), 4);
        EXPECT_EQ (window->routingDiagram.mode, 4);   // at once, before the next poll
        EXPECT_EQ (window->routingDiagram.in1.label, "M");
    }
}

TEST_F (PluginWindow, LockAllPutsEveryLockableParameterAndTheBypassIntoTheList)
{
    window->actionListenerCallback (ostrel::WidgetActionMessages::lockParameterAll);
    auto locked = lockList();

    EXPECT_TRUE (locked.contains ("DSPBypass"));
    EXPECT_TRUE (locked.contains ("Mix"));
    EXPECT_TRUE (locked.contains ("Echo A Sync"));
    EXPECT_TRUE (locked.contains ("Coil Mode"));
    // The 12 buttons already include the bypass, so the list holds 30 entries and not 31.
    EXPECT_EQ (locked.size(), 15 + 12 + 3);   // both Model boxes name "Model"
    EXPECT_EQ (processor->shared.getLockedParametersText(), locked.joinIntoString ("|"));

    window->actionListenerCallback (ostrel::WidgetActionMessages::unlockParameterAll);
    // The bypass stays locked even when everything is unlocked, so the list never becomes empty
    // here.
    EXPECT_EQ (lockList(), juce::StringArray ("DSPBypass"));
    EXPECT_TRUE (window->bypassButton->locked);
    EXPECT_FALSE (window->knob (KnobSlot::mix).locked);
}

TEST_F (PluginWindow, AStateWithLocksShowsItsPadlocksOneSecondAfterTheBuild)
{
    close();
    // Set while no editor is open, so the padlocks can come only from the new window reading the
    // list.
    processor->shared.setLockedParameters ({ "DSPBypass", "Mix", "Echo A Enable", "Model" });
    open();

    // Nothing is marked yet: the build leaves this to lockMarkTimer, which fires later.
    EXPECT_FALSE (window->knob (KnobSlot::mix).locked);
    waitForLockMarks();

    EXPECT_TRUE (window->knob (KnobSlot::mix).locked);
    EXPECT_TRUE (window->knob (KnobSlot::mix).randomLocked);
    EXPECT_TRUE (window->faceplateSwitch (SwitchSlot::echoAEnable).locked);
    // Both boxes carry the name "Model", so the one entry locks the two together.
    EXPECT_TRUE (window->box (BoxSlot::modelPicture).locked);
    EXPECT_TRUE (window->box (BoxSlot::modelText).locked);
    EXPECT_FALSE (window->knob (KnobSlot::drive).locked);
    EXPECT_FALSE (window->isTimerRunning (QuendalPluginWindow::lockMarkTimer));
}

TEST_F (PluginWindow, AHostStateRestoredWhileOpenMovesThePadlocksToo)
{
    // The marking that follows the build must be over, or it could be what sets or clears the
    // padlocks checked below.
    waitForLockMarks();
    // setLocked() marks only the widget; the message on the next line makes the window rebuild the
    // list from its widgets.
    window->knob (KnobSlot::drive).setLocked (true);
    window->actionListenerCallback (ostrel::WidgetActionMessages::lockParameterUpdate);

    // The host brings back a project whose locks are Mix and Soft Clip.
    auto state = processor->createStateXml();
    // Starts from the processor's current state and replaces only the locks, as names joined with
    // "|".
    state->setAttribute ("ParameterLock", "DSPBypass|Mix|Soft Clip");
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*state, data);
    processor->setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_TRUE (runMessageLoopUntil ([this] { return window->knob (KnobSlot::mix).locked; }));   // at the next poll

    EXPECT_TRUE (window->knob (KnobSlot::mix).locked);
    EXPECT_TRUE (window->faceplateSwitch (SwitchSlot::softClip).locked);
    // Drive was locked here but is not in the host's list, so restoring has to clear padlocks as
    // well as set them.
    EXPECT_FALSE (window->knob (KnobSlot::drive).locked);

    // The next lock click rebuilds the list from the widgets: the host's locks stay.
    window->knob (KnobSlot::input).setLocked (true);
    window->actionListenerCallback (ostrel::WidgetActionMessages::lockParameterUpdate);
    // The order is that of the widget lists, knobs first and then buttons with the bypass leading.
    // The host's text had the bypass first, so this order shows that the list was rebuilt.
    EXPECT_EQ (lockList(), juce::StringArray ({ "Input", "Mix", "DSPBypass", "Soft Clip" }));
}

TEST_F (PluginWindow, TheLockListChangesUnderTheLockTheHostReadsItWith)
{
    window->knob (KnobSlot::drive).setLocked (true);
    // Drive's new padlock is not in this text yet, because the list changes only when it is
    // rebuilt.
    const auto before = processor->shared.getLockedParametersText();

    // Tells this thread that the other one holds the lock. Rebuilding earlier could finish before
    // the lock is taken, and the test would then show nothing.
    std::atomic<bool> holding { false };
    juce::String seenWhileHolding;

    std::thread host ([&]
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        holding = true;
        // Keeps the lock long enough for the rebuild on the other thread to reach it. The text is
        // read after the pause, so a rebuild that ignored the lock would show up in it.
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        seenWhileHolding = processor->shared.getLockedParametersText();
    });

    while (! holding)
        std::this_thread::yield();

    // Has to wait here until the host thread leaves its scope and releases the lock.
    window->rebuildLockedParameters();
    // seenWhileHolding is a plain string written by the other thread; only after the join may it
    // be read here.
    host.join();

    EXPECT_EQ (seenWhileHolding, before);
    EXPECT_TRUE (processor->shared.getLockedParameters().contains ("Drive"));
}

TEST_F (PluginWindow, ThePanelSwitchShowsOneViewAndIsStoredUnderPanel)
{
    window->setPanel (1);
    EXPECT_TRUE (processor->panel);
    // The setting is there right after the call, with no timer to wait for. The fallback of -1 is
    // neither view's number, so a missing entry fails in both directions.
    EXPECT_EQ (productSetting ("Panel", -1.0), 1.0);
    EXPECT_TRUE (window->panelPictures[1]->isVisible());
    EXPECT_FALSE (window->panelPictures[0]->isVisible());
    EXPECT_FALSE (window->assemblyDrawing.isVisible());
    EXPECT_TRUE (window->knob (KnobSlot::echoACombFilter).isVisible());

    for (auto* c : window->panelList)
        EXPECT_TRUE (c->isVisible());

    window->setPanel (0);
    EXPECT_FALSE (processor->panel);
    EXPECT_EQ (productSetting ("Panel", -1.0), 0.0);
    EXPECT_TRUE (window->assemblyDrawing.isVisible());
    EXPECT_FALSE (window->knob (KnobSlot::echoACombFilter).isVisible());
}

TEST_F (PluginWindow, AnArtworkRefreshShowsTheOverlayUntilTheFaceplateIsRebuilt)
{
    // Picks the second view first, so a rebuild that fell back to the assembly view would be
    // noticed.
    window->setPanel (1);
    processor->shared.setBrightness (0.1f);
    window->refreshGraphics();
    EXPECT_TRUE (window->loadingOverlay->isVisible());

    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }, 10000));
    EXPECT_TRUE (processor->panel);
    EXPECT_TRUE (window->panelPictures[1]->isVisible());
    EXPECT_EQ (window->knobList.size(), 15);

    // Returns the artwork to its neutral brightness and lets that refresh finish, so none is under
    // way when the test ends.
    processor->shared.setBrightness (0.0f);
    window->refreshGraphics();
    runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }, 10000);
}

TEST_F (PluginWindow, AnArtworkRefreshWhileAMenuOrTheEditBubbleIsOpenLeavesThemWorking)
{
    testing_support::ScopedPlatformServices services;
    auto& mix = window->knob (KnobSlot::mix);
    const auto centreOf = [] (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); };
    const auto menuShown = [] { return runMessageLoopUntil ([] { return openMenu() != nullptr; }); };
    // The text is written by the knob itself, so typing it back later goes through the knob's own
    // format. That may round, hence the tolerance of 1e-3 in the bubble's row.
    const auto typed = mix.getTextFromValue (0.25);

    struct Row
    {
        const char* name;
        std::function<bool()> open;     // true once it is open
        std::function<void()> use;      // after the refresh
        std::function<bool()> worked;
    };

    const Row rows[] = {
        { "logo menu", [&] { window->showLogoMenu(); return menuShown(); },
          [&] { chooseMenuItem ("Join our Discord server"); }, [&] { return services->urls.size() == 1; } },
        { "options menu", [&] { window->showOptionsMenu(); return menuShown(); },
          [&] { chooseMenuItem ("About Quendal"); }, [&] { return window->aboutPanel->isVisible(); } },
        { "preset menu", [&] { click (*window->presetBox, centreOf (*window->presetBox)); return menuShown(); },
          [&] { dismissMenus(); }, [&] { return openMenu() == nullptr; } },
        { "a knob's menu", [&] { click (mix, centreOf (mix), rightButton); return menuShown(); },
          [&] { chooseMenuItem ("Edit Value"); }, [&] { return mix.getEditBubble() != nullptr && mix.getEditBubble()->isVisible(); } },
        { "the edit bubble", [&] { mix.openEditBubble(); return mix.getEditBubble()->isVisible(); },
          [&] { auto& bubble = *mix.getEditBubble();
                // Fills the bubble without a change notification; the Return key on the next line
                // is what commits the value, as it does for a user.
                bubble.editor.setText (typed, false);
                bubble.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); },
          [&] { return std::abs (parameter (Index::mix).getValue() - 0.25f) < 1.0e-3f; } },
    };

    // The sign is flipped before each use, so the five rows run at -0.1, 0.1, -0.1, 0.1 and -0.1.
    // Each pass therefore gets a value different from the last one and has real work to do.
    float brightness = 0.1f;

    for (const auto& row : rows)
    {
        // The pass first, then its completion with the thing open: headless, a menu
        // closes by itself while the loop waits for a pass (it finds no focus).
        processor->shared.setBrightness (brightness = -brightness);
        std::atomic<bool> adjusted { false };
        const auto artwork = processor->shared.getArtwork();
        // Goes to the shared pictures directly instead of through refreshGraphics(), so the
        // window's own completion is not triggered. The test calls that step itself below, at the
        // moment when the menu or bubble is open.
        processor->sharedData->setImageAdjustments (artwork.brightness, artwork.contrast,
                                                    [&adjusted] { adjusted = true; });
        ASSERT_TRUE (runMessageLoopUntil ([&adjusted] { return adjusted.load(); }, 20000)) << row.name;

        dismissMenus();
        ASSERT_TRUE (row.open()) << row.name;
        // refreshGraphics() would have shown the overlay; shown by hand here, it proves that the
        // completion hides it.
        window->loadingOverlay->setVisible (true);
        window->onImagesAdjusted();
        EXPECT_FALSE (window->loadingOverlay->isVisible()) << row.name;

        // What was open is still in front of the rebuilt faceplate, and still does its work.
        if (auto* bubble = mix.getEditBubble(); bubble != nullptr && bubble->isVisible())
            for (int i = window->getIndexOfChildComponent (bubble) + 1; i < window->getNumChildComponents(); ++i)
                EXPECT_FALSE (window->getChildComponent (i)->isVisible()
                              && window->getChildComponent (i)->getBounds().intersects (bubble->getBounds()))
                    << row.name << ": the edit bubble is under a "
                    << typeid (*window->getChildComponent (i)).name();

        // Acts on the menu or bubble that was opened before the rebuild, not on a new one.
        row.use();
        EXPECT_TRUE (runMessageLoopUntil (row.worked, 2000)) << row.name;
        // The panel opened by the options menu's row covers the whole window and would take the
        // clicks of the rows after it.
        window->aboutPanel->setVisible (false);
    }
}

TEST_F (PluginWindow, TheProcessesFirstOpeningDecodesTheArtworkUnderTheOverlayAndLaterOnesFindItIn)
{
    // Alone in the process again: the store goes with the last processor.
    close();
    // Reset before the new processor is made: a plain assignment would build the new one while the
    // old one still lived, and the shared pictures would survive.
    processor.reset();
    processor = std::make_unique<QuendalProcessor>();
    // If the pictures were still loaded, the rest would not be a first opening, so the test stops
    // here.
    ASSERT_FALSE (processor->sharedData->hasPictures());
    // The counter runs on for the whole process and earlier tests have raised it, so only the
    // difference is compared.
    const auto decodedBefore = SharedData::getDecodeCount();

    // Created here without open(), so that the window can be looked at before the message loop has
    // run.
    editor.reset (static_cast<QuendalEditor*> (processor->createEditor()));
    window = editor->getWindow();
    EXPECT_TRUE (window->loadingOverlay->isVisible());
    EXPECT_FALSE (window->background.getImage().isValid()) << "nothing to show before the pictures are in";

    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }, 20000));
    EXPECT_TRUE (window->background.getImage().isValid());
    EXPECT_FALSE (window->knob (KnobSlot::mix).getBounds().isEmpty()) << "the knobs took their strips' sizes";
    EXPECT_EQ (window->knobList.size(), 15);
    // Exactly one decode for each picture: a higher number would mean that one was decoded twice.
    EXPECT_EQ (SharedData::getDecodeCount() - decodedBefore, SharedData::pictureCount);

    // Only the editor goes. The processor stays and keeps the shared pictures, so the next opening
    // needs neither the overlay nor a decode.
    close();
    editor.reset (static_cast<QuendalEditor*> (processor->createEditor()));
    window = editor->getWindow();
    EXPECT_FALSE (window->loadingOverlay->isVisible());
    EXPECT_TRUE (window->background.getImage().isValid());
    EXPECT_EQ (SharedData::getDecodeCount() - decodedBefore, SharedData::pictureCount) << "decoded once";
}

TEST_F (PluginWindow, TheRefreshCompletionNeverWaitsForTheMessageThread)
{
    window->loadingOverlay->setVisible (true);
    auto completion = window->makeImagesAdjustedCallback();

    // The message thread waits for the worker, as a destructor that stops it would.
    std::thread worker (completion);
    // This blocks the message thread until the completion returns. A completion that waited for
    // the message thread would never return, and the test would hang here.
    worker.join();

    // Still visible, because the completion has only posted its work; the overlay goes once the
    // loop below delivers it.
    EXPECT_TRUE (window->loadingOverlay->isVisible());
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! window->loadingOverlay->isVisible(); }));
}

TEST_F (PluginWindow, ARefreshThatCompletesAfterTheWindowClosedDoesNothing)
{
    // Made while the window exists and run after it has gone, so the callback must find out for
    // itself that its window is no longer there.
    auto completion = window->makeImagesAdjustedCallback();
    close();

    std::thread worker (completion);
    worker.join();
    ASSERT_TRUE (deliverPostedMessages());   // the posted message finds no window

    // A new window must still build completely after the late message.
    open();
    EXPECT_EQ (window->knobList.size(), 15);
}

TEST_F (PluginWindow, GpuDrawingFollowsTheMakerWideSetting)
{
    {
        ostrel::SettingsStore store;
        store.loadGlobalStore();
        store.setGlobalInt (ostrel::SettingsKeys::accelerateGui, 1);
        store.saveGlobalStore();
    }

    // The setting is read when the window is built, so the one already open has to be replaced.
    close();
    open();
    // Without a display no native context is made; the attachment is what counts.
    EXPECT_EQ (window->openGLContext.getTargetComponent(), window);

    window->onToggleOpenGL();   // the menu's build read it as on: now off
    EXPECT_EQ (window->openGLContext.getTargetComponent(), nullptr);
    // With a fallback of true, a setting that was never written would fail here instead of passing
    // as off.
    EXPECT_FALSE (globalSetting (ostrel::SettingsKeys::accelerateGui, true));

    // Reopening shows that the toggle was saved and did not just detach the current context.
    close();
    open();
    EXPECT_EQ (window->openGLContext.getTargetComponent(), nullptr);
}

TEST_F (PluginWindow, TheMeterFallsToSilenceWhenTheHostStopsProcessingAndFollowsTheNextBlock)
{
    constexpr int blockSize = 256;
    processor->prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    const auto play = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // Refills the buffer for each block, since processBlock() works in place and leaves
            // its output there. The sample index runs on across blocks, which keeps the sine
            // continuous within one call of play().
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, 0.9f * std::sin (0.05f * (float) (b * blockSize + i)));

            processor->processBlock (block, midi);
        }
    };

    const auto needle = [this] { return window->knob (KnobSlot::meter).getValue(); };

    // 100 blocks of 256 samples are 25600 samples, a little over half a second at 48 kHz.
    play (100);
    poll();
    const auto loud = needle();
    ASSERT_GT (loud, 0.5) << "a loud passage moves the needle";

    // The host stops calling: the level it left stands for a few polls (a long host
    // block takes that long), then the needle reads silence.
    for (int i = 1; i < QuendalPluginWindow::meterSilentAfterPolls; ++i)
    {
        poll();
        EXPECT_EQ (needle(), loud) << "poll " << i;
    }

    poll();
    EXPECT_EQ (needle(), 0.0);

    // Goes well past the limit again, so a count that started over and brought the old level back
    // would be seen.
    for (int i = 0; i < 3 * QuendalPluginWindow::meterSilentAfterPolls; ++i)
        poll();
    EXPECT_EQ (needle(), 0.0) << "and stays there while nothing arrives";

    // The next block brings the needle back at the next poll.
    play (1);
    // One block and one poll are enough: the polls spent in silence must not delay the needle's
    // return.
    poll();
    EXPECT_GT (needle(), 0.5);

    processor->releaseResources();
}
