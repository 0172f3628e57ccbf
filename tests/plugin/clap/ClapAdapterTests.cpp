// The CLAP layer in process, driven by the test host: what can only be seen from
// inside, such as the play head the processor reads, the slices a block is cut
// into, the editor's gestures and its resizing.

#include <gtest/gtest.h>

#include "ClapPluginInstance.h"
#include "ClapTestHost.h"
#include "engine/QuendalProcessor.h"

namespace
{
    // CLAP reads a feature list until it meets a null pointer, so the closing nullptr has to stay
    // last when features are added.
    const char* const probeFeatures[] { clap::feature::audioEffect, nullptr };

    // Every instance in these tests is built with this descriptor, the ones running
    // QuendalProcessor too, so the identity a host reads here says nothing about which processor
    // is inside.
    const clap::PluginDescriptor probeDescriptor {
        clap::interfaceVersion, "test.probe", "Probe", "Kelvaro", "", "", "", "1.0.0", "", probeFeatures
    };

    /** An editor with a fixed aspect ratio and limits, like a scalable faceplate. */
    class ProbeEditor : public juce::AudioProcessorEditor
    {
    public:
        // With resizable false the editor keeps its 400 x 200 start size and gets no limits or
        // ratio from here.
        ProbeEditor (juce::AudioProcessor& p, bool resizable) : AudioProcessorEditor (p)
        {
            if (resizable)
            {
                // The second argument leaves out JUCE's corner resizer: the size changes through
                // the host or through setSize.
                setResizable (true, false);
                // Both limits are 2:1 themselves, so the ratio set next can be met at either end
                // of the range.
                setResizeLimits (200, 100, 800, 400);
                getConstrainer()->setFixedAspectRatio (2.0);
            }

            // JUCE expects an editor to have its size by the end of its constructor.
            // AScalableEditorResizesWithinItsConstraints relies on this being 400 x 200.
            setSize (400, 200);
        }
    };

    /** Records every call the layer makes into it. */
    class ProbeProcessor : public juce::AudioProcessor
    {
    public:
        // Stereo in and out match the two channels that ClapLayer::processBlock supplies.
        explicit ProbeProcessor (bool resizableEditor = false)
            : AudioProcessor (BusesProperties()
                                  .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
              resizable (resizableEditor)
        {
            // The order of these calls fixes the parameter indices the tests pass to idAt: 0 is
            // Level, 1 is Flip, 2 is Shape. The base class takes ownership, so the raw pointers
            // stay good for as long as the processor lives.
            addParameter (level = new juce::AudioParameterFloat ({ "Level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
            addParameter (flip = new juce::AudioParameterBool ({ "Flip", 1 }, "Flip", false));
            addParameter (shape = new juce::AudioParameterChoice ({ "Shape", 1 }, "Shape", { "A", "B", "C" }, 0));
        }

        // One slice as the processor saw it. The values are copied while the slice runs, because
        // the parameters will have moved on by the time a test looks.
        struct Call
        {
            int numSamples;
            float level;
            bool flip;
            // Empty both when there was no play head and when the play head had no position to
            // give.
            juce::Optional<juce::AudioPlayHead::PositionInfo> position;
        };

        // One entry per processBlock call, in order, growing until a test clears it.
        std::vector<Call> calls;

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            // The position is asked for here because JUCE only vouches for a play head's answer
            // during processBlock. The buffer is left as it came, so the input passes through.
            auto* head = getPlayHead();
            calls.push_back ({ buffer.getNumSamples(), level->get(), flip->get(),
                               head != nullptr ? head->getPosition() : juce::nullopt });
        }

        // Only Level is stored. Flip and Shape keep their current values across a save and load.
        void getStateInformation (juce::MemoryBlock& block) override
        {
            juce::XmlElement xml ("PROBE");
            xml.setAttribute ("level", (double) level->get());
            copyXmlToBinary (xml, block);
        }

        void setStateInformation (const void* data, int size) override
        {
            // Data that doesn't hold the expected XML gives a null pointer, and Level then stays
            // as it was.
            if (auto xml = getXmlFromBinary (data, size))
            {
                // Loading moves the parameter with a full gesture, just as an editor drag does.
                // That makes it a hard case for the layer, which must not pass these notifications
                // on to the host as user edits.
                level->beginChangeGesture();
                // setValueNotifyingHost takes a normalised value. The stored plain value can go in
                // directly because Level's range is 0 to 1.
                level->setValueNotifyingHost ((float) xml->getDoubleAttribute ("level"));
                level->endChangeGesture();
            }
        }

        const juce::String getName() const override                 { return "Probe"; }
        void prepareToPlay (double, int) override                    {}
        void releaseResources() override                             {}
        // At 48000 Hz this is 24000 samples, the figure the latency test expects from the tail
        // extension.
        double getTailLengthSeconds() const override                 { return 0.5; }
        bool acceptsMidi() const override                            { return false; }
        bool producesMidi() const override                           { return false; }
        // The caller owns the new editor.
        juce::AudioProcessorEditor* createEditor() override          { return new ProbeEditor (*this, resizable); }
        bool hasEditor() const override                              { return true; }
        int getNumPrograms() override                                { return 1; }
        int getCurrentProgram() override                             { return 0; }
        void setCurrentProgram (int) override                        {}
        const juce::String getProgramName (int) override             { return "Default"; }
        void changeProgramName (int, const juce::String&) override   {}

        // Set in the constructor by the addParameter calls and owned by the base class; never
        // delete them here.
        juce::AudioParameterFloat* level;
        juce::AudioParameterBool* flip;
        juce::AudioParameterChoice* shape;

    private:
        bool resizable;
    };

    // GoogleTest builds a new fixture for each test, so the host, its counters and its recorded
    // requests start afresh every time.
    class ClapLayer : public ::testing::Test
    {
    protected:
        // Runs after each test of this fixture, even one that an ASSERT cut short, so every test
        // also checks the threads its host was called on.
        void TearDown() override
        {
            const auto misplaced = host.wrongThreadCalls();
            EXPECT_TRUE (misplaced.empty()) << misplaced.size() << " host calls on a forbidden thread, the first "
                                            << (misplaced.empty() ? "" : misplaced.front());
        }

        // Builds an instance around a Processor, gives it to the host and returns the processor
        // inside, so that a test can drive the layer from the host's side and look at the result
        // from within. Call it before anything that uses params.
        template <typename Processor, typename... Args>
        Processor& start (Args... args)
        {
            // The arguments are captured by copy, so the factory doesn't depend on this call's
            // stack frame whenever the instance chooses to run it.
            auto* instance = new ClapPluginInstance (*host.getClapHost(), probeDescriptor,
                                                     [args...] { return std::make_unique<Processor> (args...); });
            // EXPECT rather than ASSERT: ASSERT returns without a value, which a function that
            // returns a reference can't do.
            EXPECT_TRUE (host.adopt (instance->getClapPlugin()));
            params = host.extension<clap::PluginParams> (clap::extension::params);
            return *dynamic_cast<Processor*> (instance->getProcessor());
        }

        // Events and value calls address a parameter by id, not by its place in the list, so tests
        // go through here instead of using an index as an id.
        clap::Id idAt (uint32_t index) const
        {
            clap::ParamInfo info {};
            EXPECT_TRUE (params->getInfo (host.getPlugin(), index, &info));
            return info.id;
        }

        std::string textOf (clap::Id id, double value) const
        {
            char buffer[128] {};
            return params->valueToText (host.getPlugin(), id, value, buffer, sizeof (buffer)) ? buffer : "<none>";
        }

        // Runs one stereo block through the host and returns its process status. Without a
        // transport the processor sees no position, and without a sink the caller can't see the
        // events the layer sends out. Note that host.process takes the sink before the transport.
        int32_t processBlock (int frames, const clap_test::EventList* events = nullptr,
                              const clap::EventTransport* transport = nullptr, clap_test::EventSink* sink = nullptr)
        {
            // The buffers are new for each call and the output isn't handed back, so tests of the
            // audio itself need host.process directly.
            std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) frames, 0.1f));
            std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) frames, 0.0f));
            return host.process (in, out, events, sink, transport);
        }

        clap_test::Host host;
        // Null until start() has run; idAt and textOf dereference it unchecked.
        const clap::PluginParams* params = nullptr;
    };

    // CLAP carries song positions as fixed-point numbers, so a count of beats is scaled by the
    // factor: beats (8.0) stands for a position of 8.0 quarter notes. Callers cast the result to
    // BeatTime.
    constexpr double beats (double b)  { return b * clap::beatTimeFactor; }
}

//==============================================================================
TEST_F (ClapLayer, ThePlayHeadCarriesTheHostTransportIntoEverySlice)
{
    auto& probe = start<ProbeProcessor>();
    ASSERT_TRUE (host.activate (48000.0, 512));

    auto transport = clap_test::makeTransport (97.5, true, 7, 8);
    transport.songPosBeats = (clap::BeatTime) beats (8.0);

    auto faster = clap_test::makeTransport (140.0, true, 7, 8);
    // Playing on from 8.0 would have reached only about 8.0135 at sample 400, so 20.0 can come
    // from nowhere but this event.
    faster.songPosBeats = (clap::BeatTime) beats (20.0);

    clap_test::EventList events;
    // This event is there for its cut at sample 240: it starts a slice that has no transport event
    // of its own. Together with the next one it splits the 512 samples into 240, 160 and 112.
    events.addParamValue (240, idAt (0), 0.3);
    events.addTransport (400, faster);

    ASSERT_EQ (processBlock (512, &events, &transport), clap::processStatus::continueProcessing);
    ASSERT_EQ (probe.calls.size(), 3u);

    const auto& first = probe.calls[0].position;
    ASSERT_TRUE (first.hasValue());
    EXPECT_EQ (*first->getBpm(), 97.5);
    EXPECT_EQ (first->getTimeSignature()->numerator, 7);
    EXPECT_EQ (first->getTimeSignature()->denominator, 8);
    EXPECT_TRUE (first->getIsPlaying());
    EXPECT_DOUBLE_EQ (*first->getPpqPosition(), 8.0);

    // A slice that starts inside the block reads the position of its own first sample.
    const auto& second = probe.calls[1].position;
    EXPECT_EQ (*second->getBpm(), 97.5);
    // 240 samples at 48000 Hz last 0.005 s, and 97.5 bpm is 1.625 beats a second, so the slice
    // starts at 8.008125. The tolerance covers rounding in that sum.
    EXPECT_NEAR (*second->getPpqPosition(), 8.0 + 240.0 / 48000.0 * 97.5 / 60.0, 1.0e-9);

    const auto& third = probe.calls[2].position;
    EXPECT_EQ (*third->getBpm(), 140.0);
    // The event sits on the slice's first sample, so its position is taken over with nothing
    // added.
    EXPECT_DOUBLE_EQ (*third->getPpqPosition(), 20.0);

    // A block without a transport has no position at all.
    probe.calls.clear();
    ASSERT_EQ (processBlock (64), clap::processStatus::continueProcessing);
    ASSERT_EQ (probe.calls.size(), 1u);
    EXPECT_FALSE (probe.calls[0].position.hasValue());
}

TEST_F (ClapLayer, TheProductProcessorReadsTheTransportTempoFromItsPlayHead)
{
    auto& processor = start<QuendalProcessor>();
    ASSERT_TRUE (host.activate (44100.0, 256));

    // Two tempos, so that a play head stuck on the first block's value fails in the second round.
    for (double bpm : { 90.0, 174.0 })
    {
        const auto transport = clap_test::makeTransport (bpm);
        ASSERT_EQ (processBlock (256, nullptr, &transport), clap::processStatus::continueProcessing);

        // Read after the block has returned, so this also needs the layer to leave its play head,
        // with the last position, on the processor between blocks.
        auto* head = processor.getPlayHead();
        ASSERT_NE (head, nullptr);
        const auto position = head->getPosition();
        ASSERT_TRUE (position.hasValue());
        // Comparing Optionals makes a missing tempo a plain test failure instead of a read of an
        // empty value.
        EXPECT_EQ (position->getBpm(), juce::makeOptional (bpm));
    }
}

TEST_F (ClapLayer, ParameterEventsSplitTheBlockAtTheirSamples)
{
    auto& probe = start<ProbeProcessor>();
    ASSERT_TRUE (host.activate (48000.0, 512));

    clap_test::EventList events;
    // An event on sample 0 takes effect before the first slice and must not produce an empty slice
    // ahead of it.
    events.addParamValue (0, idAt (0), 0.2);
    events.addParamValue (100, idAt (0), 0.5);
    // Same sample as the event before: both belong to one cut, so Level and Flip change together
    // in the slice that starts at 100.
    events.addParamValue (100, idAt (1), 1.0);
    events.addParamValue (300, idAt (0), 0.9);
    events.addParamValue (300, idAt (2), 2.0);
    events.addParamValue (600, idAt (0), 0.1);   // past the end: counts from the next block

    ASSERT_EQ (processBlock (512, &events), clap::processStatus::continueProcessing);

    struct Expected { int numSamples; float level; bool flip; };
    // The cuts at 100 and 300 give 0-100, 100-300 and 300-512, which is 100, 200 and 212 samples.
    const Expected expected[] { { 100, 0.2f, false }, { 200, 0.5f, true }, { 212, 0.9f, true } };
    // ASSERT, because the loop below would index past the end of calls if slices were missing.
    ASSERT_EQ (probe.calls.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (probe.calls[i].numSamples, expected[i].numSamples) << i;
        EXPECT_FLOAT_EQ (probe.calls[i].level, expected[i].level) << i;
        EXPECT_EQ (probe.calls[i].flip, expected[i].flip) << i;
    }

    double v = 0.0;
    // The late event has been applied by the time the block returns: the value reads 0.1 although
    // the last slice still ran at 0.9.
    ASSERT_TRUE (params->getValue (host.getPlugin(), idAt (0), &v));
    EXPECT_NEAR (v, 0.1, 1.0e-6);
    ASSERT_TRUE (params->getValue (host.getPlugin(), idAt (2), &v));
    // A choice is exchanged as its step index, so the last of three reads 2.0 and not the
    // normalised 1.0.
    EXPECT_EQ (v, 2.0);
    EXPECT_EQ (probe.shape->getIndex(), 2);
    EXPECT_EQ (textOf (idAt (2), 1.0), "B");
}

TEST_F (ClapLayer, LongHostBlocksReachTheProcessorInSlicesItWasPreparedFor)
{
    auto& probe = start<ProbeProcessor>();
    ASSERT_TRUE (host.activate (48000.0, 20000));
    ASSERT_EQ (processBlock (20000), clap::processStatus::continueProcessing);

    int total = 0;

    for (const auto& call : probe.calls)
    {
        // getBlockSize is what the processor was prepared for, and a longer slice would break the
        // promise made to it there.
        EXPECT_LE (call.numSamples, probe.getBlockSize());
        total += call.numSamples;
    }

    // The slices must add up to the host's block, with no samples dropped or processed twice.
    EXPECT_EQ (total, 20000);
    // Without this, a processor prepared for all 20000 samples and called once would satisfy both
    // checks above.
    EXPECT_GT (probe.calls.size(), 1u);
}

TEST_F (ClapLayer, EditorGesturesReachTheHostAsGestureAndValueEvents)
{
    auto& probe = start<ProbeProcessor>();
    const auto level = idAt (0);

    // What an editor control does for one mouse drag, called from the test's own thread outside
    // any process call.
    const auto drag = [&] (float to)
    {
        probe.level->beginChangeGesture();
        probe.level->setValueNotifyingHost (to);
        probe.level->endChangeGesture();
    };

    // One drag must arrive as begin, value, end, all three with Level's id. The ASSERT on the
    // count leaves only this lambda, before the records are indexed.
    const auto expectDrag = [&] (const clap_test::EventSink& sink, double to)
    {
        ASSERT_EQ (sink.records.size(), 3u);
        EXPECT_EQ (sink.records[0].type, clap::eventType::paramGestureBegin);
        EXPECT_EQ (sink.records[1].type, clap::eventType::paramValue);
        EXPECT_NEAR (sink.records[1].value, to, 1.0e-6);
        EXPECT_EQ (sink.records[2].type, clap::eventType::paramGestureEnd);

        for (const auto& r : sink.records)
            EXPECT_EQ (r.paramId, level);
    };

    // Inactive: the host is asked for a flush, which carries the events.
    drag (0.75f);
    EXPECT_GT (host.flushRequests, 0);

    clap_test::EventSink flushed;
    params->flush (host.getPlugin(), nullptr, flushed.get());
    expectDrag (flushed, 0.75);

    clap_test::EventSink again;
    // The first flush emptied the queue, so a second one has nothing to hand over.
    params->flush (host.getPlugin(), nullptr, again.get());
    EXPECT_TRUE (again.records.empty());

    // Processing: the next block carries them.
    ASSERT_TRUE (host.activate (48000.0, 256));
    drag (0.25f);
    clap_test::EventSink processed;
    ASSERT_EQ (processBlock (256, nullptr, nullptr, &processed), clap::processStatus::continueProcessing);
    expectDrag (processed, 0.25);

    // A host that cannot take them all now gets the rest later, in order.
    drag (0.5f);
    clap_test::EventSink tight;
    // The sink takes the begin event and refuses what follows. The value and the end must stay
    // queued and come out with the next block, giving the two records checked below.
    tight.capacity = 1;
    ASSERT_EQ (processBlock (256, nullptr, nullptr, &tight), clap::processStatus::continueProcessing);
    ASSERT_EQ (tight.records.size(), 1u);
    clap_test::EventSink rest;
    ASSERT_EQ (processBlock (256, nullptr, nullptr, &rest), clap::processStatus::continueProcessing);
    ASSERT_EQ (rest.records.size(), 2u);
    EXPECT_EQ (rest.records[1].type, clap::eventType::paramGestureEnd);

    // The host's own changes, from events or from its state, are not echoed back.
    clap_test::EventList events;
    // Level is now 0.6 by the host's hand, which is also the value the state saved below will
    // hold.
    events.addParamValue (10, level, 0.6);
    clap_test::EventSink quiet;
    ASSERT_EQ (processBlock (256, &events, nullptr, &quiet), clap::processStatus::continueProcessing);
    EXPECT_TRUE (quiet.records.empty());

    host.deactivate();
    const auto state = host.saveState();
    // Moves Level away from the saved 0.6, so that loading has a visible change to make.
    drag (0.1f);
    // Drains this drag's events into a throwaway sink, which lives until the end of the statement.
    // Left queued, they would turn up in afterLoad and look like an echo of the load.
    params->flush (host.getPlugin(), nullptr, clap_test::EventSink().get());
    // ProbeProcessor::setStateInformation wraps its change in a gesture, so the queue stays empty
    // below only if the layer holds back what happens during a load.
    ASSERT_TRUE (host.loadState (state));
    EXPECT_FLOAT_EQ (probe.level->get(), 0.6f);

    clap_test::EventSink afterLoad;
    params->flush (host.getPlugin(), nullptr, afterLoad.get());
    EXPECT_TRUE (afterLoad.records.empty());
    // In place of value events, the host learns of loaded values through a rescan request. The
    // flags are bits, so only the one of interest is tested.
    ASSERT_FALSE (host.paramRescans.empty());
    EXPECT_NE (host.paramRescans.back() & clap::paramRescan::values, 0u);
}

TEST_F (ClapLayer, ASwitchChangeAsksTheHostToFetchTheTextsAgain)
{
    start<QuendalProcessor>();
    ASSERT_TRUE (host.activate (48000.0, 256));

    const auto time = idAt (QuendalParameters::echoATime);
    double timeValue = 0.0;
    // The same number is turned into text before and after the switch: the stored time doesn't
    // move, only the way it reads.
    ASSERT_TRUE (params->getValue (host.getPlugin(), time, &timeValue));
    EXPECT_EQ (textOf (time, timeValue), "16.0ms");

    clap_test::EventList events;
    events.addParamValue (0, idAt (QuendalParameters::echoASync), 1.0);
    ASSERT_EQ (processBlock (256, &events), clap::processStatus::continueProcessing);

    // The switch changes during process, while a parameter rescan belongs to the main thread. The
    // layer therefore asks for a callback, and the rescan appears once the main thread is pumped.
    EXPECT_GT (host.callbackRequests.load(), 0);
    host.pumpMainThread();
    ASSERT_FALSE (host.paramRescans.empty());
    EXPECT_NE (host.paramRescans.back() & clap::paramRescan::text, 0u);
    EXPECT_EQ (textOf (time, timeValue), "1/8T");

    // A continuous change leaves the texts alone.
    host.paramRescans.clear();
    // The old event has to go, or the sync switch would be sent again along with Mix.
    events.clear();
    events.addParamValue (0, idAt (QuendalParameters::mix), 0.5);
    ASSERT_EQ (processBlock (256, &events), clap::processStatus::continueProcessing);
    host.pumpMainThread();
    EXPECT_TRUE (host.paramRescans.empty());
}

TEST_F (ClapLayer, OnlyTheSyncSwitchesAskForATextRescanWhetherTheHostOrTheEditorChangesThem)
{
    using P = QuendalParameters::Index;
    auto& processor = start<QuendalProcessor>();
    ASSERT_TRUE (host.activate (48000.0, 256));

    // Values in the host's units: a step index, or normalised for Mix.
    struct Case { P index; double fromHost, fromEditor; bool othersReadDifferently; };
    // In each row fromEditor differs from fromHost, so the second step is a real change as well.
    // For the sync switches it also turns sync off again before the next row.
    const Case cases[] {
        { P::echoASync, 1.0, 0.0, true },    { P::echoBSync, 1.0, 0.0, true },
        { P::coilMode, 2.0, 0.0, false },    { P::model, 1.0, 0.0, false },
        { P::echoBEnable, 0.0, 1.0, false }, { P::direct, 1.0, 0.0, false },
        { P::mix, 0.5, 1.0, false },
    };

    // Counts only requests with the text bit, so a rescan for another reason doesn't disturb the
    // result.
    const auto textRescans = [this]
    {
        return std::count_if (host.paramRescans.begin(), host.paramRescans.end(),
                              [] (uint32_t flags) { return (flags & clap::paramRescan::text) != 0; });
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (QuendalParameters::table[(size_t) c.index].name);
        const std::ptrdiff_t expected = c.othersReadDifferently ? 1 : 0;

        host.paramRescans.clear();
        clap_test::EventList events;
        events.addParamValue (0, idAt ((uint32_t) c.index), c.fromHost);
        ASSERT_EQ (processBlock (256, &events), clap::processStatus::continueProcessing);
        host.pumpMainThread();
        EXPECT_EQ (textRescans(), expected) << "from the host";

        host.paramRescans.clear();
        auto* parameter = processor.getParameters()[c.index];
        float normalised = 0.0f;
        // The table holds host units, but setValueNotifyingHost wants a normalised value, so the
        // parameter map converts it first.
        ASSERT_TRUE (ClapParameterMap::toNormalised (*parameter, c.fromEditor, normalised));
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
        // No block runs between the editor's change and this pump, so the rescan must not depend
        // on the audio thread coming round.
        host.pumpMainThread();
        EXPECT_EQ (textRescans(), expected) << "from the editor";
    }
}

TEST_F (ClapLayer, QueuedMainThreadWorkRunsOnceWhenTheHostNeverCallsBack)
{
    // A host that ignores request_callback, driving the message pump through a
    // timer, through file descriptors, or not at all.
    struct Case { const char* name; bool descriptors, timer; };
    const Case cases[] { { "timer", false, true }, { "descriptors", true, false }, { "no pump", false, false } };

    // On Windows the host's own message loop serves JUCE and the layer has no pump of
    // its own: there the next main-thread call is what runs the queued work.
   #if JUCE_WINDOWS
    constexpr bool layerPumps = false;
   #else
    constexpr bool layerPumps = true;
   #endif

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A separate host for each case. The fixture's own host is never started in this test, so
        // its helpers idAt, textOf and processBlock can't be used here.
        clap_test::Host quiet;
        quiet.callsOnMainThread = false;
        quiet.offersPosixFdSupport = c.descriptors;
        quiet.offersTimerSupport = c.timer;

        auto* instance = new ClapPluginInstance (*quiet.getClapHost(), probeDescriptor,
                                                 [] { return std::make_unique<QuendalProcessor>(); });
        ASSERT_TRUE (quiet.adopt (instance->getClapPlugin()));
        auto* plugin = quiet.getPlugin();
        auto* quietParams = quiet.extension<clap::PluginParams> (clap::extension::params);
        auto* latency = quiet.extension<clap::PluginLatency> (clap::extension::latency);
        ASSERT_TRUE (quiet.activate (48000.0, 256));
        // Lets work queued while starting up run first. The counts below allow for no rescan from
        // it.
        quiet.pumpMainThread();

        clap::ParamInfo sync {};
        ASSERT_TRUE (quietParams->getInfo (plugin, QuendalParameters::echoASync, &sync));
        clap_test::EventList events;
        events.addParamValue (0, sync.id, 1.0);
        // out is a copy of in, giving a second pair of silent channels rather than a view of the
        // first.
        std::vector<std::vector<float>> in (2, std::vector<float> (256, 0.0f)), out = in;
        ASSERT_EQ (quiet.process (in, out, &events), clap::processStatus::continueProcessing);
        // The layer still has to ask; whether the host answers is the host's affair.
        EXPECT_GT (quiet.callbackRequests.load(), 0);

        // The pump runs when the host reports its timer, or a descriptor ready (here
        // JUCE's message queue, given a message).
        if (c.descriptors)
            juce::MessageManager::callAsync ([] {});

        quiet.pumpMainThread();
        // One rescan if the layer has a pump of its own and this host offers a way to drive it,
        // otherwise none so far.
        const auto pumped = layerPumps && (c.descriptors || c.timer) ? 1u : 0u;
        EXPECT_EQ (quiet.paramRescans.size(), pumped);

        // A host walking its parameter list is left alone; any other main-thread call
        // does what is still queued, and nothing runs twice.
        char text[64] {};
        // Formatting a value is part of walking the list, and a rescan request in the middle would
        // tell the host to start over.
        EXPECT_TRUE (quietParams->valueToText (plugin, sync.id, 1.0, text, sizeof (text)));
        EXPECT_EQ (quiet.paramRescans.size(), pumped);

        // Any main-thread call outside the list would do. With no pump this is what delivers the
        // rescan; in the pumped cases it must add nothing, so the count is one either way.
        latency->get (plugin);
        ASSERT_EQ (quiet.paramRescans.size(), 1u);
        // Compared whole, not by bit: the switch calls for new texts and nothing else.
        EXPECT_EQ (quiet.paramRescans[0], clap::paramRescan::text);

        quiet.pumpMainThread();
        latency->get (plugin);
        EXPECT_EQ (quiet.paramRescans.size(), 1u);

        // Destroyed before the thread check so that calls made while shutting down are covered
        // too. TearDown looks only at the fixture's host.
        quiet.destroy();
        EXPECT_TRUE (quiet.wrongThreadCalls().empty());
    }
}

TEST_F (ClapLayer, ALatencyChangeReachesTheHostFromTheMainThread)
{
    auto& probe = start<ProbeProcessor>();
    auto* latency = host.extension<clap::PluginLatency> (clap::extension::latency);

    // The plug-in is not active yet, so the change may be announced directly.
    probe.setLatencySamples (64);
    host.pumpMainThread();
    EXPECT_EQ (host.latencyChanges, 1);
    EXPECT_EQ (latency->get (host.getPlugin()), 64u);

    // While active it can only change through a restart.
    ASSERT_TRUE (host.activate (48000.0, 256));
    probe.setLatencySamples (32);
    host.pumpMainThread();
    // Still the one announcement from before activation: the change to 32 shows up as a restart
    // request instead.
    EXPECT_EQ (host.latencyChanges, 1);
    EXPECT_EQ (host.restartRequests.load(), 1);

    // 0.5 s of tail at the 48000 Hz just activated.
    EXPECT_EQ (host.extension<clap::PluginTail> (clap::extension::tail)->get (host.getPlugin()), 24000u);
}

TEST_F (ClapLayer, AMovedTailReachesTheHostFromTheNextBlockWhateverMovedIt)
{
    auto& processor = start<QuendalProcessor>();
    ASSERT_TRUE (host.activate (48000.0, 256));
    const auto slow = clap_test::makeTransport (60.0), fast = clap_test::makeTransport (180.0);
    ASSERT_EQ (processBlock (256, nullptr, &slow), clap::processStatus::continueProcessing);
    // The first block may or may not report a tail, so the checks below count from here.
    const int settled = host.tailChanges;

    // The editor's change, made on the main thread, waits for the audio thread.
    auto* feedback = processor.parameter (QuendalParameters::echoAFeedback);
    feedback->beginChangeGesture();
    feedback->setValueNotifyingHost (0.5f);
    feedback->endChangeGesture();
    host.pumpMainThread();
    EXPECT_EQ (host.tailChanges, settled);
    // Same tempo as the first block, which leaves the feedback as the only reason for a new tail.
    ASSERT_EQ (processBlock (256, nullptr, &slow), clap::processStatus::continueProcessing);
    EXPECT_EQ (host.tailChanges, settled + 1);

    // Under a synced time the host's tempo moves the tail as well; a steady tempo doesn't.
    clap_test::EventList events;
    // With sync on, the echo time follows the tempo, so the tail moves even though the tempo is
    // still 60.
    events.addParamValue (0, idAt (QuendalParameters::echoASync), 1.0);
    ASSERT_EQ (processBlock (256, &events, &slow), clap::processStatus::continueProcessing);
    EXPECT_EQ (host.tailChanges, settled + 2);

    // Only the first of these blocks brings a new tempo. A layer that reported on every block
    // would reach settled + 4.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ (processBlock (256, nullptr, &fast), clap::processStatus::continueProcessing);

    EXPECT_EQ (host.tailChanges, settled + 3);
}

//==============================================================================
TEST_F (ClapLayer, AScalableEditorResizesWithinItsConstraints)
{
    // true reaches ProbeProcessor's constructor and from there the editor, which switches on its
    // limits and ratio.
    auto& probe = start<ProbeProcessor> (true);
    auto* gui = host.extension<clap::PluginGui> (clap::extension::gui);
    const auto* plugin = host.getPlugin();
    // The last argument asks for an embedded window, not a floating one.
    ASSERT_TRUE (gui->create (plugin, clap_test::nativeGuiApi, false));

    uint32_t w = 0, h = 0;
    ASSERT_TRUE (gui->getSize (plugin, &w, &h));
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (400u, 200u));
    EXPECT_TRUE (gui->canResize (plugin));

    clap::GuiResizeHints hints {};
    ASSERT_TRUE (gui->getResizeHints (plugin, &hints));
    EXPECT_TRUE (hints.canResizeHorizontally && hints.canResizeVertically && hints.preserveAspectRatio);
    // The constrainer's ratio of 2.0 has to be given to the host as a pair of whole numbers.
    EXPECT_EQ (std::make_pair (hints.aspectRatioWidth, hints.aspectRatioHeight), std::make_pair (2u, 1u));

    // In turn: too wide and off the ratio, below the minimum, one pixel off the ratio, and a size
    // that is already allowed.
    const std::pair<uint32_t, uint32_t> asked[] { { 1000, 300 }, { 50, 50 }, { 601, 300 }, { 640, 320 } };

    for (auto [askW, askH] : asked)
    {
        w = askW;
        h = askH;
        ASSERT_TRUE (gui->adjustSize (plugin, &w, &h));
        // Whole pixels can't always hit the ratio exactly; 601 x 300, for instance, is about
        // 2.003.
        EXPECT_NEAR ((double) w / h, 2.0, 0.02) << askW << "x" << askH;
        EXPECT_GE (w, 200u);
        EXPECT_LE (w, 800u);
    }

    EXPECT_TRUE (gui->setSize (plugin, 600, 300));
    ASSERT_TRUE (gui->getSize (plugin, &w, &h));
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (600u, 300u));

    // Beyond the limits: the nearest allowed size is taken, and the host told it was not its size.
    EXPECT_FALSE (gui->setSize (plugin, 2000, 1000));
    ASSERT_TRUE (gui->getSize (plugin, &w, &h));
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (800u, 400u));
    // Sizes set by the host must not come back to it as requests, or the two could go on answering
    // each other.
    EXPECT_TRUE (host.resizeRequests.empty());

    // The editor's own resizing is put to the host, and undone when the host refuses.
    auto* editor = probe.getActiveEditor();
    ASSERT_NE (editor, nullptr);
    // Resized from inside, as a control in the editor would do it, so this time the layer has to
    // ask the host.
    editor->setSize (500, 250);
    ASSERT_EQ (host.resizeRequests.size(), 1u);
    EXPECT_EQ (host.resizeRequests.back(), std::make_pair (500u, 250u));
    ASSERT_TRUE (gui->getSize (plugin, &w, &h));
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (500u, 250u));

    host.acceptResize = false;
    editor->setSize (300, 150);
    // The refused request is still recorded, hence two, while the editor returns to the 500 x 250
    // agreed before.
    EXPECT_EQ (host.resizeRequests.size(), 2u);
    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (editor->getHeight(), 250);

    gui->destroy (plugin);
    // The processor must no longer know of an editor, which shows that destroy deleted it and
    // didn't just hide it.
    EXPECT_EQ (probe.getActiveEditor(), nullptr);
}

// Works on the size calculation alone, with no plug-in or host, and so without the fixture.
TEST (ClapEditorWindow, AnswersTheLargestAllowedSizeInsideTheHostsPixelsAtAnyScale)
{
    juce::ComponentBoundsConstrainer scalable;
    scalable.setSizeLimits (500, 165, 2000, 660);
    scalable.setFixedAspectRatio (1000.0 / 330.0);

    // Limits without a ratio: width and height are clamped independently.
    juce::ComponentBoundsConstrainer free;
    free.setSizeLimits (100, 100, 300, 300);

    struct Case
    {
        const juce::ComponentBoundsConstrainer* constrainer;
        double scale;
        uint32_t width, height;       // host pixels asked for
        // The expected answer in the editor's own units, which is host pixels divided by scale,
        // then fitted to the limits and ratio.
        int logicalWidth, logicalHeight;
    };

    // The 1.25 row shows why largest matters. 1250 x 412 pixels are 1000 x 329.6 units, so the
    // height can be at most 329. At 1000:330 a width of 998 gives 329.34, which rounds to 329,
    // while 999 gives 329.67 and rounds up to 330. So 998 is the widest that fits.
    const Case cases[] {
        { &scalable, 1.0,  1200, 600,  1200, 396 },
        { &scalable, 2.0,  2400, 1200, 1200, 396 },
        { &scalable, 2.0,  4000, 1320, 2000, 660 },
        { &scalable, 1.5,  1500, 495,  1000, 330 },
        { &scalable, 1.5,  1000, 1000, 666, 220 },
        { &scalable, 1.25, 1250, 412,  998, 329 },
        { &scalable, 2.0,  900, 300,   500, 165 },   // below the minimum: the minimum
        { &free,     1.0,  1000, 50,   300, 100 },
        { nullptr,   1.0,  640, 480,   640, 480 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height) + " at " + std::to_string (c.scale));
        const auto fit = ClapEditorWindow::largestFit (c.constrainer, c.scale, c.width, c.height);
        EXPECT_EQ (fit, juce::Rectangle<int> (c.logicalWidth, c.logicalHeight));

        // What the host gets back fits in what it asked for, unless the minimum doesn't.
        const bool minimumFits = c.constrainer == nullptr
            || (c.width >= c.constrainer->getMinimumWidth() * c.scale && c.height >= c.constrainer->getMinimumHeight() * c.scale);

        // Two rows skip these checks: 900 x 300 at scale 2, where the minimum needs 1000 pixels of
        // width, and 1000 x 50, where the height can't go below 100.
        if (minimumFits)
        {
            // Converted back to host pixels first: 666 units at 1.5 are 999, inside the 1000 asked
            // for.
            EXPECT_LE (juce::roundToInt (fit.getWidth() * c.scale), (int) c.width);
            EXPECT_LE (juce::roundToInt (fit.getHeight() * c.scale), (int) c.height);
        }

        // An answer asked again is the same answer.
        const auto again = ClapEditorWindow::largestFit (c.constrainer, 1.0, (uint32_t) fit.getWidth(), (uint32_t) fit.getHeight());
        // Asked at scale 1.0, since fit is already in the editor's units. Were the answer to
        // shrink by a pixel each time, a host that feeds it back would see the window creep
        // smaller.
        EXPECT_EQ (again, fit);
    }
}
