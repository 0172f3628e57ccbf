// The audio thread of every built format, with its allocations counted: a host of
// ours runs blocks at a few rates and sizes, moves parameters with every block and,
// on its message thread, applies states that switch the model while the audio
// runs on, until each switch's load has come and gone. The counter interposes the
// C library's allocation functions for the whole process, so the plug-in's own
// calls reach it; it counts on the audio thread only. No block may allocate: not the
// first one after a new preparation, and, in our CLAP layer, not even the first ones
// on a new audio thread, where JUCE's wrappers set up their per-thread storage.
//
// A switch shows in the output: with the mix fully wet, the model switch fades the
// echoes to exact silence, holds it while the new model loads and fades back in
// once the load is done. So a stretch of zeros followed by sound is one switch
// done, load included.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <thread>

#include "BuiltPlugins.h"
#include "clap/ClapTestHost.h"
#include "../support/AllocationCounter.h"

namespace
{
    /** A parameter by its host index (the same in every format) and its name. */
    struct Parameter
    {
        int index;
        const char* name;
        float top = 1.0f;     // the highest value the automation gives it
    };

    constexpr float maxFeedback = 0.8f;

    /** What the automation moves in every block: nothing that could silence the output. */
    constexpr Parameter automated[] = {
        { 0, "Echo A Time" }, { 1, "Echo A Feedback", maxFeedback }, { 5, "Echo B Time" }, { 6, "Echo B Feedback", maxFeedback },
        { 12, "HighPass" }, { 13, "Drive" }, { 16, "Echo A Modulation Amount" }, { 17, "Echo A Modulation Speed" },
    };

    constexpr Parameter modelParameter { 10, "Model" };
    constexpr Parameter mixParameter { 30, "Mix" };
    constexpr int numModelChoices = 10;

    /** The models the applied states switch to, in turn, from the first one. */
    constexpr int switchedModels[] = { 1, 2, 0 };

    /** The zeros in a row that show a switch: its clearing block alone has as many, or,
        in blocks shorter than that, the blocks its load takes. */
    constexpr int silenceOfASwitch = 32;

    /** The blocks that run before the first state comes, every automated value moving in
        each: where JUCE's once-per-thread set-up happens (see the end of the test). */
    constexpr int firstBlocks = 4;

    float automatedValue (const Parameter& p, int block)
    {
        return p.top * (0.5f + 0.5f * std::sin (0.37f * (float) block + (float) p.index));
    }

    struct Case
    {
        const char* format;
        double rate;
        int block;

        friend void PrintTo (const Case& c, std::ostream* os)  { *os << c.format << " " << c.rate << " Hz, " << c.block << " samples"; }
    };

    //==============================================================================
    /** One built plug-in as the test drives it. */
    class Runner
    {
    public:
        virtual ~Runner() = default;

        /** Loads and prepares the plug-in and keeps one state per switched model. */
        virtual bool prepare (double rate, int block) = 0;

        /** On the message thread, the audio stopped: releases and prepares again, as a host does. */
        virtual void prepareAgain() = 0;

        /** On the audio thread: the block's automation, then the block in place; the allocations counted. */
        virtual long process (juce::AudioBuffer<float>& buffer, int blockNumber) = 0;

        /** On the message thread. */
        virtual void applyState (int switchNumber) = 0;

        /** Lets the message thread's work run for a moment. */
        virtual void serviceMessageThread() = 0;
    };

    /** VST3 and VST2, through JUCE's hosting. */
    class JuceHostedRunner : public Runner
    {
    public:
        explicit JuceHostedRunner (const char* formatName) : format (formatName) {}

        bool prepare (double sampleRate, int blockSize) override
        {
            plugin = built_plugins::load (format, sampleRate, blockSize);

            if (plugin == nullptr)
                return false;

            auto& params = plugin->getParameters();
            params[mixParameter.index]->setValueNotifyingHost (1.0f);

            for (const int m : switchedModels)
            {
                params[modelParameter.index]->setValueNotifyingHost ((float) m / (float) (numModelChoices - 1));
                plugin->getStateInformation (states.emplace_back());
            }

            rate = sampleRate;
            block = blockSize;
            plugin->prepareToPlay (rate, block);
            return true;
        }

        void prepareAgain() override
        {
            plugin->releaseResources();
            plugin->prepareToPlay (rate, block);
        }

        long process (juce::AudioBuffer<float>& buffer, int blockNumber) override
        {
            auto& params = plugin->getParameters();
            const testsupport::ScopedAllocationCounter counter;

            // A VST2 host hands automation to the plug-in right before the block; JUCE's
            // VST3 host queues it for the block's parameter changes.
            for (const auto& p : automated)
                params[p.index]->setValue (automatedValue (p, blockNumber));

            plugin->processBlock (buffer, midi);
            return counter.count();
        }

        void applyState (int switchNumber) override
        {
            const auto& state = states[(size_t) switchNumber];
            plugin->setStateInformation (state.getData(), (int) state.getSize());
        }

        void serviceMessageThread() override
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

    private:
        juce::String format;
        double rate = 0.0;
        int block = 0;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::vector<juce::MemoryBlock> states;
        juce::MidiBuffer midi;
    };

    /** CLAP, through the tests' CLAP host: automation as events, audio on the host's audio thread. */
    class ClapRunner : public Runner
    {
    public:
        ~ClapRunner() override  { host.destroy(); }

        bool prepare (double sampleRate, int blockSize) override
        {
            static clap_test::Module module (QUENDAL_CLAP_MODULE);

            if (! module.isLoaded() || ! host.create (*module.getFactory(), "com.Kelvaro.Quendal"))
                return false;

            params = host.extension<clap::PluginParams> (clap::extension::params);

            if (params == nullptr || ! findIds())
                return false;

            setWhileInactive (ids.at (mixParameter.name), 1.0);

            for (const int m : switchedModels)
            {
                setWhileInactive (ids.at (modelParameter.name), m);
                states.push_back (host.saveState());
            }

            for (auto& channels : { &inputs, &outputs })
                channels->assign (2, std::vector<float> ((size_t) blockSize));

            inPointers = { inputs[0].data(), inputs[1].data() };
            outPointers = { outputs[0].data(), outputs[1].data() };
            rate = sampleRate;
            block = (uint32_t) blockSize;
            return host.activate (rate, block);
        }

        void prepareAgain() override
        {
            host.deactivate();
            EXPECT_TRUE (host.activate (rate, block));
        }

        long process (juce::AudioBuffer<float>& buffer, int blockNumber) override
        {
            const int n = buffer.getNumSamples();
            events.clear();

            for (const auto& p : automated)
                events.addParamValue (0, ids.at (p.name), automatedValue (p, blockNumber));

            for (int ch = 0; ch < 2; ++ch)
                std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n, inputs[(size_t) ch].begin());

            clap::AudioBuffer in { inPointers.data(), nullptr, 2, 0, 0 };
            clap::AudioBuffer out { outPointers.data(), nullptr, 2, 0, 0 };
            clap::Process call {};
            call.steadyTime = -1;
            call.framesCount = (uint32_t) n;
            call.audioInputs = &in;
            call.audioOutputs = &out;
            call.audioInputsCount = 1;
            call.audioOutputsCount = 1;
            call.inEvents = events.get();
            call.outEvents = sink.get();

            long allocations = 0;
            host.onAudioThread ([&]
            {
                const testsupport::ScopedAllocationCounter counter;
                host.getPlugin()->process (host.getPlugin(), &call);
                allocations = counter.count();
            });

            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, outputs[(size_t) ch].data(), n);

            sink.records.clear();
            return allocations;
        }

        void applyState (int switchNumber) override
        {
            EXPECT_TRUE (host.loadState (states[(size_t) switchNumber]));
        }

        void serviceMessageThread() override
        {
            host.pumpMainThread();
            std::this_thread::yield();
        }

    private:
        bool findIds()
        {
            for (uint32_t i = 0; i < params->count (host.getPlugin()); ++i)
            {
                clap::ParamInfo info {};

                if (! params->getInfo (host.getPlugin(), i, &info))
                    return false;

                ids[info.name] = info.id;
            }

            for (const auto& p : automated)
                if (ids.count (p.name) == 0)
                    return false;

            return ids.count (mixParameter.name) > 0 && ids.count (modelParameter.name) > 0;
        }

        void setWhileInactive (clap::Id id, double value)
        {
            clap_test::EventList list;
            list.addParamValue (0, id, value);
            clap_test::EventSink discard;
            params->flush (host.getPlugin(), list.get(), discard.get());
        }

        clap_test::Host host;
        double rate = 0.0;
        uint32_t block = 0;
        const clap::PluginParams* params = nullptr;
        std::map<std::string, clap::Id> ids;
        std::vector<std::vector<uint8_t>> states;
        std::vector<std::vector<float>> inputs, outputs;
        std::vector<float*> inPointers, outPointers;
        clap_test::EventList events;
        clap_test::EventSink sink;
    };

    std::unique_ptr<Runner> makeRunner (const juce::String& format)
    {
        if (format == "CLAP")
            return std::make_unique<ClapRunner>();

        return std::make_unique<JuceHostedRunner> (format.toRawUTF8());
    }

    //==============================================================================
    /** Follows the output for the switches: zeros, then sound again. */
    class SwitchWatcher
    {
    public:

        void expectSwitch() noexcept  { ++asked; }
        int switchesSeen() const noexcept  { return seen.load(); }

        /** On the audio thread, after each block. */
        void follow (const juce::AudioBuffer<float>& buffer) noexcept
        {
            if (seen.load() >= asked.load())
                return;

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const bool silent = buffer.getSample (0, i) == 0.0f && buffer.getSample (1, i) == 0.0f;
                zeros = silent ? zeros + 1 : 0;

                if (zeros >= silenceOfASwitch)
                    faded = true;
                else if (faded && ! silent)
                {
                    faded = false;
                    ++seen;
                    return;
                }
            }
        }

    private:
        std::atomic<int> asked { 0 }, seen { 0 };
        int zeros = 0;
        bool faded = false;
    };

    class AudioThreadAllocations : public ::testing::TestWithParam<Case> {};
}

TEST_P (AudioThreadAllocations, NoBlockAllocatesWhileParametersMoveAndStatesSwitchTheModel)
{
    if (! testsupport::ScopedAllocationCounter::isCounting())
        GTEST_SKIP() << "allocations can't be counted in this build";

    const auto& c = GetParam();
    auto runner = makeRunner (c.format);
    ASSERT_TRUE (runner->prepare (c.rate, c.block)) << c.format;

    SwitchWatcher watcher;
    std::atomic<bool> stop { false }, paused { false }, preparedAgain { false }, firstBlocksDone { false };
    long firstBlockAllocations = -1, firstBlockAfterPreparingAgain = -1;
    int blocksRun = 0;
    std::string problem;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, c.block);
        juce::Random noise (11);
        int blockNumber = 0;

        const auto processBlock = [&]
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.block; ++i)
                    buffer.setSample (ch, i, 0.5f * (2.0f * noise.nextFloat() - 1.0f));

            const long allocations = runner->process (buffer, blockNumber++);
            watcher.follow (buffer);
            return allocations;
        };

        firstBlockAllocations = 0;

        for (int i = 0; i < firstBlocks; ++i)
            firstBlockAllocations += processBlock();

        firstBlocksDone = true;

        while (! stop)
        {
            const long allocations = processBlock();

            if (allocations != 0 && problem.empty())
                problem = std::to_string (allocations) + " allocations in block " + std::to_string (blockNumber - 1)
                        + " during switch " + std::to_string (watcher.switchesSeen() + 1);
        }

        blocksRun = blockNumber;
        paused = true;

        while (! preparedAgain)
            std::this_thread::yield();

        firstBlockAfterPreparingAgain = processBlock();
    });

    while (! firstBlocksDone)
        std::this_thread::yield();

    // Each state switches the model; the next waits until the switch has loaded and faded in.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    int switches = 0;

    for (; switches < (int) std::size (switchedModels); ++switches)
    {
        watcher.expectSwitch();
        runner->applyState (switches);

        while (watcher.switchesSeen() <= switches && juce::Time::getMillisecondCounter() < deadline)
            runner->serviceMessageThread();

        if (watcher.switchesSeen() <= switches)
            break;
    }

    stop = true;

    while (! paused)
        std::this_thread::yield();

    runner->prepareAgain();
    preparedAgain = true;
    audio.join();

    EXPECT_EQ (switches, (int) std::size (switchedModels)) << "switch " << switches + 1 << " did not finish within 60 s";
    EXPECT_TRUE (problem.empty()) << problem << " (" << blocksRun << " blocks run)";
    EXPECT_EQ (firstBlockAfterPreparingAgain, 0) << "the first block after preparing again";

    // The first blocks on a new audio thread: JUCE's wrappers set up their storage for
    // that thread (a thread_local of the VST3 wrapper, which the C library allocates at
    // its first use, with the first parameter value that changes in a block; a
    // ThreadLocalValue in the VST2 one), and JUCE's host sizes its channel lists. The
    // CLAP build, our own layer around the same processor, shows that the processor
    // makes none.
    if (juce::String (c.format) == "CLAP")
    {
        EXPECT_EQ (firstBlockAllocations, 0) << "the first blocks after preparation";
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, AudioThreadAllocations,
                          ::testing::ValuesIn ([]
                          {
                              std::vector<Case> cases;

                              for (const char* format : { "VST3", "VST", "CLAP" })
                                  for (const auto& [rate, block] : { std::pair { 44100.0, 1 }, { 48000.0, 8192 },
                                                                     { 96000.0, 64 }, { 192000.0, 333 } })
                                      cases.push_back ({ format, rate, block });

                              return cases;
                          }()),
                          [] (const auto& naming)
                          {
                              return std::string (naming.param.format) + "At" + std::to_string ((int) naming.param.rate)
                                   + "HzIn" + std::to_string (naming.param.block) + "SampleBlocks";
                          });
