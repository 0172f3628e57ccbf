// The built VST3 and VST2 plug-ins under a host that does everything a host may:
// preparations at every rate and block size without a release between them,
// blocks longer than prepared and blocks of no samples, state restored from
// another thread while audio runs, and every parameter automated at random in
// every coil mode and model, and states that declare entities JUCE's parser would
// expand without a limit. The output must stay finite throughout, the blocks
// must not allocate, and 30 s of silence afterwards must leave nothing subnormal.
//
// Denormals: the chain runs with flush-to-zero, so decaying feedback reaches an
// exact zero instead of crawling through subnormal numbers, which would cost a
// lot of CPU time per sample. A subnormal left in a feedback path reaches the
// output (every echo line's output is its feedback state times its volume, and
// nothing after it flushes), so the test reads the output of the silent stretch:
// every sample must be exactly zero or a normal number. The CPU cost of silence
// against signal is measured in bench/SilenceBench, not timed here.
//
// Allocations: no block may make one, in either format. (JUCE 7.0.5's VST3 wrapper
// copied the input bus's channel mapping, a small vector, in every process call;
// the build compiles it with that copy mended, see plugin/CMakeLists.txt.)

#include <gtest/gtest.h>
#include <cstring>
#include <thread>

#include "BuiltPlugins.h"
#include "../support/AllocationCounter.h"
#include "../support/HostileFiles.h"

// The VST2 interface as this test host has it (see CMakeLists.txt), for the calls
// JUCE's host never makes.
#include <pluginterfaces/vst2.x/aeffectx.h>

namespace
{
    enum HostIndex { echoATime = 0, echoAFeedback = 1, echoBFeedback = 6, model = 10, coilMode = 11, drive = 13, dspBypass = 32 };
    constexpr int numProductParameters = 33;
    constexpr int numCoilModes = 5;
    constexpr int numModels = 4;   // the three models and one index without a response

    const char* const formatNames[] = { "VST3", "VST" };

    float choiceValue (int index)  { return (float) index / 9.0f; }

    /** Where a block went wrong, or nothing. */
    std::string firstProblem (const juce::AudioBuffer<float>& buffer, bool subnormalsCount)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (ch, i);

                if (! std::isfinite (x))
                    return "non-finite sample " + std::to_string (x) + " at " + std::to_string (i);

                if (subnormalsCount && std::fpclassify (x) == FP_SUBNORMAL)
                    return "subnormal sample at " + std::to_string (i);
            }
        }

        return {};
    }

    void fill (juce::AudioBuffer<float>& buffer, juce::Random& random, float level)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
    }

    /** Processes checked blocks: finite output (and, when asked, nothing subnormal),
        and no allocation. */
    class BlockChecker
    {
    public:
        BlockChecker (juce::AudioPluginInstance& pluginToRun, const juce::String& formatName)
            : plugin (pluginToRun), format (formatName) {}

        /** Checks that a plain block of the prepared size, past the first, allocates nothing. */
        void measureWrapper (int blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            plugin.processBlock (buffer, midi);   // the first block starts the noise players' loaders

            const testsupport::ScopedAllocationCounter counter;
            plugin.processBlock (buffer, midi);
            wrapperAllocations = counter.count();
            EXPECT_EQ (wrapperAllocations, 0) << format << " wrapper";
        }

        /** Empty when the block was fine, else what was wrong with it. */
        std::string process (juce::AudioBuffer<float>& buffer, bool subnormalsCount = false)
        {
            long allocations = 0;

            {
                const testsupport::ScopedAllocationCounter counter;
                plugin.processBlock (buffer, midi);
                allocations = counter.count();
            }

            if (allocations > wrapperAllocations)
                return std::to_string (allocations) + " allocations in a block of " + std::to_string (buffer.getNumSamples());

            const auto problem = firstProblem (buffer, subnormalsCount);
            return problem.empty() ? problem : problem + " in a block of " + std::to_string (buffer.getNumSamples());
        }

    private:
        juce::AudioPluginInstance& plugin;
        juce::String format;
        juce::MidiBuffer midi;
        long wrapperAllocations = 0;
    };

    class HostileHost : public ::testing::TestWithParam<const char*>
    {
    protected:
        void SetUp() override
        {
            plugin = built_plugins::load (GetParam(), 48000.0, 512);
            ASSERT_NE (plugin, nullptr) << GetParam();
        }

        void echoesBusy()
        {
            auto& params = plugin->getParameters();
            params[echoAFeedback]->setValueNotifyingHost (0.8f);
            params[echoBFeedback]->setValueNotifyingHost (0.8f);
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        juce::MidiBuffer midi;
        juce::Random random { 20240611 };
    };
}

TEST_P (HostileHost, PreparesAtEveryRateAndBlockSizeWithoutARelease)
{
    echoesBusy();
    const double rates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blocks[] = { 1, 2, 3, 16, 31, 64, 100, 256, 333, 512, 1024, 2048, 4096 };

    for (const double rate : rates)
    {
        for (const int block : blocks)
        {
            SCOPED_TRACE (std::to_string ((int) rate) + " Hz, " + std::to_string (block) + " samples prepared");
            plugin->prepareToPlay (rate, block);

            BlockChecker checker (*plugin, GetParam());
            checker.measureWrapper (block);

            // The prepared size, nothing at all, three times more than prepared, and a remainder.
            for (const int n : { block, 0, 3 * block + 7, juce::jmax (1, block / 3) })
            {
                // JUCE 7.0.5's VST3 wrapper copies the host's block into scratch space of the
                // prepared size before our code sees it, so a VST3 host that breaks its own
                // maximum overruns the wrapper; the VST2 build and the processor itself
                // take any length.
                if (n > block && juce::String (GetParam()) == "VST3")
                    continue;

                // A host's block of no samples still points at its channels' memory.
                juce::AudioBuffer<float> memory (2, juce::jmax (1, n));
                fill (memory, random, 0.5f);
                juce::AudioBuffer<float> buffer (memory.getArrayOfWritePointers(), 2, n);
                const auto problem = checker.process (buffer);
                ASSERT_TRUE (problem.empty()) << problem;
            }
        }
    }
}

TEST_P (HostileHost, RefusesEveryStateThatDeclaresADtdWhole)
{
    // A state of the plug-in's own that would set Drive if it were read.
    auto& params = plugin->getParameters();
    params[drive]->setValueNotifyingHost (0.25f);
    auto state = built_plugins::productState (*plugin, GetParam());
    ASSERT_NE (state, nullptr);
    state->setAttribute ("Drive", 0.7);
    const auto good = state->toString();

    for (const auto& [what, text] : testsupport::documentsDeclaringADtd (good))
    {
        SCOPED_TRACE (what);
        built_plugins::restoreRawProductState (*plugin, GetParam(), built_plugins::wrappedText (text));
        ASSERT_FLOAT_EQ (params[drive]->getValue(), 0.25f);
    }

    built_plugins::restoreRawProductState (*plugin, GetParam(), built_plugins::wrappedText (good));
    EXPECT_NEAR (params[drive]->getValue(), 0.7f, 1.0e-6f);
}

TEST_P (HostileHost, StateSetFromAnotherThreadWhileAudioRuns)
{
    auto& params = plugin->getParameters();
    plugin->prepareToPlay (48000.0, 256);

    // Two states to switch between, taken from the plug-in itself.
    juce::MemoryBlock states[2];
    echoesBusy();
    params[coilMode]->setValueNotifyingHost (choiceValue (2));
    plugin->getStateInformation (states[0]);
    params[coilMode]->setValueNotifyingHost (choiceValue (4));
    params[echoATime]->setValueNotifyingHost (0.9f);
    plugin->getStateInformation (states[1]);

    // The host's message thread is this one: JUCE's hosting takes its lock for a
    // restore, so it keeps dispatching while the other two threads work.
    std::atomic<bool> restored { false }, stop { false };
    std::string problem;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer audioMidi;
        juce::Random noise (7);

        while (! stop && problem.empty())
        {
            fill (buffer, noise, 0.5f);
            plugin->processBlock (buffer, audioMidi);
            problem = firstProblem (buffer, false);
        }
    });

    std::thread restorer ([&]
    {
        for (int i = 0; i < 200; ++i)
            plugin->setStateInformation (states[i % 2].getData(), (int) states[i % 2].getSize());

        restored = true;
    });

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (! restored && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    stop = true;
    audio.join();

    if (! restored)
        restorer.detach();   // hung: the failure below says so, and the process ends with the test run
    else
        restorer.join();

    ASSERT_TRUE (restored) << "the restores did not finish within 20 s";
    EXPECT_TRUE (problem.empty()) << problem;

    // The last state restored is the one that holds.
    EXPECT_EQ (params[coilMode]->getCurrentValueAsText(), "MID/SIDE");
    EXPECT_NEAR (params[echoATime]->getValue(), 0.9f, 1.0e-6f);
}

namespace
{
    struct Automation
    {
        const char* format;
        int coilMode;

        friend void PrintTo (const Automation& a, std::ostream* os)  { *os << a.format << " coil mode " << a.coilMode; }
    };

    class RandomAutomation : public ::testing::TestWithParam<Automation> {};

    std::vector<Automation> automationCases()
    {
        std::vector<Automation> cases;

        for (const auto* format : formatNames)
            for (int mode = 0; mode < numCoilModes; ++mode)
                cases.push_back ({ format, mode });

        return cases;
    }
}

TEST_P (RandomAutomation, EveryParameterEvery32SamplesThenSilenceLeavesNoSubnormals)
{
    constexpr double rate = 48000.0;
    constexpr int step = 32;
    constexpr int automatedSamples = 10 * (int) rate;
    constexpr int silentSamples = 30 * (int) rate;
    constexpr int silentBlock = 512;

    auto plugin = built_plugins::load (GetParam().format, rate, silentBlock);
    ASSERT_NE (plugin, nullptr);
    auto& params = plugin->getParameters();
    juce::Random random (1000 + GetParam().coilMode);

    for (int m = 0; m < numModels; ++m)
    {
        SCOPED_TRACE ("model " + std::to_string (m));
        plugin->prepareToPlay (rate, silentBlock);

        BlockChecker checker (*plugin, GetParam().format);
        checker.measureWrapper (silentBlock);

        juce::AudioBuffer<float> buffer (2, step);

        for (int done = 0; done < automatedSamples; done += step)
        {
            for (int i = 0; i < numProductParameters; ++i)
                params[i]->setValueNotifyingHost (random.nextFloat());

            params[coilMode]->setValueNotifyingHost (choiceValue (GetParam().coilMode));
            params[model]->setValueNotifyingHost (choiceValue (m));

            fill (buffer, random, 0.7f);
            const auto problem = checker.process (buffer);
            ASSERT_TRUE (problem.empty()) << problem << " at sample " << done;
        }

        // The parameters stay where the automation left them, processing on.
        params[dspBypass]->setValueNotifyingHost (1.0f);
        juce::AudioBuffer<float> silence (2, silentBlock);

        for (int done = 0; done < silentSamples; done += silentBlock)
        {
            silence.clear();
            const auto problem = checker.process (silence, true);
            ASSERT_TRUE (problem.empty()) << problem << " in silence at sample " << done;
        }
    }
}

namespace
{
    struct Vst2Fixture : ::testing::Test
    {
        void SetUp() override
        {
            plugin = built_plugins::load ("VST", 48000.0, 512);
            ASSERT_NE (plugin, nullptr);

            struct : juce::ExtensionsVisitor
            {
                void visitVSTClient (const VSTClient& client) override  { found = static_cast<AEffect*> (client.getAEffectPtr()); }
                AEffect* found = nullptr;
            } visitor;

            plugin->getExtensions (visitor);
            effect = visitor.found;
            ASSERT_NE (effect, nullptr);
        }

        t_fstPtrInt dispatch (int opcode, int index, t_fstPtrInt value, void* ptr)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, 0.0f);
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        AEffect* effect = nullptr;
    };

    struct PointerOpcode
    {
        int opcode;
        const char* name;
        t_fstPtrInt value = 0;
    };

    using Vst2NullPointers = Vst2Fixture;
    using Vst2PinProperties = Vst2Fixture;
}

TEST_F (Vst2NullPointers, EveryOpcodeThatReadsOrWritesThroughItsPointerAnswersZeroForANullOne)
{
    VstSpeakerArrangement* arrangement = nullptr;
    const auto arrangementValue = (t_fstPtrInt) &arrangement;
    const t_fstPtrInt chunkSize = 64;

    const PointerOpcode opcodes[] {
        { effSetProgramName, "effSetProgramName" },
        { effGetProgramName, "effGetProgramName" },
        { effGetParamLabel, "effGetParamLabel" },
        { effGetParamDisplay, "effGetParamDisplay" },
        { effGetParamName, "effGetParamName" },
        { effEditGetRect, "effEditGetRect" },
        { effGetChunk, "effGetChunk" },
        { effSetChunk, "effSetChunk", chunkSize },
        { effProcessEvents, "effProcessEvents" },
        { effString2Parameter, "effString2Parameter" },
        { effGetProgramNameIndexed, "effGetProgramNameIndexed" },
        { effGetInputProperties, "effGetInputProperties" },
        { effGetOutputProperties, "effGetOutputProperties" },
        { effSetSpeakerArrangement, "effSetSpeakerArrangement" },
        { effGetEffectName, "effGetEffectName" },
        { effGetVendorString, "effGetVendorString" },
        { effGetProductString, "effGetProductString" },
        { effCanDo, "effCanDo" },
        { effGetSpeakerArrangement, "effGetSpeakerArrangement", arrangementValue },
    };

    std::vector<float> valuesBefore;

    for (auto* p : plugin->getParameters())
        valuesBefore.push_back (p->getValue());

    for (const auto& op : opcodes)
        EXPECT_EQ (dispatch (op.opcode, 0, op.value, nullptr), 0) << op.name;

    // The speaker arrangement is written through the value as well.
    VstSpeakerArrangement* output = nullptr;
    EXPECT_EQ (dispatch (effGetSpeakerArrangement, 0, 0, &output), 0);
    EXPECT_EQ (output, nullptr);

    // None of them changed a value, and the plug-in still answers with its pointers.
    for (int i = 0; i < (int) valuesBefore.size(); ++i)
        EXPECT_EQ (plugin->getParameters()[i]->getValue(), valuesBefore[(size_t) i]) << "index " << i;

    char name[65] {};
    EXPECT_EQ (dispatch (effGetEffectName, 0, 0, name), 1);
    EXPECT_STREQ (name, "Quendal");

    char bypass[] = "bypass";
    EXPECT_EQ (dispatch (effCanDo, 0, 0, bypass), 1);

    void* chunk = nullptr;
    EXPECT_GT (dispatch (effGetChunk, 0, 0, &chunk), 0);
    EXPECT_NE (chunk, nullptr);

    EXPECT_EQ (dispatch (effGetSpeakerArrangement, 0, arrangementValue, &output), 1);
    ASSERT_NE (arrangement, nullptr);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (arrangement->numChannels, 2);
    EXPECT_EQ (output->numChannels, 2);
}

TEST_F (Vst2PinProperties, FillOnlyTheHostsEightyBytesWithAShortLabelThatFitsAndTheLongLabelAsBefore)
{
    // fst's pin properties end with the short label, where the original layout has
    // reserved bytes: a guard after them shows a write past a host's struct.
    constexpr size_t hostSize = offsetof (VstPinProperties, shortLabel) + sizeof (VstPinProperties::shortLabel);
    static_assert (hostSize == 80);
    constexpr unsigned char guard = 0xa5;

    struct Pin
    {
        int opcode;
        int index;
        const char* label;
        const char* shortLabel;
    };

    const Pin pins[] {
        { effGetInputProperties, 0, "Input L", "In L" },
        { effGetInputProperties, 1, "Input R", "In R" },
        { effGetOutputProperties, 0, "Output L", "Out L" },
        { effGetOutputProperties, 1, "Output R", "Out R" },
    };

    for (const auto& pin : pins)
    {
        SCOPED_TRACE (pin.label);
        unsigned char bytes[256];
        std::memset (bytes, guard, sizeof (bytes));

        EXPECT_EQ (dispatch (pin.opcode, pin.index, 0, bytes), 1);

        VstPinProperties properties;
        std::memcpy (&properties, bytes, hostSize);
        EXPECT_STREQ (properties.label, pin.label);
        EXPECT_EQ (std::string (properties.shortLabel, strnlen (properties.shortLabel, sizeof (properties.shortLabel))), pin.shortLabel);
        EXPECT_LT (strnlen (properties.shortLabel, sizeof (properties.shortLabel)), sizeof (properties.shortLabel))
            << "the short label has its terminator inside it";

        for (size_t i = hostSize; i < sizeof (bytes); ++i)
            ASSERT_EQ (bytes[i], guard) << "byte " << i << " past the host's struct was written";
    }

    // A channel the plug-in doesn't have: no pin, and still nothing past the host's struct.
    unsigned char bytes[256];
    std::memset (bytes, guard, sizeof (bytes));
    EXPECT_EQ (dispatch (effGetOutputProperties, 2, 0, bytes), 0);

    for (size_t i = hostSize; i < sizeof (bytes); ++i)
        ASSERT_EQ (bytes[i], guard) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, HostileHost, ::testing::ValuesIn (formatNames),
                          [] (const auto& info) { return std::string (info.param); });

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, RandomAutomation, ::testing::ValuesIn (automationCases()),
                          [] (const auto& info) { return std::string (info.param.format) + "CoilMode" + std::to_string (info.param.coilMode); });
