// Loads the built VST3 bundle and VST2 library through JUCE's hosting classes, as a
// host would, and checks what a host sees: identity, buses, parameters and their
// texts, audio and state, the timing of a synced echo and the bypass. The plug-ins
// run in this process, so they keep their files under the test run's own data root.

#include <gtest/gtest.h>
#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include "BuiltPlugins.h"

// The VST2 interface, for what JUCE's host doesn't do itself: hand a typed text to the plug-in.
#include <pluginterfaces/vst2.x/aeffectx.h>

namespace
{
    struct Format
    {
        const char* name;
        juce::String path;

        friend void PrintTo (const Format& f, std::ostream* os)  { *os << f.name << " " << f.path; }
    };


    std::vector<Format> builtFormats()
    {
        return { { "VST3", built_plugins::vst3PluginPath() }, { "VST", juce::File (QUENDAL_VST2_LIBRARY).getFullPathName() } };
    }

    class FormatHost : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override
        {
            formats.addFormat (new juce::VST3PluginFormat());
            formats.addFormat (new juce::VSTPluginFormat());
        }

        std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
        {
            juce::AudioPluginFormat* format = nullptr;

            for (auto* f : formats.getFormats())
                if (f->getName() == GetParam().name)
                    format = f;

            if (format == nullptr)
                return nullptr;

            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, GetParam().path);

            if (found.isEmpty())
                return nullptr;

            description = *found[0];
            juce::String error;
            auto instance = formats.createPluginInstance (description, rate, block, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }

        bool isVst3() const  { return juce::String (GetParam().name) == "VST3"; }

        /** The product's own state element inside what the format's host layer saves. */
        std::unique_ptr<juce::XmlElement> productState (juce::AudioPluginInstance& plugin)
        {
            juce::MemoryBlock raw;

            if (isVst3())
            {
                juce::MemoryBlock saved;
                plugin.getStateInformation (saved);
                const auto outer = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
                const auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;

                if (component == nullptr || ! raw.fromBase64Encoding (component->getAllSubText()))
                    return nullptr;
            }
            else if (! juce::VSTPluginFormat::getChunkData (&plugin, raw, false))
            {
                return nullptr;
            }

            return juce::AudioProcessor::getXmlFromBinary (raw.getData(), (int) raw.getSize());
        }

        /** Hands a product state element to the plug-in the way the format carries it. */
        void restoreProductState (juce::AudioPluginInstance& plugin, const juce::XmlElement& state)
        {
            juce::MemoryBlock raw;
            juce::AudioProcessor::copyXmlToBinary (state, raw);
            restoreRawProductState (plugin, raw);
        }

        /** Hands the plug-in exactly these bytes as its own state, inside the format's carrier. */
        void restoreRawProductState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& raw)
        {
            if (isVst3())
            {
                juce::XmlElement outer ("VST3PluginState");
                outer.createNewChildElement ("IComponent")->addTextElement (raw.toBase64Encoding());

                juce::MemoryBlock wrapped;
                juce::AudioProcessor::copyXmlToBinary (outer, wrapped);
                plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
            }
            else
            {
                juce::VSTPluginFormat::setChunkData (&plugin, raw.getData(), (int) raw.getSize(), false);
            }
        }

        static juce::File dataRoot()
        {
            return juce::File (juce::SystemStats::getEnvironmentVariable ("KELVARO_DATA_ROOT", {}));
        }

        juce::AudioPluginFormatManager formats;
        juce::PluginDescription description;
    };

    const char* const parameterNames[] = {
        "Echo A Time", "Echo A Feedback", "Echo A Volume", "Echo A Sync", "Echo A Enable",
        "Echo B Time", "Echo B Feedback", "Echo B Volume", "Echo B Sync", "Echo B Enable",
        "Model", "Coil Mode", "HighPass", "Drive", "Direct", "Send",
        "Echo A Modulation Amount", "Echo A Modulation Speed", "Echo B Modulation Amount", "Echo B Modulation Speed",
        "Echo A Comb Filter", "Echo B Comb Filter",
        "Echo A Noise", "Echo A Noise Env", "Echo B Noise", "Echo B Noise Env",
        "Echo A Phase", "Echo B Phase", "Input", "Output", "Mix", "Soft Clip", "DSPBypass"
    };
}

TEST_P (FormatHost, LoadsWithItsIdentityAndBuses)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr) << GetParam().path;

    EXPECT_EQ (description.name, "Quendal");
    EXPECT_EQ (description.manufacturerName, "Kelvaro");
    // VST2 carries the version as a number, which JUCE's host prints with four parts.
    EXPECT_TRUE (description.version.startsWith ("1.0.0")) << description.version;
    EXPECT_FALSE (description.isInstrument);

    if (juce::String (GetParam().name) == "VST3")
        EXPECT_TRUE (description.category.contains ("Delay")) << description.category;

    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    if (juce::String (GetParam().name) == "VST3")
    {
        EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    }
}

TEST_P (FormatHost, OffersTheParametersInHostOrderWithTheirDefaultTexts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // JUCE's VST3 wrapper appends a host bypass parameter of its own after ours.
    const auto& params = plugin->getParameters();
    const int expected = (int) std::size (parameterNames) + (juce::String (GetParam().name) == "VST3" ? 1 : 0);
    ASSERT_EQ (params.size(), expected);

    for (int i = 0; i < (int) std::size (parameterNames); ++i)
        EXPECT_EQ (params[i]->getName (100), parameterNames[i]) << "index " << i;

    const std::pair<int, const char*> defaults[] = {
        { 0, "16.0ms" }, { 1, "0%" }, { 2, "100%" }, { 3, "off" }, { 4, "on" },
        { 10, "QUENDAL" }, { 11, "SERIAL" }, { 12, "12.00Hz" }, { 17, "0.10Hz" },
        { 26, "INVERTED" }, { 28, "0.0 dB" }, { 29, "0.0 dB" }, { 30, "100%" }, { 32, "on" },
    };

    for (const auto& [index, text] : defaults)
        EXPECT_EQ (params[index]->getCurrentValueAsText(), text) << parameterNames[index];
}

TEST_P (FormatHost, ProcessesFiniteAudioAndRestoresStateIntoASecondInstance)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * 512 + i)));

        plugin->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    EXPECT_GT (buffer.getMagnitude (0, 512), 0.1f);

    auto& params = plugin->getParameters();
    params[13]->setValueNotifyingHost (0.25f);  // Drive
    params[11]->setValueNotifyingHost (4.0f / 9.0f);  // Coil Mode: MID/SIDE
    params[3]->setValueNotifyingHost (1.0f);    // Echo A Sync

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    plugin->releaseResources();
    EXPECT_GT (state.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    auto& restored = second->getParameters();
    for (int i = 0; i < (int) std::size (parameterNames); ++i)
        EXPECT_NEAR (restored[i]->getValue(), params[i]->getValue(), 1.0e-6f) << parameterNames[i];

    EXPECT_EQ (restored[11]->getCurrentValueAsText(), "MID/SIDE");
    EXPECT_EQ (restored[0]->getCurrentValueAsText(), "1/8T");
}

TEST_P (FormatHost, HostStateCarriesThePresetTheLocksAndTheSaveCounter)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    auto state = productState (*first);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "Quendal_SETTINGS");
    EXPECT_EQ (state->getStringAttribute ("ParameterLock"), "");
    EXPECT_EQ (state->getStringAttribute ("Preset"), "Init ");

    // A VST3 host reads the state once more while it sets an instance up.
    const int firstCount = state->getIntAttribute ("Parameter");
    EXPECT_EQ (firstCount, isVst3() ? 2 : 1);

    // A project saved with two locks and a chosen preset; host state sets locked
    // parameters like any other.
    state->setAttribute ("ParameterLock", "Drive|DSPBypass");
    state->setAttribute ("Preset", "/presets/Lead.kvp");
    state->setAttribute ("Drive", 0.25);

    auto second = load();
    ASSERT_NE (second, nullptr);
    restoreProductState (*second, *state);
    EXPECT_NEAR (second->getParameters()[13]->getValue(), 0.25f, 1.0e-6f);

    // Saved by the second instance in the format's own form, restored into a third.
    juce::MemoryBlock saved;
    second->getStateInformation (saved);

    auto third = load();
    ASSERT_NE (third, nullptr);
    third->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (third->getParameters()[13]->getValue(), 0.25f, 1.0e-6f);

    const auto again = productState (*third);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getStringAttribute ("ParameterLock"), "Drive|DSPBypass");
    EXPECT_EQ (again->getStringAttribute ("Preset"), "/presets/Lead.kvp");
    EXPECT_EQ (again->getIntAttribute ("Parameter"), firstCount + 2);
}

TEST_P (FormatHost, KeepsItsFilesUnderTheDataRootAndStartsFromItsInitPreset)
{
    ASSERT_NE (dataRoot(), juce::File());

    auto author = load();
    ASSERT_NE (author, nullptr);
    EXPECT_TRUE (dataRoot().getChildFile ("Kelvaro/Settings/Quendal.kvs").existsAsFile());

    auto state = productState (*author);
    ASSERT_NE (state, nullptr);
    state->setAttribute ("CoilMode", "PING PONG");
    state->setAttribute ("Drive", 0.5);

    const auto init = dataRoot().getChildFile ("Kelvaro/Presets/Quendal/Init.kvp");
    ASSERT_TRUE (state->writeTo (init));

    auto plugin = load();
    init.deleteFile();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getParameters()[11]->getCurrentValueAsText(), "PING PONG");
    EXPECT_NEAR (plugin->getParameters()[13]->getValue(), 0.5f, 1.0e-6f);

    if (isVst3())   // VST2 tells a host no defaults
        EXPECT_NEAR (plugin->getParameters()[13]->getDefaultValue(), 0.5f, 1.0e-6f);

    EXPECT_EQ (productState (*plugin)->getStringAttribute ("Preset"), init.getFullPathName());
}

namespace
{
    class FixedTempoPlayHead : public juce::AudioPlayHead
    {
    public:
        explicit FixedTempoPlayHead (double bpmToReport) : bpm (bpmToReport) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (true);
            return info;
        }

    private:
        double bpm;
    };

    enum HostIndex { echoATime = 0, echoASync = 3, model = 10, coilMode = 11, dspBypass = 32 };

    /** Runs a whole signal through a hosted plug-in in host blocks, in place. */
    void render (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& signal, int hostBlock)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < signal.getNumSamples(); start += hostBlock)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (hostBlock, signal.getNumSamples() - start));
            plugin.processBlock (block, midi);
        }
    }
}

TEST_P (FormatHost, EchoesASyncedDivisionAtTheHostsTempoToTheSample)
{
    // "1/16" at 90 BPM is a sixth of a second: 8000 samples at 48 kHz. "PARALLEL"
    // with a left-only impulse leaves line A's echo alone on the left output.
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    FixedTempoPlayHead playHead (90.0);
    plugin->setPlayHead (&playHead);

    // No model, so that the echo's onset is the delay's alone and not the coil's response.
    auto& params = plugin->getParameters();
    params[model]->setValueNotifyingHost (3.0f / 9.0f);
    params[coilMode]->setValueNotifyingHost (1.0f / 9.0f);
    params[echoASync]->setValueNotifyingHost (1.0f);
    params[echoATime]->setValueNotifyingHost (0.35f);  // division 13 of 0..20, counted from "2 BAR"
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    render (*plugin, silence, 512);

    juce::AudioBuffer<float> signal (2, 9000);
    signal.clear();
    signal.setSample (0, 0, 0.5f);
    render (*plugin, signal, 512);

    const float peak = signal.getMagnitude (0, 0, signal.getNumSamples());
    int arrival = -1;

    for (int i = 0; i < signal.getNumSamples() && arrival < 0; ++i)
        if (std::abs (signal.getSample (0, i)) > 0.05f * peak)
            arrival = i;

    EXPECT_GT (peak, 0.01f);
    EXPECT_EQ (arrival, 8000);
    EXPECT_LT (signal.getMagnitude (1, 0, signal.getNumSamples()), 1.0e-6f);

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
}

TEST_P (FormatHost, SwitchingDSPBypassOffPassesTheHostBufferUnchangedAfterItsFade)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> input (2, 8 * 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, 0.5f * std::sin (0.03f * (float) (i + 100 * ch)));

    auto warm = input;
    render (*plugin, warm, 512);

    plugin->getParameters()[dspBypass]->setValueNotifyingHost (0.0f);
    auto out = input;
    render (*plugin, out, 512);

    // 25 ms at 48 kHz is 1200 samples; the block after the fade carries the input itself.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1536; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << ", sample " << i;

    float duringFade = 0.0f;
    for (int i = 0; i < 1200; ++i)
        duringFade = juce::jmax (duringFade, std::abs (out.getSample (0, i) - input.getSample (0, i)));

    EXPECT_GT (duringFade, 0.01f);
    plugin->releaseResources();
}


//==============================================================================
// Faults a host met: the tail, cut-off states and typed texts.

namespace
{
    enum FaultIndex { echoAFeedback = 1, echoAVolume = 2, echoBVolume = 7, drive = 13,
                      echoAModulationAmount = 16, mix = 30, numProductParameters = 33 };

    std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;

        for (int i = 0; i < numProductParameters; ++i)
            values.push_back (plugin.getParameters()[i]->getValue());

        return values;
    }

    float peakOf (const juce::AudioBuffer<float>& b)
    {
        return juce::jmax (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
    }

    bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;

        return true;
    }
}

TEST_P (FormatHost, KeepsProducingTheEchoesUntilTheyHaveDecayedInAHostThatHonoursTheTail)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = load (rate, block);
    ASSERT_NE (plugin, nullptr);

    plugin->getParameters()[echoAFeedback]->setValueNotifyingHost (0.9f);
    plugin->prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    render (*plugin, buffer, block);   // carries the change to a VST3 processor

    // About 3 s above -60 dB at this feedback.
    const double tail = plugin->getTailLengthSeconds();
    ASSERT_TRUE (std::isfinite (tail));
    EXPECT_GE (tail, 3.0);

    // The impulse, then silence for as long as the tail says; what a host would
    // cut off after that lies 60 dB below the echoes.
    juce::AudioBuffer<float> played (2, (int) std::ceil (tail * rate) + block);
    played.clear();
    played.setSample (0, 0, 0.5f);
    played.setSample (1, 0, 0.5f);
    render (*plugin, played, block);

    juce::AudioBuffer<float> after (2, (int) (2.0 * rate));
    after.clear();
    render (*plugin, after, block);

    EXPECT_GT (peakOf (played), 0.01f);
    EXPECT_LT (peakOf (after), 0.001f * peakOf (played));

    // A feedback that holds the loop up: endless (VST2 says so with its largest tail).
    plugin->getParameters()[echoAFeedback]->setValueNotifyingHost (0.97f);
    render (*plugin, buffer, block);
    EXPECT_GT (plugin->getTailLengthSeconds(), 1000.0);
    plugin->releaseResources();
}

TEST_P (FormatHost, AResetOrAPreparationAgainStopsTheEchoesAtOnce)
{
    // A host that starts a bounce with a reset must not hear the song before it. JUCE's
    // host resets a VST3 by stopping processing and deactivating and activating it
    // again, a VST2 by switching it off and on; both prepare again with the same rate
    // and block, as a release and a second preparation here do.
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    enum { echoBFeedback = 6 };

    const struct { const char* name; std::function<void (juce::AudioPluginInstance&)> act; } cases[] = {
        { "nothing",                       nullptr },
        { "a reset",                       [] (juce::AudioPluginInstance& p) { p.reset(); } },
        { "released and prepared again",   [] (juce::AudioPluginInstance& p) { p.releaseResources(); p.prepareToPlay (rate, block); } },
    };

    for (const auto& c : cases)
    {
        auto plugin = load (rate, block);
        ASSERT_NE (plugin, nullptr);

        plugin->getParameters()[echoAFeedback]->setValueNotifyingHost (0.9f);
        plugin->getParameters()[echoBFeedback]->setValueNotifyingHost (0.9f);
        plugin->prepareToPlay (rate, block);

        juce::AudioBuffer<float> loud (2, 24576);
        juce::Random random (4);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < loud.getNumSamples(); ++i)
                loud.setSample (ch, i, random.nextFloat() - 0.5f);

        render (*plugin, loud, block);

        if (c.act != nullptr)
            c.act (*plugin);

        juce::AudioBuffer<float> silence (2, (int) (0.25 * rate));
        silence.clear();
        render (*plugin, silence, block);

        if (c.act != nullptr)
            EXPECT_EQ (peakOf (silence), 0.0f) << c.name;
        else
            EXPECT_GT (peakOf (silence), 0.1f) << "the echoes that the other cases must stop";

        plugin->releaseResources();
    }
}

TEST_P (FormatHost, RefusesEveryCutOffStateWholeAndLoadsACompleteOneWithMissingValues)
{
    auto author = load();
    ASSERT_NE (author, nullptr);

    for (int i = 0; i < numProductParameters; ++i)
        author->getParameters()[i]->setValueNotifyingHost (i % 2 == 0 ? 0.3f : 0.7f);

    auto state = productState (*author);
    ASSERT_NE (state, nullptr);
    state->setAttribute ("ParameterLock", "Drive|DSPBypass");
    state->setAttribute ("Preset", "/presets/Lead.kvp");

    juce::MemoryBlock good;
    juce::AudioProcessor::copyXmlToBinary (*state, good);

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto before = valuesOf (*plugin);
    const auto beforeState = productState (*plugin);
    ASSERT_NE (beforeState, nullptr);

    // Every cut through the header and the text (the last byte is the text's
    // closing zero, which the length doesn't count), then headers announcing
    // more than follows: nothing changes.
    std::vector<juce::MemoryBlock> bad;

    for (size_t cut = 0; cut + 1 < good.getSize(); cut += cut < 16 || cut + 40 > good.getSize() ? 1 : 7)
        bad.emplace_back (good.getData(), cut);

    for (juce::uint32 announced : { (juce::uint32) good.getSize(), 0x7fffffffu })
    {
        auto bytes = good;
        std::memcpy (juce::addBytesToPointer (bytes.getData(), 4), &announced, sizeof (announced));
        bad.push_back (bytes);
    }

    for (const auto& bytes : bad)
    {
        restoreRawProductState (*plugin, bytes);
        ASSERT_EQ (valuesOf (*plugin), before) << bytes.getSize() << " bytes of " << good.getSize();
    }

    const auto afterState = productState (*plugin);
    ASSERT_NE (afterState, nullptr);
    EXPECT_EQ (afterState->getStringAttribute ("ParameterLock"), beforeState->getStringAttribute ("ParameterLock"));
    EXPECT_EQ (afterState->getStringAttribute ("Preset"), beforeState->getStringAttribute ("Preset"));
    EXPECT_EQ (afterState->getIntAttribute ("Parameter"), beforeState->getIntAttribute ("Parameter") + 1);

    // Whole, but without "Drive": that one at its default, the rest as saved.
    state->removeAttribute ("Drive");
    restoreProductState (*plugin, *state);
    const auto restored = valuesOf (*plugin);
    EXPECT_NEAR (restored[drive], plugin->getParameters()[drive]->getDefaultValue(), 1.0e-6f);
    EXPECT_NEAR (restored[mix], author->getParameters()[mix]->getValue(), 1.0e-6f);
    EXPECT_EQ (productState (*plugin)->getStringAttribute ("Preset"), "/presets/Lead.kvp");
}

TEST_P (FormatHost, TypedAndAutomatedNanInfAndHugeExponentsLeaveEveryValueAndTheOutputFinite)
{
    constexpr int block = 512;
    auto plugin = load (48000.0, block);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, block);
    auto& params = plugin->getParameters();

    const char* const texts[] { "nan", "-nan", "inf", "-inf", "1e9999999999", "-1e9999999999", "1e-9999999999" };
    auto* effect = isVst3() ? nullptr : static_cast<AEffect*> (plugin->getPlatformSpecificData());
    ASSERT_TRUE (isVst3() || effect != nullptr);

    for (const char* text : texts)
    {
        SCOPED_TRACE (text);

        for (int i = 0; i < numProductParameters; ++i)
        {
            // Typed as a host types it: VST3 asks the controller for the value,
            // VST2 hands the text to the plug-in, which sets it.
            if (isVst3())
            {
                const float v = params[i]->getValueForText (text);
                ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << params[i]->getName (100) << ": " << v;
                params[i]->setValueNotifyingHost (v);
            }
            else
            {
                char bytes[64] {};
                std::strncpy (bytes, text, sizeof (bytes) - 1);
                effect->dispatcher (effect, effString2Parameter, i, 0, bytes, 0.0f);
            }
        }

        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        render (*plugin, buffer, block);
        ASSERT_TRUE (allFinite (buffer));

        for (const auto v : valuesOf (*plugin))
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << v;
    }

    // A host's automation sending NaN: the value goes to the default.
    for (auto index : { echoAVolume, echoBVolume, echoAModulationAmount, mix })
        params[index]->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    juce::AudioBuffer<float> buffer (2, 8 * block);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.3f * std::sin (0.01f * (float) i));
    buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    render (*plugin, buffer, block);
    EXPECT_TRUE (allFinite (buffer));

    // The plug-in's own text of what it holds (a VST3 host keeps the NaN it sent as its value).
    for (auto [index, text] : { std::pair<int, const char*> { echoAVolume, "100%" }, { echoBVolume, "100%" },
                                { echoAModulationAmount, "0%" }, { mix, "100%" } })
        EXPECT_EQ (params[index]->getCurrentValueAsText(), text) << params[index]->getName (100);

    plugin->releaseResources();
}

TEST (Vst2Plugin, TextThatIsNotUtf8ChangesNothing)
{
    auto plugin = built_plugins::load ("VST", 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    auto* effect = static_cast<AEffect*> (plugin->getPlatformSpecificData());
    ASSERT_NE (effect, nullptr);

    // A Latin-1 "à" before ten characters, lone lead bytes, a surrogate, a stray continuation byte.
    const char* const invalid[] { "\xe0" "bcdefghijk", "5\xc0", "\xf0\x9f", "\xed\xa0\x80", "\x80" "50%" };

    for (int i = 0; i < numProductParameters; ++i)
    {
        const float before = plugin->getParameters()[i]->getValue();

        for (const char* text : invalid)
        {
            char bytes[64] {};
            std::strncpy (bytes, text, sizeof (bytes) - 1);
            EXPECT_EQ (effect->dispatcher (effect, effString2Parameter, i, 0, bytes, 0.0f), 0);
            EXPECT_EQ (plugin->getParameters()[i]->getValue(), before) << plugin->getParameters()[i]->getName (100);
        }
    }

    // Well-formed text still reaches the parameter.
    char typed[] = "35%";
    EXPECT_EQ (effect->dispatcher (effect, effString2Parameter, mix, 0, typed, 0.0f), 1);
    EXPECT_EQ (plugin->getParameters()[mix]->getCurrentValueAsText(), "35%");
}


INSTANTIATE_TEST_SUITE_P (BuiltPlugins, FormatHost, ::testing::ValuesIn (builtFormats()),
                          [] (const auto& info) { return std::string (info.param.name); });
