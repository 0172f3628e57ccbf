// Loads the built Quendal.clap through a CLAP host of our own and holds it to
// what the VST3 build of the same tree does, loaded in the same test through
// JUCE's VST3 hosting: parameters and their texts, audio, tempo, state.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ClapTestHost.h"
#include "../BuiltPlugins.h"
#if QUENDAL_X11_TEST_WINDOW
 #include "X11TestWindow.h"
 #include "../X11Probe.h"
#endif

namespace
{
    // Hosts are created with this id, while the module test compares the descriptor with a literal
    // of its own. Changing the product's id therefore means changing both places.
    constexpr const char* pluginId = "com.Kelvaro.Quendal";
    // The exact parameter count, not a minimum. Valid indices run from 0 to 32, and the refusal
    // test uses the constant itself, 33, as the first index out of range.
    constexpr int numProductParameters = 33;

    // The static is built on the first call and then shared, so the library is loaded once per
    // test process and second instances come from the same factory as the first. Loading may have
    // failed, so isLoaded() has to be checked before getEntry() or getFactory() is used.
    clap_test::Module& clapModule()
    {
        static clap_test::Module module (QUENDAL_CLAP_MODULE);
        return module;
    }

    // Returns a new instance on each call, owned by the caller and with its parameters at their
    // defaults. It gives null both when the file holds no plug-in and when creation fails. The
    // error text is dropped, so callers must test for null before they use the result.
    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double rate, int block)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, built_plugins::vst3PluginPath());

        if (found.isEmpty())
            return nullptr;

        juce::String error;
        return format.createInstanceFromDescription (*found[0], rate, block, error);
    }

    std::string textOf (const clap_test::Host& host, clap::Id id, double value)
    {
        auto* params = host.extension<clap::PluginParams> (clap::extension::params);
        char buffer[clap::nameSize] {};
        return params != nullptr && params->valueToText (host.getPlugin(), id, value, buffer, sizeof (buffer))
                 ? std::string (buffer) : std::string ("<none>");
    }

    // The position in the result is the parameter's index in the plug-in, which tests rely on when
    // they index it directly. Without the params extension the list is empty. EXPECT is used
    // because gtest's ASSERT macros return without a value and can't be used in a function that
    // returns one.
    std::vector<clap::ParamInfo> infosOf (const clap_test::Host& host)
    {
        std::vector<clap::ParamInfo> infos;

        if (auto* params = host.extension<clap::PluginParams> (clap::extension::params))
        {
            infos.resize (params->count (host.getPlugin()));

            for (uint32_t i = 0; i < infos.size(); ++i)
                EXPECT_TRUE (params->getInfo (host.getPlugin(), i, &infos[i]));
        }

        return infos;
    }

    // Values come in the order of infosOf. The extension pointer isn't tested here because infosOf
    // gives an empty list when it is null, and the loop that uses it is then never entered.
    std::vector<double> valuesOf (const clap_test::Host& host)
    {
        std::vector<double> values;
        auto* params = host.extension<clap::PluginParams> (clap::extension::params);

        for (const auto& info : infosOf (host))
        {
            // Parameter ranges start at 0, so -1 can't pass for a real value if the read is
            // refused.
            double v = -1.0;
            EXPECT_TRUE (params->getValue (host.getPlugin(), info.id, &v));
            values.push_back (v);
        }

        return values;
    }

    /** A parameter change at a sample, in CLAP units (step index or normalised value). */
    struct Change
    {
        // Counted from the start of the whole render, not of a block. Both renderers turn it into
        // their own block positions.
        int sample;
        // The parameter's full display name, compared exactly. A name that isn't found fails the
        // test instead of being skipped.
        const char* name;
        double value;
    };

    /** The host's tempo, or none. */
    struct Tempo
    {
        // When false, the CLAP build gets a null transport and the VST3 build no play head. The
        // bpm below is then never passed to either plug-in.
        bool present = false;
        double bpm = 120.0;
    };

    /** A play head for the VST3 build: a fixed tempo, playing from the start. */
    struct FixedTempoPlayHead : juce::AudioPlayHead
    {
        // Seconds and quarter notes are both derived from the sample position, so they can't drift
        // apart over a render. At 120 BPM and 48000 Hz, position 24000 is 0.5 seconds and 0.5 *
        // 120 / 60 = 1 quarter note. renderClap computes the same song position for its transport,
        // which synced echoes need in order to be comparable.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setIsPlaying (true);
            info.setTimeInSamples (position);
            info.setTimeInSeconds ((double) position / rate);
            info.setPpqPosition ((double) position / rate * bpm / 60.0);
            return info;
        }

        double bpm = 120.0, rate = 48000.0;
        // In samples. It doesn't advance by itself: renderVst3 sets it before each processBlock
        // call.
        int64_t position = 0;
    };

    using Channels = std::vector<std::vector<float>>;

    // Left and right always differ, in sign and level for the impulse and in frequency, level and
    // phase for the sines, so swapped or summed channels would show in a comparison. At 48000 Hz
    // the sines lie near 237 and 359 Hz. The signal holds no randomness, so both builds get
    // identical input. An impulse needs a length of at least 1.
    Channels testSignal (int length, bool impulse)
    {
        Channels signal (2, std::vector<float> ((size_t) length, 0.0f));

        if (impulse)
        {
            signal[0][0] = 1.0f;
            signal[1][0] = -0.5f;
        }
        else
        {
            for (int i = 0; i < length; ++i)
            {
                signal[0][(size_t) i] = 0.5f * std::sin (0.031f * (float) i);
                signal[1][(size_t) i] = 0.4f * std::sin (0.047f * (float) i + 1.0f);
            }
        }

        return signal;
    }

    //==============================================================================
    /** Renders through the CLAP build, the changes delivered as events at their samples. */
    Channels renderClap (clap_test::Host& host, double rate, int block, const Channels& input,
                         std::vector<Change> changes, Tempo tempo)
    {
        const auto infos = infosOf (host);
        // Looks names up in the list fetched once above rather than asking the plug-in for each
        // event. An unknown name records a failure and yields the invalid id, since a lambda that
        // returns a value can't use ASSERT.
        const auto idOf = [&] (const char* name)
        {
            for (const auto& info : infos)
                if (std::string (info.name) == name)
                    return info.id;

            ADD_FAILURE() << "no parameter " << name;
            return clap::invalidId;
        };

        // The host must already hold an instance and be inactive. It is deactivated again at the
        // end but keeps the parameter values the changes left, so a render that must start from
        // defaults needs a fresh host.
        EXPECT_TRUE (host.activate (rate, (uint32_t) block));

        const int length = (int) input[0].size();
        Channels output (2, std::vector<float> ((size_t) length, 0.0f));

        // The last block is shorter when the length isn't a multiple of the block size: 14400
        // samples in blocks of 512 make 28 full blocks and one of 64. Buffers are made to the
        // actual size each time.
        for (int start = 0; start < length; start += block)
        {
            const int n = std::min (block, length - start);
            Channels in (2), out (2, std::vector<float> ((size_t) n, 0.0f));

            for (int ch = 0; ch < 2; ++ch)
                in[(size_t) ch].assign (input[(size_t) ch].begin() + start, input[(size_t) ch].begin() + start + n);

            clap_test::EventList events;

            // The half-open range puts each change in exactly one block, at an offset from that
            // block's start. With blocks of 1024, a change at sample 1500 goes into the second
            // block at offset 476. Nothing here sorts the list, so changes are added in the order
            // the caller wrote them.
            for (const auto& c : changes)
                if (c.sample >= start && c.sample < start + n)
                    events.addParamValue ((uint32_t) (c.sample - start), idOf (c.name), c.value);

            auto transport = clap_test::makeTransport (tempo.bpm);
            // The position is worked out from the absolute start sample, not added up block by
            // block, so rounding to CLAP's fixed-point units never accumulates. The transport is
            // filled in even without a tempo; only the pointer passed to process decides whether
            // the plug-in sees it.
            const double seconds = start / rate;
            transport.songPosSeconds = (clap::SecTime) std::llround (seconds * clap::secTimeFactor);
            transport.songPosBeats = (clap::BeatTime) std::llround (seconds * tempo.bpm / 60.0 * clap::beatTimeFactor);

            EXPECT_EQ (host.process (in, out, &events, nullptr, tempo.present ? &transport : nullptr),
                       clap::processStatus::continueProcessing);

            for (int ch = 0; ch < 2; ++ch)
                std::copy (out[(size_t) ch].begin(), out[(size_t) ch].end(), output[(size_t) ch].begin() + start);
        }

        host.deactivate();
        return output;
    }

    /** Renders through the VST3 build; its host blocks are cut at each change, which
        the VST3 format applies at the start of a block. */
    Channels renderVst3 (double rate, int block, const Channels& input, std::vector<Change> changes, Tempo tempo)
    {
        // Each render uses an instance of its own, so nothing carries over from an earlier one. If
        // loading fails, the empty result has a different shape from any real render and
        // firstDifference reports it as a difference.
        auto plugin = loadVst3 (rate, block);
        EXPECT_NE (plugin, nullptr);

        if (plugin == nullptr)
            return {};

        FixedTempoPlayHead playHead;
        playHead.bpm = tempo.bpm;
        playHead.rate = rate;

        if (tempo.present)
            plugin->setPlayHead (&playHead);

        plugin->prepareToPlay (rate, block);

        const auto& params = plugin->getParameters();
        // JUCE parameters take 0 to 1, so a step index is divided by the highest index: step 1 of
        // a two-step switch becomes 1 / 1 = 1.0, and step 2 of five becomes 0.5. The upper bound
        // on the step count keeps out parameters that report JUCE's very large default count,
        // which stands for a continuous range.
        const auto apply = [&] (const Change& c)
        {
            for (auto* p : params)
            {
                if (p->getName (100) == c.name)
                {
                    const int steps = p->getNumSteps();
                    const bool stepped = (p->isDiscrete() || p->isBoolean()) && steps >= 2 && steps < 0x10000;
                    p->setValue ((float) (stepped ? c.value / (steps - 1) : c.value));
                    return;
                }
            }

            ADD_FAILURE() << "no parameter " << c.name;
        };

        // The loop below walks the changes with one index and needs them in sample order. The sort
        // is stable so that changes at the same sample, such as the two at 2600 in the automation
        // test, keep the order the CLAP build gets them in.
        std::stable_sort (changes.begin(), changes.end(), [] (const Change& a, const Change& b) { return a.sample < b.sample; });

        const int length = (int) input[0].size();
        // processBlock works in place, so the output starts as a copy of the input and is
        // overwritten piece by piece.
        Channels output = input;
        juce::MidiBuffer midi;
        size_t next = 0;

        for (int start = 0; start < length;)
        {
            // Applies everything due at this start, so a change takes effect from its own sample
            // on. Afterwards the next change, if there is one, lies strictly after start, which
            // means the block below can't be empty and the loop always moves forward.
            while (next < changes.size() && changes[next].sample <= start)
                apply (changes[next++]);

            // The end is the next multiple of the block size, not start plus a block, so after a
            // cut the blocks return to the grid renderClap uses. With blocks of 1024, a block
            // starting at 700 ends at 1024. A change that comes sooner cuts it further: with one
            // at 200, the first block covers samples 0 to 199.
            int end = std::min (length, (start / block + 1) * block);

            if (next < changes.size())
                end = std::min (end, changes[next].sample);

            // The buffer only refers to the output's memory at this offset, so the plug-in writes
            // straight into the result and nothing is copied back.
            float* channels[] { output[0].data() + start, output[1].data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, end - start);
            playHead.position = start;
            plugin->processBlock (buffer, midi);
            start = end;
        }

        plugin->releaseResources();
        return output;
    }

    /** The first sample where two renders differ by more than the echo lines' random
        drift can make two instances differ (each seeds its own from the clock), or -1. */
    int firstDifference (const Channels& a, const Channels& b, std::string& where, float tolerance = 1.0e-3f)
    {
        // Empty renders count as different, so two failed renders can't pass as equal. The text in
        // where is written only when a difference is found; after a result of -1 it still holds
        // whatever it held before.
        if (a.size() != b.size() || a.empty() || a[0].size() != b[0].size())
        {
            where = "different shapes";
            return 0;
        }

        // Samples form the outer loop and channels the inner one, so the result is the earliest
        // difference in any channel. A test that expects a split at an exact sample depends on
        // this.
        for (size_t i = 0; i < a[0].size(); ++i)
        {
            for (size_t ch = 0; ch < a.size(); ++ch)
            {
                // The limit has an absolute and a relative part. With the default tolerance it is
                // 0.001 around silence and 0.001 * (1 + 5) = 0.006 where b is 0.5. The separate
                // finite check is needed because a comparison with NaN is false, so a NaN in the
                // first render would otherwise count as equal.
                if (std::abs (a[ch][i] - b[ch][i]) > tolerance * (1.0f + 10.0f * std::abs (b[ch][i])) || ! std::isfinite (a[ch][i]))
                {
                    where = "channel " + std::to_string (ch) + " sample " + std::to_string (i) + ": "
                          + std::to_string (a[ch][i]) + " vs " + std::to_string (b[ch][i]);
                    return (int) i;
                }
            }
        }

        return -1;
    }

    /** Values that went through a state's text form: equal up to its rounding. */
    void expectSameValues (const clap_test::Host& host, const std::vector<double>& expected)
    {
        const auto got = valuesOf (host);
        const auto infos = infosOf (host);
        // The sizes must match before the loop indexes both lists. A failed ASSERT returns from
        // this helper only; the calling test goes on.
        ASSERT_EQ (got.size(), expected.size());

        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR (got[i], expected[i], 1.0e-6) << infos[i].name;
    }

    // The plain sum of squares over all channels, not divided by the length. Tests use it to rule
    // out silence, because two silent renders would agree with each other and prove nothing.
    double energyOf (const Channels& c)
    {
        double sum = 0.0;

        for (auto& channel : c)
            for (auto s : channel)
                sum += (double) s * s;

        return sum;
    }

    //==============================================================================
    class ClapPlugin : public ::testing::Test
    {
    protected:
        // The checks go from module to instance to extension, each needing the one before, so a
        // library that can't be loaded fails with the loader's own message instead of a null
        // pointer. After a fatal failure here gtest doesn't run the test's body.
        void SetUp() override
        {
            ASSERT_TRUE (clapModule().isLoaded()) << clapModule().getError();
            ASSERT_TRUE (host.create (*clapModule().getFactory(), pluginId));
            params = host.extension<clap::PluginParams> (clap::extension::params);
            ASSERT_NE (params, nullptr);
        }

        // Always asks the fixture's own host. Tests use the result with other instances too, which
        // holds because every instance gives a parameter the same id; the parameter test checks
        // that.
        clap::Id idOf (const char* name) const
        {
            for (const auto& info : infosOf (host))
                if (std::string (info.name) == name)
                    return info.id;

            ADD_FAILURE() << "no parameter " << name;
            return clap::invalidId;
        }

        // Returns the stored value in CLAP units. A refused read fails the test and leaves -1,
        // which lies outside the parameters' ranges.
        double valueOf (const char* name) const
        {
            double v = -1.0;
            EXPECT_TRUE (params->getValue (host.getPlugin(), idOf (name), &v));
            return v;
        }

        /** Sets values the way a host does while the plug-in is inactive: through a flush. */
        void setThroughFlush (clap_test::Host& h, std::vector<std::pair<const char*, double>> values)
        {
            clap_test::EventList events;

            // The ids are looked up in the fixture's host even when h is another instance, relying
            // on ids being equal across instances. Values are in CLAP units, so a choice is set by
            // its step index, such as 4 for the fifth one.
            for (auto& [name, v] : values)
                events.addParamValue (0, idOf (name), v);

            // Catches what the plug-in sends back during the flush. It must stay empty: a host
            // that got its own change returned could take it for an edit by the user.
            clap_test::EventSink sink;
            h.extension<clap::PluginParams> (clap::extension::params)->flush (h.getPlugin(), events.get(), sink.get());
            EXPECT_TRUE (sink.records.empty()) << "a host's own change came back";
        }

        // gtest builds a new fixture for each test, so every test starts with a fresh instance and
        // no values or echoes left by another.
        clap_test::Host host;
        // Belongs to the plug-in and isn't freed here. It is valid only while the host above holds
        // its instance.
        const clap::PluginParams* params = nullptr;
    };
}

//==============================================================================
TEST (ClapModule, OffersOneAudioEffectWithTheProductIdentity)
{
    auto& module = clapModule();
    ASSERT_TRUE (module.isLoaded()) << module.getError();

    EXPECT_EQ (module.getEntry()->clapVersion.major, 1u);
    // An unknown factory id must give null, not the plug-in factory under another name.
    EXPECT_EQ (module.getEntry()->getFactory ("clap.some-other-factory"), nullptr);

    const auto* factory = module.getFactory();
    ASSERT_EQ (factory->getPluginCount (factory), 1u);
    // With one plug-in, index 1 is the first out of range. It must give null, not the last
    // descriptor again.
    EXPECT_EQ (factory->getPluginDescriptor (factory, 1), nullptr);

    const auto* d = factory->getPluginDescriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->clapVersion.major, 1u);
    EXPECT_STREQ (d->id, "com.Kelvaro.Quendal");
    EXPECT_STREQ (d->name, "Quendal");
    EXPECT_STREQ (d->vendor, "Kelvaro");
    EXPECT_STREQ (d->version, "1.0.0");

    // The feature list ends with a null pointer. Comparing the whole collected list checks the
    // order too and rejects any extra entry.
    std::vector<std::string> features;

    for (auto* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);

    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "delay", "stereo" }));

    clap_test::Host host;
    // The refused create comes first on the same host object, so this also shows that a failed
    // attempt leaves the host able to create the right plug-in.
    EXPECT_FALSE (host.create (*factory, "com.Kelvaro.Other"));
    EXPECT_TRUE (host.create (*factory, pluginId));
}

TEST_F (ClapPlugin, OffersItsExtensionsAndAStereoPairOfMainPorts)
{
    // Only the pointer's presence matters here, so the extensions are asked for as void and not
    // cast to their own types.
    for (auto* id : { clap::extension::audioPorts, clap::extension::audioPortsConfig, clap::extension::params,
                      clap::extension::state, clap::extension::latency, clap::extension::tail, clap::extension::gui })
        EXPECT_NE (host.extension<void> (id), nullptr) << id;

   #if ! JUCE_WINDOWS
    // Only where JUCE's messages must be run from the host's own loop.
    for (auto* id : { clap::extension::posixFdSupport, clap::extension::timerSupport })
        EXPECT_NE (host.extension<void> (id), nullptr) << id;
   #endif

    EXPECT_EQ (host.extension<void> ("clap.no-such-extension"), nullptr);

    auto* ports = host.extension<clap::PluginAudioPorts> (clap::extension::audioPorts);
    ASSERT_NE (ports, nullptr);

    // Index 1 is refused in both directions, so there is exactly one port each way. The in-place
    // pair names the port on the other side that may share its buffer; the tests that pass the
    // same buffers as input and output depend on it.
    for (bool isInput : { true, false })
    {
        ASSERT_EQ (ports->count (host.getPlugin(), isInput), 1u);

        clap::AudioPortInfo info {};
        ASSERT_TRUE (ports->get (host.getPlugin(), 0, isInput, &info));
        EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
        EXPECT_EQ (info.channelCount, 2u);
        EXPECT_STREQ (info.portType, "stereo");
        EXPECT_NE (info.flags & clap::audioPortFlag::isMain, 0u);
        EXPECT_EQ (info.inPlacePair, 0u);
        EXPECT_FALSE (ports->get (host.getPlugin(), 1, isInput, &info));
    }

    EXPECT_EQ (host.extension<clap::PluginLatency> (clap::extension::latency)->get (host.getPlugin()), 0u);

    // The processor reports no tail of its own yet; the extension passes on whatever it says.
    auto vst3 = loadVst3 (48000.0, 512);
    ASSERT_NE (vst3, nullptr);
    ASSERT_TRUE (host.activate (48000.0, 512));
    // The host is activated first because the answer is in samples and so depends on the rate. The
    // VST3 build gives seconds, which are rounded up to whole samples: 0.00001 seconds at 48000 Hz
    // is 0.48 samples and becomes 1.
    EXPECT_EQ (host.extension<clap::PluginTail> (clap::extension::tail)->get (host.getPlugin()),
               (uint32_t) std::ceil (vst3->getTailLengthSeconds() * 48000.0));
}

TEST_F (ClapPlugin, OffersTheMonoLayoutsTheProcessorAllowsAndSwitchesOnlyWhileInactive)
{
    auto* configs = host.extension<clap::PluginAudioPortsConfig> (clap::extension::audioPortsConfig);
    auto* ports = host.extension<clap::PluginAudioPorts> (clap::extension::audioPorts);
    ASSERT_NE (configs, nullptr);

    // Each entry holds the name, the input channels, the output channels and the layout's id, in
    // that order. The std::get calls below index it by these positions.
    std::vector<std::tuple<std::string, uint32_t, uint32_t, clap::Id>> found;

    for (uint32_t i = 0; i < configs->count (host.getPlugin()); ++i)
    {
        clap::AudioPortsConfig c {};
        ASSERT_TRUE (configs->get (host.getPlugin(), i, &c));
        EXPECT_TRUE (c.hasMainInput && c.hasMainOutput);
        found.emplace_back (c.name, c.mainInputChannelCount, c.mainOutputChannelCount, c.id);
    }

    // The order is part of the check: stereo first, then mono to stereo, then mono to mono. The
    // rest of the test picks the mono layout by its position, 2.
    ASSERT_EQ (found.size(), 3u);
    EXPECT_EQ (std::get<0> (found[0]), "Stereo");
    EXPECT_EQ (std::get<1> (found[1]), 1u);
    EXPECT_EQ (std::get<2> (found[1]), 2u);
    EXPECT_EQ (std::get<1> (found[2]), 1u);
    EXPECT_EQ (std::get<2> (found[2]), 1u);

    ASSERT_TRUE (host.activate (48000.0, 256));
    // The same id is refused while active and accepted after deactivation, so it is the active
    // state that makes the difference and not the layout. Buffers are laid out for the activated
    // channel count, so it can't change under them.
    EXPECT_FALSE (configs->select (host.getPlugin(), std::get<3> (found[2])));
    host.deactivate();

    ASSERT_TRUE (configs->select (host.getPlugin(), std::get<3> (found[2])));
    // No layout has this id. The ports are read after this refusal, so the mono layout must also
    // have survived it.
    EXPECT_FALSE (configs->select (host.getPlugin(), 77));

    clap::AudioPortInfo info {};
    ASSERT_TRUE (ports->get (host.getPlugin(), 0, true, &info));
    EXPECT_EQ (info.channelCount, 1u);
    EXPECT_STREQ (info.portType, "mono");

    // Mono passes through what the processor does with it, and stays finite.
    ASSERT_TRUE (host.activate (48000.0, 256));
    // One channel each way, to match the layout selected above.
    Channels in { std::vector<float> (256, 0.25f) }, out { std::vector<float> (256, 0.0f) };
    EXPECT_EQ (host.process (in, out), clap::processStatus::continueProcessing);

    for (auto s : out[0])
        ASSERT_TRUE (std::isfinite (s));
}

TEST_F (ClapPlugin, ParametersMatchTheVst3BuildInOrderNamesStepsAndTexts)
{
    auto vst3 = loadVst3 (48000.0, 512);
    ASSERT_NE (vst3, nullptr);
    const auto& vstParams = vst3->getParameters();

    const auto infos = infosOf (host);
    ASSERT_EQ ((int) infos.size(), numProductParameters);

    // insert reports false when the id is already there, which turns a duplicate into a failure
    // under the name of the second parameter that uses it.
    std::set<clap::Id> ids;

    for (int i = 0; i < numProductParameters; ++i)
    {
        const auto& info = infos[(size_t) i];
        auto* vp = vstParams[i];
        const auto name = vp->getName (100).toStdString();
        SCOPED_TRACE (name);

        EXPECT_EQ (std::string (info.name), name);
        EXPECT_STREQ (info.module, "");
        EXPECT_NE (info.id, clap::invalidId);
        EXPECT_TRUE (ids.insert (info.id).second) << "duplicate id";
        EXPECT_NE (info.flags & clap::paramFlag::isAutomatable, 0u);

        // The VST3 build's step count sets the CLAP range: a stepped parameter runs over its
        // indices, 0 to steps - 1, and a continuous one from 0 to 1. A two-step switch therefore
        // has a maximum of 1.
        const int steps = vp->getNumSteps();
        const bool stepped = (info.flags & clap::paramFlag::isStepped) != 0;
        EXPECT_EQ (stepped, vp->isDiscrete() || vp->isBoolean());
        EXPECT_EQ (info.minValue, 0.0);
        EXPECT_EQ (info.maxValue, stepped ? (double) (steps - 1) : 1.0);

        // The default and a spread of values read the same in both builds.
        EXPECT_EQ (textOf (host, info.id, info.defaultValue), vp->getCurrentValueAsText().toStdString());

        for (double normalised : { 0.0, 0.1, 0.37, 0.5, 0.8, 1.0 })
        {
            // Stepped values are rounded to a whole index before either build sees them. With five
            // steps, 0.37 gives round (1.48) = 1, and the VST3 build is asked for the text at 1 /
            // 4 = 0.25. Continuous values go to both unchanged.
            const double value = stepped ? std::round (normalised * (steps - 1)) : normalised;
            const float vstValue = (float) (stepped ? value / (steps - 1) : value);
            const auto text = textOf (host, info.id, value);
            EXPECT_EQ (text, vp->getText (vstValue, 100).toStdString()) << "at " << value;

            // The text reads back through the parameter's own parser, as in the VST3
            // build, to the value it shows: exactly for steps, and within the text's
            // resolution for continuous values (their texts truncate).
            double back = -1.0;
            ASSERT_TRUE (params->textToValue (host.getPlugin(), info.id, text.c_str(), &back)) << text;
            const float vstBack = vp->getValueForText (text);
            EXPECT_NEAR (back, stepped ? std::round (vstBack * (steps - 1)) : vstBack, 1.0e-6) << text;

            // For steps the texts are compared and not the indices, because several steps can
            // share one text and then read back as only one of them. For continuous values the
            // limit is just over a hundredth of the range, so a text one whole percent off still
            // passes.
            if (stepped)
                EXPECT_EQ (textOf (host, info.id, back), text);   // the unused choices all read "NA"
            else
                EXPECT_NEAR (back, value, 0.011) << text;
        }
    }

    // A second instance gives every parameter the same id.
    clap_test::Host second;
    ASSERT_TRUE (second.create (*clapModule().getFactory(), pluginId));
    const auto secondInfos = infosOf (second);
    ASSERT_EQ (secondInfos.size(), infos.size());

    for (size_t i = 0; i < infos.size(); ++i)
        EXPECT_EQ (secondInfos[i].id, infos[i].id);
}

TEST_F (ClapPlugin, RefusesUnknownParametersAndMissingTexts)
{
    const auto known = idOf ("Mix");
    // Flipping some bits of a known id gives one that differs from it for certain. The refusals
    // below also need it to match no other parameter.
    const auto unknown = known ^ 0x1234u;
    double v = 0.0;
    char buffer[64];

    EXPECT_FALSE (params->getValue (host.getPlugin(), unknown, &v));
    EXPECT_FALSE (params->valueToText (host.getPlugin(), unknown, 0.5, buffer, sizeof (buffer)));
    EXPECT_FALSE (params->textToValue (host.getPlugin(), unknown, "50%", &v));
    EXPECT_FALSE (params->textToValue (host.getPlugin(), known, nullptr, &v));
    EXPECT_FALSE (params->valueToText (host.getPlugin(), known, 0.5, buffer, 0));
    EXPECT_FALSE (params->valueToText (host.getPlugin(), known, std::nan (""), buffer, sizeof (buffer)));
    // The index equals the count and is therefore just out of range. It has to be refused before
    // anything is written, as there is no info to write to.
    EXPECT_FALSE (params->getInfo (host.getPlugin(), (uint32_t) numProductParameters, nullptr));

    // A tiny buffer still gets a terminated text.
    ASSERT_TRUE (params->valueToText (host.getPlugin(), known, 0.5, buffer, 3));
    EXPECT_STREQ (buffer, "50");
}

TEST_F (ClapPlugin, ActivatesAtCommonRatesAndProcessesEventsAndTransportInPlace)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // The maximum block size equals the 480 frames processed below, so each call uses the full
        // size the plug-in was prepared for.
        ASSERT_TRUE (host.activate (rate, 480));

        auto transport = clap_test::makeTransport (135.0);
        double energy = 0.0;

        for (int block = 0; block < 12; ++block)
        {
            // In place: the host hands the same buffers for input and output.
            Channels io = testSignal (480, false);
            clap_test::EventList events;
            // Each block carries its changes in sample order, 17, 233 and 300, all within the 480
            // frames. The mix rises by 0.05 a block and ends at 0.25 + 0.05 * 11 = 0.8, the value
            // checked after the loop. The sync switch flips with every block, and the transport
            // event moves the tempo partway through.
            events.addParamValue (17, idOf ("Mix"), 0.25 + 0.05 * block);
            events.addParamValue (233, idOf ("Echo A Sync"), block % 2);
            events.addTransport (300, clap_test::makeTransport (90.0 + block));

            ASSERT_EQ (host.process (io, io, &events, nullptr, &transport), clap::processStatus::continueProcessing);

            for (auto& channel : io)
                for (auto s : channel)
                    ASSERT_TRUE (std::isfinite (s));

            energy += energyOf (io);
        }

        // The input alone has an energy of about 480 * 12 * (0.125 + 0.08), or 1181, so this limit
        // only rules out an output that is silent or nearly so.
        EXPECT_GT (energy, 1.0);
        EXPECT_NEAR (valueOf ("Mix"), 0.8, 1.0e-6);
        host.deactivate();
    }
}

//==============================================================================
struct RenderCase
{
    double rate;
    // Switches the echoes' sync parameters on. The tempo is passed separately, so a synced case
    // must also fill in the tempo below with present set to true.
    bool synced;
    Tempo tempo;

    // gtest finds this by its name when it prints a parameter; without it a failing case would
    // show only the struct's raw bytes.
    friend void PrintTo (const RenderCase& c, std::ostream* os)
    {
        *os << c.rate << " Hz" << (c.synced ? ", synced at " + std::to_string (c.tempo.bpm) + " BPM" : "");
    }
};

class ClapAgainstVst3 : public ClapPlugin, public ::testing::WithParamInterface<RenderCase> {};

TEST_P (ClapAgainstVst3, EchoesAnImpulseAtTheSameSamples)
{
    const auto& c = GetParam();
    // Three tenths of a second at every rate, so the echo times cover the same share of the
    // render: 13230 samples at 44100 Hz and 28800 at 96000.
    const int length = (int) (c.rate * 0.3);
    const auto impulse = testSignal (length, true);

    // Everything changes at sample 0, so the CLAP build gets events at offset 0 of its first block
    // and the VST3 build has the values set before its first. Neither processes a sample with the
    // defaults.
    const std::vector<Change> settings {
        { 0, "Echo A Time", 0.55 }, { 0, "Echo A Feedback", 0.6 }, { 0, "Echo A Volume", 0.9 },
        { 0, "Echo B Time", 0.3 },  { 0, "Echo B Feedback", 0.4 }, { 0, "Echo A Sync", c.synced ? 1.0 : 0.0 },
        { 0, "Echo B Sync", c.synced ? 1.0 : 0.0 }, { 0, "Coil Mode", 2 }, { 0, "Mix", 0.7 },
    };

    const auto fromClap = renderClap (host, c.rate, 512, impulse, settings, c.tempo);
    const auto fromVst3 = renderVst3 (c.rate, 512, impulse, settings, c.tempo);

    std::string where;
    EXPECT_EQ (firstDifference (fromClap, fromVst3, where), -1) << where;
    // Two silent renders would agree, so the comparison above counts only if something came out.
    EXPECT_GT (energyOf (fromClap), 0.0);
}

INSTANTIATE_TEST_SUITE_P (Rates, ClapAgainstVst3,
                          ::testing::Values (RenderCase { 44100.0, false, {} },
                                             RenderCase { 48000.0, false, {} },
                                             RenderCase { 96000.0, false, {} },
                                             RenderCase { 48000.0, true, { true, 90.0 } },
                                             RenderCase { 44100.0, true, { true, 137.0 } }),
                          [] (const auto& testCase)
                          {
                              // gtest needs unique names made of letters, digits and underscores,
                              // so the rate and tempo are cut to whole numbers: the last case
                              // becomes "At44100SyncedTo137Bpm". Cases that differ only in
                              // fractions of a hertz or BPM would collide.
                              const auto& c = testCase.param;
                              return "At" + std::to_string ((int) c.rate)
                                   + (c.synced ? "SyncedTo" + std::to_string ((int) c.tempo.bpm) + "Bpm" : std::string());
                          });

TEST_F (ClapPlugin, AppliesParameterEventsAtTheirSamplesAsTheVst3BuildDoesAtBlockStarts)
{
    const double rate = 48000.0;
    const auto signal = testSignal (4096, false);

    // Changes inside blocks: the output gain ramps from its own sample, and the
    // processing switch starts its crossfade from its own.
    const std::vector<Change> changes {
        { 200, "Output", 0.2 }, { 700, "Mix", 0.3 }, { 1500, "DSPBypass", 0 },
        { 2600, "DSPBypass", 1 }, { 2600, "Output", 0.45 }, { 3001, "Input", 0.7 },
    };

    // The CLAP build gets four blocks of 1024 with the events inside them. The VST3 build gets the
    // same samples with blocks ending at 200, 700, 1024, 1500, 2048, 2600, 3001, 3072 and 4096, so
    // each change falls on the start of a block.
    const auto fromClap = renderClap (host, rate, 1024, signal, changes, {});
    const auto fromVst3 = renderVst3 (rate, 1024, signal, changes, {});

    // Each instance seeds its echo lines' slow saturation drift from the clock, and
    // the further apart two instances are made (a sanitizer build under load makes
    // them seconds apart), the further apart their drifts are: through the feedback
    // that reaches about a tenth of a quiet echo. A change applied at the wrong
    // sample moves a gain ramp by up to a block, far beyond that.
    constexpr float driftTolerance = 3.0e-3f;
    std::string where;
    EXPECT_EQ (firstDifference (fromClap, fromVst3, where, driftTolerance), -1) << where;

    // The comparison means something only if a change moved the output from its own
    // sample on, and not before. With the mix fully wet the output is silent until
    // the first echo returns, so the first audible change is "Mix" at 700, which
    // brings in the dry share; up to it the two renders agree to a rounding error.
    clap_test::Host fresh;
    ASSERT_TRUE (fresh.create (*clapModule().getFactory(), pluginId));
    const auto unchanged = renderClap (fresh, rate, 1024, signal, {}, {});
    // The tolerance is far smaller than above because the renders must be all but identical before
    // the split. A result below 700 would mean something acted too early, and one above it that
    // the change came late.
    const auto split = firstDifference (fromClap, unchanged, where, 1.0e-7f);
    EXPECT_EQ (split, 700) << where;
}

//==============================================================================
TEST_F (ClapPlugin, StateRoundTripsIntoASecondInstanceAndMatchesTheVst3State)
{
    // These values reach the processor without the host being activated, so the state saved below
    // also shows that flushed changes are kept while inactive.
    setThroughFlush (host, { { "Drive", 0.25 }, { "Coil Mode", 4 }, { "Echo A Sync", 1 } });
    EXPECT_EQ (textOf (host, idOf ("Coil Mode"), valueOf ("Coil Mode")), "MID/SIDE");

    const auto bytes = host.saveState();
    ASSERT_FALSE (bytes.empty());

    // The bytes are the processor's own state, the same the VST3 build keeps.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Quendal_SETTINGS");

    clap_test::Host second;
    ASSERT_TRUE (second.create (*clapModule().getFactory(), pluginId));
    ASSERT_TRUE (second.loadState (bytes));
    expectSameValues (second, valuesOf (host));
    // This parameter was not set here. That the second instance shows it as a note value means the
    // sync switch came back with the state, since the switch decides how the time reads.
    EXPECT_EQ (textOf (second, idOf ("Echo A Time"), valueOf ("Echo A Time")), "1/8T");
    // The load changed values without any event, so the host must be asked to read them again;
    // otherwise it would go on showing the old ones.
    ASSERT_FALSE (second.paramRescans.empty());
    EXPECT_NE (second.paramRescans.back() & clap::paramRescan::values, 0u);

    // Into the VST3 build, as its component state...
    auto vst3 = loadVst3 (48000.0, 512);
    ASSERT_NE (vst3, nullptr);
    // JUCE's VST3 hosting keeps a plug-in's state as XML with the component's bytes in a child
    // element. The bytes are encoded with MemoryBlock's own base64 form, which is also what
    // fromBase64Encoding expects on the way back, so a general base64 encoder wouldn't do.
    juce::XmlElement wrapped ("VST3PluginState");
    wrapped.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());
    juce::MemoryBlock vstState;
    juce::AudioProcessor::copyXmlToBinary (wrapped, vstState);
    vst3->setStateInformation (vstState.getData(), (int) vstState.getSize());
    // These are positions in the parameter order, which both builds share: 11 for "Coil Mode", 13
    // for "Drive" and 30 for "Mix" below. Adding or moving a parameter before them shifts the
    // numbers.
    EXPECT_EQ (vst3->getParameters()[11]->getCurrentValueAsText(), "MID/SIDE");
    EXPECT_NEAR (vst3->getParameters()[13]->getValue(), 0.25f, 1.0e-6f);

    // ...and the VST3 build's component state back into a fresh CLAP instance.
    vst3->getParameters()[30]->setValue (0.4f);   // Mix
    vst3->getStateInformation (vstState);
    const auto vstXml = juce::AudioProcessor::getXmlFromBinary (vstState.getData(), (int) vstState.getSize());
    ASSERT_NE (vstXml, nullptr);
    auto* component = vstXml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock componentState;
    ASSERT_TRUE (componentState.fromBase64Encoding (component->getAllSubText()));

    clap_test::Host third;
    ASSERT_TRUE (third.create (*clapModule().getFactory(), pluginId));
    const auto* raw = static_cast<const uint8_t*> (componentState.getData());
    ASSERT_TRUE (third.loadState (std::vector<uint8_t> (raw, raw + componentState.getSize())));

    // The third instance must hold the first one's values with only the mix replaced, so both the
    // state carried through the VST3 build and the change made there are checked.
    auto expected = valuesOf (host);
    expected[30] = 0.4;
    expectSameValues (third, expected);
}

TEST_F (ClapPlugin, RejectsEmptyAndGarbageStateAndChangesNothing)
{
    // Values away from their defaults are set first, so a refused load that reset the plug-in
    // would show as a change.
    setThroughFlush (host, { { "Mix", 0.35 }, { "Model", 2 } });
    const auto before = valuesOf (host);
    const auto good = host.saveState();
    ASSERT_FALSE (good.empty());

    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (1234);
    std::vector<uint8_t> noise (3000);

    for (auto& b : noise)
        b = (uint8_t) random.nextInt (256);

    // JUCE's binary wrapper's header in front of text that is no XML.
    std::vector<uint8_t> badBody (good.begin(), good.begin() + 8);
    badBody.insert (badBody.end(), noise.begin(), noise.begin() + (ptrdiff_t) (good.size() - 8));

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad {
        { "empty", {} },
        { "noise", noise },
        { "a header over noise", badBody },
        { "cut short", std::vector<uint8_t> (good.begin(), good.begin() + (ptrdiff_t) good.size() / 2) },
    };

    for (const auto& [what, bytes] : bad)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (host.loadState (bytes));
        // Compared exactly, unlike after a successful load: a refused state must leave the values
        // untouched, so there is no text rounding to allow for.
        EXPECT_EQ (valuesOf (host), before);
    }

    // Checked before the good state is loaded, since a successful load asks for a rescan itself.
    EXPECT_TRUE (host.paramRescans.empty());
    EXPECT_TRUE (host.loadState (good));
    expectSameValues (host, before);
}

//==============================================================================
TEST_F (ClapPlugin, CreatesAndSizesTheEditorWithoutShowingIt)
{
    auto* gui = host.extension<clap::PluginGui> (clap::extension::gui);
    ASSERT_NE (gui, nullptr);

    EXPECT_TRUE (gui->isApiSupported (host.getPlugin(), clap_test::nativeGuiApi, false));
    EXPECT_FALSE (gui->isApiSupported (host.getPlugin(), clap_test::nativeGuiApi, true));
    EXPECT_FALSE (gui->isApiSupported (host.getPlugin(), clap_test::foreignGuiApi, false));

    // Both start at values the plug-in must overwrite, so a call that returns true without writing
    // its answers fails below.
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->getPreferredApi (host.getPlugin(), &api, &floating));
    EXPECT_STREQ (api, clap_test::nativeGuiApi);
    EXPECT_FALSE (floating);

    uint32_t w = 0, h = 0;
    EXPECT_FALSE (gui->getSize (host.getPlugin(), &w, &h));
    EXPECT_FALSE (gui->create (host.getPlugin(), clap_test::nativeGuiApi, true));

    // The second round shows that destroy leaves the plug-in able to create an editor again, at
    // the original size and not at the last one set.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (gui->create (host.getPlugin(), clap_test::nativeGuiApi, false));
        // A second create without a destroy must be refused and must leave the first editor
        // working, as the size is read from it next.
        EXPECT_FALSE (gui->create (host.getPlugin(), clap_test::nativeGuiApi, false));

        ASSERT_TRUE (gui->getSize (host.getPlugin(), &w, &h));
        EXPECT_EQ (w, 1000u);
        EXPECT_EQ (h, 330u);

        // The editor scales from half to twice its size at its own aspect ratio; the
        // host's sizes are held to that.
        EXPECT_TRUE (gui->canResize (host.getPlugin()));

        // The size a host asks for and the one it must get. At an original size of 1000 x 330, 800
        // x 264 is a scale of 0.8 and stays, 300 x 99 is raised to half and 4000 x 1320 is lowered
        // to twice.
        struct Asked { uint32_t width, height, gotWidth, gotHeight; };
        for (const auto& a : { Asked { 800, 264, 800, 264 }, Asked { 300, 99, 500, 165 },
                               Asked { 4000, 1320, 2000, 660 }, Asked { 1000, 330, 1000, 330 } })
        {
            uint32_t adjustedW = a.width, adjustedH = a.height;
            EXPECT_TRUE (gui->adjustSize (host.getPlugin(), &adjustedW, &adjustedH));
            EXPECT_EQ (std::make_pair (adjustedW, adjustedH), std::make_pair (a.gotWidth, a.gotHeight)) << a.width;

            // The adjusted size is one the plug-in itself gave, so it must be accepted and
            // reported back unchanged.
            EXPECT_TRUE (gui->setSize (host.getPlugin(), adjustedW, adjustedH));
            ASSERT_TRUE (gui->getSize (host.getPlugin(), &w, &h));
            EXPECT_EQ (std::make_pair (w, h), std::make_pair (a.gotWidth, a.gotHeight)) << a.width;
        }

        gui->destroy (host.getPlugin());
        EXPECT_FALSE (gui->getSize (host.getPlugin(), &w, &h));
    }
}

#if QUENDAL_X11_TEST_WINDOW
TEST_F (ClapPlugin, EmbedsTheEditorInAHostX11Window)
{
    // Without a display the test is skipped, not failed, so the suite can also run on machines
    // that have none.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (the xvfb test entry provides one)";

    auto frame = clap_test::X11TestWindow::open (1000, 330);

    if (frame == nullptr)
        GTEST_SKIP() << "the X display could not be opened";

    auto* gui = host.extension<clap::PluginGui> (clap::extension::gui);
    // Taken before the editor exists, so the later comparison counts only descriptors that came
    // with it.
    const auto watchedBefore = host.descriptors.size();
    ASSERT_TRUE (gui->create (host.getPlugin(), "x11", false));

    clap::Window window {};
    window.api = "x11";
    window.x11 = frame->id();
    // The editor has to be created before it gets a parent, and gets its parent before it is
    // shown.
    ASSERT_TRUE (gui->setParent (host.getPlugin(), &window));
    EXPECT_TRUE (gui->show (host.getPlugin()));

    // JUCE's X connection joins the descriptors the host watches for the plug-in.
    host.pumpFor (300);
    frame->sync();
    EXPECT_GT (host.descriptors.size(), watchedBefore);
    ASSERT_EQ (frame->childCount(), 1);

    uint32_t w = 0, h = 0;
    ASSERT_TRUE (gui->getSize (host.getPlugin(), &w, &h));
    // What the plug-in reports and what the X server holds are two separate sources, and they must
    // agree.
    EXPECT_EQ (frame->firstChildSize(), std::make_pair ((int) w, (int) h));

    EXPECT_TRUE (gui->hide (host.getPlugin()));
    gui->destroy (host.getPlugin());
    host.pumpFor (100);
    frame->sync();
    EXPECT_EQ (frame->childCount(), 0);
}
//==============================================================================
// The editor in a real window of the host's, as the other formats' display tests
// open theirs: sizes the host sets, reopening, and a host change shown on screen.
namespace
{
    class ClapEditorInARealWindow : public ClapPlugin
    {
    protected:
        void SetUp() override
        {
            // Tested before the base's set-up, so nothing is loaded when the test is going to be
            // skipped anyway.
            if (std::getenv ("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X display (the display label's run provides one)";

            ClapPlugin::SetUp();
            // Twice the editor's original 1000 x 330, the largest size it scales to, so the editor
            // fits at every size these tests set.
            frame = clap_test::X11TestWindow::open (2000, 660);
            probe = x11_probe::Probe::open();

            if (frame == nullptr || probe == nullptr)
                GTEST_SKIP() << "the X display could not be opened";

            gui = host.extension<clap::PluginGui> (clap::extension::gui);
            ASSERT_NE (gui, nullptr);
        }

        void openEditor()
        {
            ASSERT_TRUE (gui->create (host.getPlugin(), "x11", false));
            clap::Window window {};
            window.api = "x11";
            window.x11 = frame->id();
            ASSERT_TRUE (gui->setParent (host.getPlugin(), &window));
            EXPECT_TRUE (gui->show (host.getPlugin()));
            // Child windows, pixels and pointer input can be relied on only after the host's loop
            // has run and the X connection is synced, so every test gets both from here.
            host.pumpFor (300);
            frame->sync();
        }

        // Tests call this themselves before they end. The frame is a member of this class and is
        // destroyed before the base's host, so an editor left open would lose its parent window
        // while it still exists.
        void closeEditor()
        {
            EXPECT_TRUE (gui->hide (host.getPlugin()));
            gui->destroy (host.getPlugin());
            host.pumpFor (100);
            frame->sync();
        }

        std::unique_ptr<clap_test::X11TestWindow> frame;
        std::unique_ptr<x11_probe::Probe> probe;
        const clap::PluginGui* gui = nullptr;
    };
}

TEST_F (ClapEditorInARealWindow, FollowsTheHostsSizes)
{
    openEditor();
    EXPECT_TRUE (gui->canResize (host.getPlugin()));
    EXPECT_EQ (frame->firstChildSize(), std::make_pair (1000, 330));

    // Half, twice and the original size, which takes in both limits and the largest jump between
    // them. For each, the size the plug-in reports and the real window's size are checked
    // separately.
    for (const auto& [w, h] : { std::make_pair (500u, 165u), std::make_pair (2000u, 660u), std::make_pair (1000u, 330u) })
    {
        SCOPED_TRACE (std::to_string (w) + " x " + std::to_string (h));
        ASSERT_TRUE (gui->setSize (host.getPlugin(), w, h));
        host.pumpFor (300);
        frame->sync();

        uint32_t gotW = 0, gotH = 0;
        ASSERT_TRUE (gui->getSize (host.getPlugin(), &gotW, &gotH));
        EXPECT_EQ (std::make_pair (gotW, gotH), std::make_pair (w, h));
        EXPECT_EQ (frame->firstChildSize(), std::make_pair ((int) w, (int) h));
    }

    closeEditor();
    EXPECT_EQ (frame->childCount(), 0);
}

TEST_F (ClapEditorInARealWindow, ClosesAndReopensTenTimes)
{
    // The same instance and frame serve all ten rounds, so a window left over from one round would
    // show in the count of that round or the next.
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE ("opening " + std::to_string (i + 1));
        openEditor();
        EXPECT_EQ (frame->childCount(), 1);
        closeEditor();
        EXPECT_EQ (frame->childCount(), 0);
    }
}

TEST_F (ClapEditorInARealWindow, ShowsAHostChangeWithinAPoll)
{
    // The routing diagram's A box in the parallel layout, and the body it paints there.
    constexpr int boxAX = 802 + 70, boxAY = 54 + 22;
    constexpr uint32_t boxBody = 0x363939;

    openEditor();
    frame->sync();
    // The colour must be absent first; otherwise finding it after the change would prove nothing.
    EXPECT_NE (probe->pixel (frame->id(), boxAX, boxAY), boxBody);

    setThroughFlush (host, { { "Coil Mode", 1 } });
    // The wait is the time limit under test. A longer one would also let a slower update of the
    // editor pass.
    host.pumpFor (2 * 55);
    probe->sync();
    EXPECT_EQ (probe->pixel (frame->id(), boxAX, boxAY), boxBody);

    closeEditor();
}
TEST_F (ClapEditorInARealWindow, AKnobDraggedWithThePointerReachesTheHostAsOneGesture)
{
    // The centre of the "Echo A Feedback" knob.
    constexpr int knobX = 615 + 34, knobY = 56 + 35;
    const auto feedback = idOf ("Echo A Feedback");
    // Starts low, so the upward drag has room to raise the value before it reaches the top of the
    // range.
    setThroughFlush (host, { { "Echo A Feedback", 0.2 } });

    openEditor();
    probe->moveTo (frame->id(), knobX, knobY);
    host.pumpFor (50);
    probe->press();
    host.pumpFor (50);

    // Ten moves of 4 pixels, 40 upwards in all. The loop runs after each one, so the editor sees a
    // drag in steps rather than a single jump.
    for (int step = 1; step <= 10; ++step)
    {
        probe->moveTo (frame->id(), knobX, knobY - 4 * step);
        host.pumpFor (20);
    }

    probe->release();
    // The release must reach the editor before the flush below, or the end of the gesture would be
    // missing from the records.
    host.pumpFor (200);

    // The editor's changes wait for the host's next flush.
    clap_test::EventList none;
    clap_test::EventSink sink;
    params->flush (host.getPlugin(), none.get(), sink.get());

    int begun = 0, ended = 0, values = 0;
    bool valueOutsideGesture = false;

    for (const auto& r : sink.records)
    {
        if (r.paramId != feedback)
            continue;

        // A value belongs to a gesture only while more have begun than ended. With one begun and
        // none ended it is inside; with equal counts, before the first begin or after the last
        // end, it is outside.
        if (r.type == clap::eventType::paramGestureBegin)       ++begun;
        else if (r.type == clap::eventType::paramGestureEnd)    ++ended;
        else                                                    { ++values; valueOutsideGesture |= begun == ended; }
    }

    EXPECT_EQ (begun, 1);
    EXPECT_EQ (ended, 1);
    EXPECT_GT (values, 0);
    EXPECT_FALSE (valueOutsideGesture);
    EXPECT_GT (valueOf ("Echo A Feedback"), 0.2);

    closeEditor();
}

TEST_F (ClapEditorInARealWindow, TwoInstancesHaveTheirEditorsOpenAtOnce)
{
    clap_test::Host second;
    ASSERT_TRUE (second.create (*clapModule().getFactory(), pluginId));
    auto* secondGui = second.extension<clap::PluginGui> (clap::extension::gui);
    auto secondFrame = clap_test::X11TestWindow::open (1000, 330);
    ASSERT_NE (secondFrame, nullptr);

    openEditor();
    ASSERT_TRUE (secondGui->create (second.getPlugin(), "x11", false));
    clap::Window window {};
    window.api = "x11";
    window.x11 = secondFrame->id();
    ASSERT_TRUE (secondGui->setParent (second.getPlugin(), &window));
    EXPECT_TRUE (secondGui->show (second.getPlugin()));
    // Each host runs its own loop, so both are given time before either window is measured.
    second.pumpFor (300);
    host.pumpFor (100);
    frame->sync();
    secondFrame->sync();

    EXPECT_EQ (frame->firstChildSize(), std::make_pair (1000, 330));
    EXPECT_EQ (secondFrame->firstChildSize(), std::make_pair (1000, 330));

    // Closing one leaves the other showing.
    closeEditor();
    second.pumpFor (100);
    secondFrame->sync();
    EXPECT_EQ (secondFrame->childCount(), 1);

    EXPECT_TRUE (secondGui->hide (second.getPlugin()));
    secondGui->destroy (second.getPlugin());
    second.pumpFor (100);
    secondFrame->sync();
    EXPECT_EQ (secondFrame->childCount(), 0);
    // Locals are destroyed in reverse order, which would take the second frame away first.
    // Destroying the instance here lets it go while its host window still exists.
    second.destroy();
}

#endif

//==============================================================================
// Faults a host met: the tail, cut-off states and typed texts.

TEST_F (ClapPlugin, ReportsTheEchosTailAndTellsTheHostWhenItMoves)
{
    constexpr double rate = 48000.0;
    constexpr uint32_t block = 480;
    auto* tail = host.extension<clap::PluginTail> (clap::extension::tail);
    ASSERT_NE (tail, nullptr);

    // Set before activation, so the tail is already that of the high feedback when it is first
    // read.
    setThroughFlush (host, { { "Echo A Feedback", 0.9 } });
    ASSERT_TRUE (host.activate (rate, block));
    host.pumpMainThread();

    const uint32_t samples = tail->get (host.getPlugin());
    // Fatal, because the loop below runs for this many samples and the endless marker would keep
    // it going far too long.
    ASSERT_NE (samples, clap::infiniteTail);
    EXPECT_GT (samples, (uint32_t) (3.0 * rate));

    // A host that honours the tail: the impulse, then silence until the tail ends;
    // what would follow is 60 dB down.
    Channels in = testSignal ((int) block, true);
    const Channels silence (2, std::vector<float> (block, 0.0f));
    Channels out = silence;
    float peak = 0.0f;
    uint64_t played = 0;

    // Runs one block beyond the tail, since the tail counts from the end of the input and the
    // impulse's own block comes first. The count has 64 bits so that the sum can't wrap.
    for (; played < (uint64_t) samples + block; played += block)
    {
        ASSERT_EQ (host.process (in, out), clap::processStatus::continueProcessing);
        in = silence;

        for (auto& channel : out)
            for (auto s : channel)
                peak = juce::jmax (peak, std::abs (s));
    }

    float after = 0.0f;

    // 200 blocks of 480 are 96000 samples, two seconds in which a late echo could still turn up.
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ (host.process (in, out), clap::processStatus::continueProcessing);

        for (auto& channel : out)
            for (auto s : channel)
                after = juce::jmax (after, std::abs (s));
    }

    // Makes the comparison below meaningful, since a silent render has nothing to decay. The
    // factor of 0.001 is 60 dB.
    EXPECT_GT (peak, 0.01f);
    EXPECT_LT (after, peak * 0.001f) << samples;

    // A feedback that holds the loop up makes the tail endless, and the host hears of it.
    const int before = host.tailChanges;
    clap_test::EventList events;
    events.addParamValue (0, idOf ("Echo A Feedback"), 0.97);
    ASSERT_EQ (host.process (in, out, &events), clap::processStatus::continueProcessing);
    host.pumpMainThread();

    EXPECT_EQ (host.tailChanges, before + 1);
    EXPECT_EQ (tail->get (host.getPlugin()), clap::infiniteTail);

    // A change that leaves the tail as it is isn't reported.
    events.clear();
    events.addParamValue (0, idOf ("Drive"), 0.4);
    ASSERT_EQ (host.process (in, out, &events), clap::processStatus::continueProcessing);
    host.pumpMainThread();
    EXPECT_EQ (host.tailChanges, before + 1);
    host.deactivate();
}

TEST_F (ClapPlugin, AResetOrAReactivationStopsTheEchoesAtOnce)
{
    // reset() comes on the audio thread and must clear every buffer; a deactivation
    // and activation at the same rate and size prepares again and must do the same.
    constexpr double rate = 48000.0;
    constexpr uint32_t block = 480;

    // The first case has no action and serves as the control: it shows that the echoes would still
    // be ringing if nothing had stopped them.
    const struct { const char* name; std::function<void (clap_test::Host&)> act; } cases[] = {
        { "nothing",                   nullptr },
        { "a reset",                   [] (clap_test::Host& h) { h.onAudioThread ([&h] { h.getPlugin()->reset (h.getPlugin()); }); } },
        { "deactivated and activated", [] (clap_test::Host& h) { h.deactivate(); ASSERT_TRUE (h.activate (rate, block)); } },
    };

    for (const auto& c : cases)
    {
        // Every case gets its own instance, so echoes from one can't reach the next.
        clap_test::Host h;
        ASSERT_TRUE (h.create (*clapModule().getFactory(), pluginId));
        setThroughFlush (h, { { "Echo A Feedback", 0.9 }, { "Echo B Feedback", 0.9 } });
        ASSERT_TRUE (h.activate (rate, block));

        // Seeded anew for each case, so all three are fed the same noise. Fifty blocks of 480 make
        // half a second, enough to fill the echo lines.
        juce::Random random (6);
        Channels io (2, std::vector<float> (block));

        for (int b = 0; b < 50; ++b)
        {
            for (auto& channel : io)
                for (auto& s : channel)
                    s = random.nextFloat() - 0.5f;

            ASSERT_EQ (h.process (io, io), clap::processStatus::continueProcessing);
        }

        if (c.act != nullptr)
            c.act (h);

        float peak = 0.0f;

        for (uint32_t played = 0; played < (uint32_t) (0.25 * rate); played += block)
        {
            // Named for what goes in; it is processed in place, so afterwards it holds the output.
            // The 0.25 seconds come to 25 blocks.
            Channels silence (2, std::vector<float> (block, 0.0f));
            ASSERT_EQ (h.process (silence, silence), clap::processStatus::continueProcessing);

            for (auto& channel : silence)
                for (auto s : channel)
                    peak = juce::jmax (peak, std::abs (s));
        }

        // Exactly zero, with no tolerance: silence into cleared buffers leaves nothing to play, so
        // the smallest remainder means some buffer was missed.
        if (c.act != nullptr)
            EXPECT_EQ (peak, 0.0f) << c.name;
        else
            EXPECT_GT (peak, 0.1f) << "the echoes that the other cases must stop";

        h.deactivate();
    }
}

TEST_F (ClapPlugin, RefusesEveryCutOffStateWholeAndSaysSo)
{
    // A state of another instance with every value moved, its locks and a preset.
    clap_test::Host author;
    ASSERT_TRUE (author.create (*clapModule().getFactory(), pluginId));
    setThroughFlush (author, { { "Mix", 0.35 }, { "Drive", 0.6 }, { "Model", 2 }, { "Soft Clip", 0 },
                               { "Echo B Feedback", 0.4 }, { "DSPBypass", 0 }, { "Output", 0.2 } });
    const auto good = author.saveState();
    ASSERT_GT (good.size(), 500u);

    const auto before = valuesOf (host);
    // If the two instances held the same values, a state wrongly accepted would look like one
    // refused.
    ASSERT_NE (before, valuesOf (author));

    // Every cut through the text and its header, and a header that announces more than follows.
    auto announcing = [&] (uint32_t length)
    {
        // The length field starts after the four-byte marker. The marker and the text stay whole,
        // so the announced length is the only thing wrong.
        auto bytes = good;
        std::memcpy (bytes.data() + 4, &length, sizeof (length));
        return bytes;
    };

    // The last byte is the text's closing zero, which the length doesn't count.
    for (size_t cut = 0; cut + 1 < good.size(); ++cut)
    {
        SCOPED_TRACE ("cut at " + std::to_string (cut) + " of " + std::to_string (good.size()));
        ASSERT_FALSE (host.loadState (std::vector<uint8_t> (good.begin(), good.begin() + (ptrdiff_t) cut)));
        ASSERT_EQ (valuesOf (host), before);
    }

    // The true length is the size less the 8 header bytes and the closing zero, so the first value
    // announces 9 bytes too many. The last two are the largest signed number and, read as signed,
    // -1, where adding the header's size or comparing without care would go wrong.
    for (uint32_t length : { (uint32_t) good.size(), (uint32_t) good.size() + 100, 0x7fffffffu, 0xffffffffu })
    {
        SCOPED_TRACE (length);
        EXPECT_FALSE (host.loadState (announcing (length)));
        EXPECT_EQ (valuesOf (host), before);
    }

    EXPECT_TRUE (host.paramRescans.empty());
    EXPECT_TRUE (host.loadState (good));
    expectSameValues (host, valuesOf (author));
}

TEST_F (ClapPlugin, TypedTextsGiveFiniteValuesAndInvalidBytesChangeNothing)
{
    const auto infos = infosOf (host);
    const char* const texts[] {
        "nan", "NaN", "-nan", "inf", "-inf", "1e9999999999", "-1e9999999999", "1e-9999999999",
        "0.5e+00000000000000000000000000003", "1e2147483648", "  \t", "", "kHz", "%",
    };

    // A Latin-1 "à" and a lone lead byte, each followed by plain text.
    const char* const invalid[] { "\xe0" "bcdefghijk", "5\xc0", "\xf0\x9f", "\xed\xa0\x80", "\x80" "50%" };

    for (const auto& info : infos)
    {
        SCOPED_TRACE (info.name);

        for (const char* text : texts)
        {
            SCOPED_TRACE (text);
            double v = -1.0;

            // Refusing such a text and turning it into some value are both allowed. An accepted
            // value must be finite and within the parameter's range.
            if (params->textToValue (host.getPlugin(), info.id, text, &v))
            {
                EXPECT_TRUE (std::isfinite (v));
                EXPECT_GE (v, info.minValue);
                EXPECT_LE (v, info.maxValue);
            }
        }

        // None of these is valid UTF-8. The literals are split after the escapes because a hex
        // escape takes in every hex digit that follows, so "\xe0" would swallow the letters
        // "bcdef". The odd starting value shows whether a refused text wrote to the result anyway.
        for (const char* text : invalid)
        {
            double v = -12345.0;
            EXPECT_FALSE (params->textToValue (host.getPlugin(), info.id, text, &v));
            EXPECT_EQ (v, -12345.0);
        }
    }

    // Typed values set as a host would, and a block rendered: the output stays finite.
    ASSERT_TRUE (host.activate (48000.0, 256));
    clap_test::EventList events;

    // Sends on whatever the parser made of "nan" for each parameter that accepted it, so a value
    // that slipped through would reach the audio code.
    for (const auto& info : infos)
    {
        double v = 0.0;
        if (params->textToValue (host.getPlugin(), info.id, "nan", &v))
            events.addParamValue (0, info.id, v);
    }

    Channels io = testSignal (256, true);
    ASSERT_EQ (host.process (io, io, &events), clap::processStatus::continueProcessing);

    for (auto& channel : io)
        for (auto s : channel)
            ASSERT_TRUE (std::isfinite (s));

    host.deactivate();
}

TEST_F (ClapPlugin, EveryValueOfAFineSweepShowsTheSameTextAfterARoundTrip)
{
    for (const auto& info : infosOf (host))
    {
        SCOPED_TRACE (info.name);
        const bool stepped = (info.flags & clap::paramFlag::isStepped) != 0;
        // A stepped parameter is tried at each of its steps; a continuous one at 2001 points,
        // 0.0005 apart, both ends included.
        const int count = stepped ? (int) info.maxValue + 1 : 2001;
        int failures = 0;

        // Stops after five failures for a parameter, so one broken text format doesn't flood the
        // log and the others still get their turn.
        for (int i = 0; i < count && failures < 5; ++i)
        {
            const double value = stepped ? (double) i : (double) i / (count - 1);
            const auto text = textOf (host, info.id, value);
            double back = -1.0;
            ASSERT_TRUE (params->textToValue (host.getPlugin(), info.id, text.c_str(), &back)) << text;

            // The one text that reads back as another by the display kind's own rule:
            // "-100" is silence.
            if (textOf (host, info.id, back) != text && text != "-100.0 dB")
            {
                ++failures;
                ADD_FAILURE() << value << " shows \"" << text << "\", which reads back as \"" << textOf (host, info.id, back) << "\"";
            }
        }
    }

    // A typed whole number shows as typed; 1000 and up show in kHz, and a typed
    // "999Hz" lands on the border of the two.
    const auto highPass = idOf ("HighPass");
    const auto mix = idOf ("Mix");

    // Here the exact text counts, not just a near value: a conversion that lost a little on the
    // way to 0..1 and back would show the number below the one typed.
    for (int hz = 20; hz < 999; ++hz)
    {
        double v = -1.0;
        const auto typed = std::to_string (hz) + "Hz";
        ASSERT_TRUE (params->textToValue (host.getPlugin(), highPass, typed.c_str(), &v));
        ASSERT_EQ (textOf (host, highPass, v), typed);
    }

    // 0.29 * 100 in double precision comes out just under 29, so a text that simply cut off the
    // fraction would show 28%. Trying all 101 values covers each number where this can happen.
    for (int percent = 0; percent <= 100; ++percent)
    {
        double v = -1.0;
        const auto typed = std::to_string (percent) + "%";
        ASSERT_TRUE (params->textToValue (host.getPlugin(), mix, typed.c_str(), &v));
        ASSERT_EQ (textOf (host, mix, v), typed);
    }
}
