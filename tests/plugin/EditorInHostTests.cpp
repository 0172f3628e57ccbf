// The editor of the built VST3 and VST2 plug-ins in a real top-level window, opened
// through JUCE's hosting classes as a host opens it: sizes set by the host, closing
// and reopening, two instances side by side, host changes reaching the faceplate and
// a knob dragged with the pointer reaching the host as one gesture. What the editor
// shows is read off the screen and the pointer is moved through the X server, so
// these tests need a display (they run under Xvfb with the label "display").

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include "BuiltPlugins.h"
#include "X11Probe.h"
#include "../support/TestDataRoot.h"

namespace
{
    constexpr int designWidth = 1000, designHeight = 330;
    constexpr int coilModeChoices = 10;

    // Where the faceplate draws the routing diagram's A box in the parallel layout
    // and what it paints there: the diagram sits at (802, 54), A at (65, 17, 35, 22) in it.
    constexpr int parallelBoxAX = 802 + 70, parallelBoxAY = 54 + 22;   // clear of its letter
    constexpr uint32_t diagramBoxBody = 0x363939;

    // The A box in the serial layout, Coil Mode's default: at (44, 28, 35, 22) in the diagram.
    constexpr int serialBoxAX = 802 + 49, serialBoxAY = 54 + 39;

    // The process's first editor decodes the artwork under its loading overlay, which
    // takes a loaded machine a second or more.
    constexpr int artworkTimeoutMs = 20000;

    // The centre of the "Echo A Feedback" knob.
    constexpr int feedbackKnobX = 615 + 34, feedbackKnobY = 56 + 35;

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Runs the message loop until the condition holds or the time is up. What a window
        shows arrives after its first paints, which a sanitizer build or a busy machine
        makes several times slower; a fixed wait would fail there while the window is
        only late. */
    template <typename Condition>
    bool pumpUntil (Condition&& condition, int timeoutMilliseconds = 20000)
    {
        constexpr int stepMilliseconds = 20;

        for (int waited = 0; ! condition(); waited += stepMilliseconds)
        {
            if (waited >= timeoutMilliseconds)
                return false;

            pump (stepMilliseconds);
        }

        return true;
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    /** The host's window around one editor. */
    class Frame : public juce::Component
    {
    public:
        /** The host's window exists before the editor opens in it: beforeEditorOpens
            sees it first. */
        Frame (juce::AudioPluginInstance& plugin, int x, const std::function<void (unsigned long)>& beforeEditorOpens = {})
        {
            editor.reset (plugin.createEditorIfNeeded());

            if (editor == nullptr)
                return;

            setBounds (x, 0, editor->getWidth(), editor->getHeight());
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);

            if (beforeEditorOpens)
                beforeEditorOpens (windowId());

            addAndMakeVisible (*editor);
            setVisible (true);
        }

        ~Frame() override
        {
            editor.reset();
        }

        /** Resizes the editor as a host does when its user drags the frame. */
        void resizeEditorTo (int width, int height)
        {
            editor->setSize (width, height);
            setSize (editor->getWidth(), editor->getHeight());
        }

        unsigned long windowId() const
        {
            return getPeer() != nullptr ? (unsigned long) (juce::pointer_sized_int) getPeer()->getNativeHandle() : 0;
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override                 { ++changes; }
        void parameterGestureChanged (int, bool starting) override       { (starting ? begun : ended)++; }
        std::atomic<int> changes { 0 }, begun { 0 }, ended { 0 };
    };
}

class EditorInHost : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (the display label's run provides one)";

        probe = x11_probe::Probe::open();

        if (probe == nullptr)
            GTEST_SKIP() << "the X display could not be opened";

        plugin = built_plugins::load (GetParam(), 48000.0, 512);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        plugin.reset();
        pump (50);
    }

    /** Whether the plug-in's own window, somewhere inside the frame, has this size. */
    bool showsWindowOfSize (const Frame& frame, int width, int height) const
    {
        probe->sync();
        const auto sizes = probe->descendantSizes (frame.windowId());
        return std::find (sizes.begin(), sizes.end(), std::make_pair (width, height)) != sizes.end();
    }

    uint32_t pixel (const Frame& frame, int x, int y) const
    {
        probe->sync();
        return probe->pixel (frame.windowId(), x, y);
    }

    /** Whether the faceplate shows, in the serial layout, once the loading overlay of
        the process's first editor has gone. */
    bool showsFaceplate (const Frame& frame) const
    {
        return pumpUntil ([&] { return pixel (frame, serialBoxAX, serialBoxAY) == diagramBoxBody; }, artworkTimeoutMs);
    }

    void setCoilMode (juce::AudioPluginInstance& p, int mode)
    {
        auto* coilMode = parameterNamed (p, "Coil Mode");
        ASSERT_NE (coilMode, nullptr);
        // Its ten choices (five modes and five unused); a VST2 host knows no step count.
        coilMode->setValueNotifyingHost ((float) mode / (float) (coilModeChoices - 1));
    }

    // Settings of their own: an editor saves its scale once a resize has settled, and
    // a scale left behind would open the next test's editor at it.
    const testing_support::TestDataRoot root;
    std::unique_ptr<x11_probe::Probe> probe;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (EditorInHost, OpensAtItsSizeAndFollowsTheHostThroughEveryScale)
{
    setCoilMode (*plugin, 1);
    Frame frame (*plugin, 0);
    ASSERT_NE (frame.editor, nullptr);

    EXPECT_EQ (frame.editor->getWidth(), designWidth);
    EXPECT_EQ (frame.editor->getHeight(), designHeight);
    EXPECT_TRUE (pumpUntil ([&] { return showsWindowOfSize (frame, designWidth, designHeight); }));
    EXPECT_TRUE (pumpUntil ([&] { return pixel (frame, parallelBoxAX, parallelBoxAY) == diagramBoxBody; }, artworkTimeoutMs));

    for (const double scale : { 0.5, 2.0, 1.0 })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        const auto w = (int) (scale * designWidth), h = (int) (scale * designHeight);
        frame.resizeEditorTo (w, h);

        EXPECT_EQ (frame.editor->getWidth(), w);
        EXPECT_EQ (frame.editor->getHeight(), h);
        EXPECT_TRUE (pumpUntil ([&] { return showsWindowOfSize (frame, w, h); }));

        // The faceplate is drawn at the new scale: the diagram's A box moved with it.
        EXPECT_TRUE (pumpUntil ([&] { return pixel (frame, (int) (scale * parallelBoxAX), (int) (scale * parallelBoxAY)) == diagramBoxBody; }));
    }
}

TEST_P (EditorInHost, ClosesAndReopensTenTimes)
{
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE ("opening " + juce::String (i + 1));
        Frame frame (*plugin, 0);
        ASSERT_NE (frame.editor, nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return showsWindowOfSize (frame, designWidth, designHeight); }));
    }

    pump (50);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    // The plug-in still works after the last close.
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 512)));
    plugin->releaseResources();
}

TEST_P (EditorInHost, EachEditorWindowIsNamedToItsHostWindowBeforeItIsConfiguredThere)
{
    // Closing and reopening as Ardour does when its generic controls replace the editor
    // and the editor comes back: the host's window goes with each close, and the host
    // still holds the window of the editor before when the new one's first events come.
    auto host = x11_probe::ReparentTrackingHost::open();
    ASSERT_NE (host, nullptr);
    constexpr int openings = 3;

    for (int i = 0; i < openings; ++i)
    {
        SCOPED_TRACE ("opening " + juce::String (i + 1));
        {
            Frame frame (*plugin, 0, [&] (unsigned long hostWindow) { host->watch (hostWindow); });
            ASSERT_NE (frame.editor, nullptr);
            EXPECT_TRUE (pumpUntil ([&] { return showsWindowOfSize (frame, designWidth, designHeight); }));
            host->handleEvents();
        }

        pump (50);
        host->handleEvents();
    }

    EXPECT_EQ (host->configuredBeforeNamed(), 0);
    EXPECT_EQ (host->failedMoves(), 0);

    auto named = host->named();
    std::sort (named.begin(), named.end());
    EXPECT_EQ (std::unique (named.begin(), named.end()) - named.begin(), openings);
}

// How soon the poll shows it is the window's own test (headless, with its timer
// driven); here the whole way from the host to the screen is what counts, on a
// machine that may be busy.
TEST_P (EditorInHost, AHostChangeReachesTheFaceplate)
{
    Frame frame (*plugin, 0);
    ASSERT_NE (frame.editor, nullptr);
    setCoilMode (*plugin, 0);
    ASSERT_TRUE (showsFaceplate (frame));
    EXPECT_NE (pixel (frame, parallelBoxAX, parallelBoxAY), diagramBoxBody);

    // Only the editor's poll brings the change to the screen; a busy machine makes it
    // late, never wrong.
    setCoilMode (*plugin, 1);
    EXPECT_TRUE (pumpUntil ([&] { return pixel (frame, parallelBoxAX, parallelBoxAY) == diagramBoxBody; }, artworkTimeoutMs));
}

TEST_P (EditorInHost, TwoInstancesSideBySideShowTheirOwnStates)
{
    auto second = built_plugins::load (GetParam(), 48000.0, 512);
    ASSERT_NE (second, nullptr);

    {
        Frame left (*plugin, 0), right (*second, designWidth + 20);
        ASSERT_NE (left.editor, nullptr);
        ASSERT_NE (right.editor, nullptr);
        setCoilMode (*plugin, 0);
        setCoilMode (*second, 1);

        EXPECT_TRUE (pumpUntil ([&] { return showsWindowOfSize (left, designWidth, designHeight); }));
        EXPECT_TRUE (pumpUntil ([&] { return showsWindowOfSize (right, designWidth, designHeight); }));
        EXPECT_TRUE (pumpUntil ([&] { return pixel (right, parallelBoxAX, parallelBoxAY) == diagramBoxBody; }, artworkTimeoutMs));
        // The left one has painted its own serial layout, not the right one's.
        EXPECT_TRUE (showsFaceplate (left));
        EXPECT_NE (pixel (left, parallelBoxAX, parallelBoxAY), diagramBoxBody);
    }

    second.reset();
    pump (50);
}

TEST_P (EditorInHost, AKnobDraggedWithThePointerReachesTheHostAsOneGesture)
{
    auto* feedback = parameterNamed (*plugin, "Echo A Feedback");
    ASSERT_NE (feedback, nullptr);
    feedback->setValueNotifyingHost (0.2f);

    Frame frame (*plugin, 0);
    ASSERT_NE (frame.editor, nullptr);
    ASSERT_TRUE (showsFaceplate (frame));

    GestureLog log;
    feedback->addListener (&log);

    probe->moveTo (frame.windowId(), feedbackKnobX, feedbackKnobY);
    pump (50);
    probe->press();
    pump (50);

    for (int step = 1; step <= 10; ++step)
    {
        probe->moveTo (frame.windowId(), feedbackKnobX, feedbackKnobY - 4 * step);
        pump (20);
    }

    probe->release();
    EXPECT_TRUE (pumpUntil ([&] { return log.ended.load() > 0; }));
    feedback->removeListener (&log);

    EXPECT_EQ (log.begun.load(), 1);
    EXPECT_EQ (log.ended.load(), 1);
    EXPECT_GT (log.changes.load(), 0);
    EXPECT_GT (feedback->getValue(), 0.2f);
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, EditorInHost, ::testing::Values ("VST3", "VST"),
                          [] (const auto& info) { return std::string (info.param); });
