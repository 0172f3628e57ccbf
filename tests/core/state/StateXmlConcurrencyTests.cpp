// A state applied while audio runs. Every value it sets is announced to the host
// (gesture begin, value, gesture end), and a host may take its time over each
// announcement; the audio thread takes the callback lock for every block, as the
// wrappers do, and must not wait for the host while the state comes in.

#include "StateTestSupport.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace state_tests;

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr auto announcementTime = std::chrono::milliseconds (1);
    constexpr int announcementsPerParameter = 3;   // gesture begin, value, gesture end

    // The audio thread may meet the lock while the state takes it for a moment; it
    // must never meet it for the length of the host's announcements.
    constexpr int allowedShareOfTheAnnouncements = 10;

    /** A host that takes a while over every announcement. */
    struct SlowHost : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override  { dwell(); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override  { dwell(); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override  { dwell(); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void dwell()
        {
            std::this_thread::sleep_for (announcementTime);
            announcements.fetch_add (1);
        }

        std::atomic<int> announcements { 0 };
    };

    /** The host's audio thread: 64-sample blocks, each under the callback lock,
        timing how long it waits for the lock. */
    class TimedAudioThread
    {
    public:
        explicit TimedAudioThread (QuendalProcessor& p) : processor (p)
        {
            thread = std::thread ([this] { run(); });
        }

        ~TimedAudioThread()
        {
            stop.store (true);
            thread.join();
        }

        /** Waits until the thread has processed a block, with a generous limit. */
        bool waitUntilRunning() const
        {
            const auto limit = Clock::now() + std::chrono::seconds (30);

            while (blocks.load() == 0 && Clock::now() < limit)
                std::this_thread::yield();

            return blocks.load() > 0;
        }

        Clock::duration longestWait() const  { return Clock::duration (longest.load()); }
        int blocksDone() const               { return blocks.load(); }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;

            while (! stop.load())
            {
                buffer.clear();
                const auto asked = Clock::now();

                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    const auto waited = (Clock::now() - asked).count();

                    if (waited > longest.load())
                        longest.store (waited);

                    processor.processBlock (buffer, midi);
                }

                blocks.fetch_add (1);
                std::this_thread::yield();
            }
        }

        QuendalProcessor& processor;
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };
        std::atomic<Clock::duration::rep> longest { 0 };
        std::thread thread;
    };

    class StateXmlConcurrency : public StateTest {};
}

TEST_F (StateXmlConcurrency, TheAudioThreadNeverWaitsForTheHostWhileAStateIsApplied)
{
    processor.prepareToPlay (48000.0, 64);
    setNormalised (processor, Index::drive, 0.7f);

    juce::MemoryBlock hostState;
    processor.getStateInformation (hostState);

    const auto preset = presetsFolder().getChildFile ("Slow.kvp");
    ASSERT_EQ (processor.savePresetFile (preset), "");

    ostrel::MemoryClipboard clipboard;
    processor.copyStateToClipboard (clipboard);

    struct Case { const char* way; std::function<void()> apply; };
    const Case cases[] = {
        { "host state",  [&] { processor.setStateInformation (hostState.getData(), (int) hostState.getSize()); } },
        { "preset file", [&] { processor.loadPresetFile (preset.getFullPathName()); } },
        { "paste",       [&] { processor.pasteStateFromClipboard (clipboard); } },
    };

    SlowHost host;
    processor.addListener (&host);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.way);
        host.announcements.store (0);

        TimedAudioThread audio (processor);
        ASSERT_TRUE (audio.waitUntilRunning());

        const int blocksBefore = audio.blocksDone();
        const auto started = Clock::now();
        c.apply();
        const auto applying = Clock::now() - started;

        EXPECT_EQ (host.announcements.load(), announcementsPerParameter * QuendalParameters::numParameters);
        EXPECT_GT (audio.blocksDone() - blocksBefore, 1) << "no audio ran while the state came in";
        const auto ms = [] (Clock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); };
        EXPECT_LT (ms (audio.longestWait()), ms (applying) / allowedShareOfTheAnnouncements)
            << "the state took " << ms (applying) << " ms";
    }

    processor.removeListener (&host);
}
