#include <gtest/gtest.h>
#include "engine/EchoLine.h"
#include "engine/EchoTime.h"
#include "support/reference/ReferenceEchoLine.h"

namespace
{
    struct Line
    {
        explicit Line (double rate, int block = 256, float normalisedTime = 0.5f, bool synced = false, int division = 0)
        {
            line.setRandomSeed (42);
            line.setSync (synced);
            line.setDivisionIndex (division);
            line.setTime (normalisedTime);
            line.prepare (rate, block);
            line.setEnableTarget (1.0f);
            line.setVolumeTarget (1.0f);
            line.setTempo (120.0);
            // Let the gates and filters settle on silence before anything is measured.
            std::vector<float> silence (2048, 0.0f);
            // 2048 samples outlast the 10 ms gate ramp at each rate used here; even at 96 kHz that
            // is only 960.
            run (silence);
            line.restart();
        }

        std::vector<float> impulse (int length, float amplitude = 0.5f)
        {
            std::vector<float> x ((size_t) length, 0.0f);
            x[0] = amplitude;
            run (x);
            return x;
        }

        void run (std::vector<float>& left)
        {
            // The right channel is a copy of the left, and both must stay identical through the
            // line.
            std::vector<float> right (left);
            line.process (left.data(), right.data(), (int) left.size());
            EXPECT_EQ (left, right);
        }

        EchoLine line;
    };

    // Index of the first sample above a twentieth of the peak, so the answer does not depend on
    // level. Pure silence gives -1: the peak is 0 and no sample is greater than 0.
    int arrival (const std::vector<float>& y)
    {
        float peak = 0.0f;
        for (float v : y)
            peak = juce::jmax (peak, std::abs (v));

        for (size_t i = 0; i < y.size(); ++i)
            if (std::abs (y[i]) > 0.05f * peak)
                return (int) i;

        return -1;
    }

    /** Two lines fed the same blocks, one that may skip its work and one that always runs:
        how far apart their outputs came, against the loudest sample of the one that ran. */
    struct TwinLines
    {
        EchoLine& skipping;
        EchoLine& running;
        juce::Random random;
        double largestDifference = 0.0, loudest = 0.0;

        /** seconds of noise (sound) or silence, in blocks of the lengths nextLength gives. */
        template <typename NextLength>
        void run (double rate, double seconds, bool sound, NextLength nextLength)
        {
            for (int done = 0, n = nextLength (0); done < (int) (seconds * rate); done += n, n = nextLength (n))
            {
                std::vector<float> l ((size_t) n, 0.0f), r ((size_t) n, 0.0f);

                if (sound)
                    for (int i = 0; i < n; ++i)
                    {
                        l[(size_t) i] = 0.5f * (random.nextFloat() - 0.5f);
                        r[(size_t) i] = 0.5f * (random.nextFloat() - 0.5f);
                    }

                auto l2 = l, r2 = r;
                skipping.process (l.data(), r.data(), n);
                running.process (l2.data(), r2.data(), n);

                for (int i = 0; i < n; ++i)
                {
                    largestDifference = juce::jmax (largestDifference, (double) std::abs (l[(size_t) i] - l2[(size_t) i]),
                                                    (double) std::abs (r[(size_t) i] - r2[(size_t) i]));
                    loudest = juce::jmax (loudest, (double) std::abs (l2[(size_t) i]), (double) std::abs (r2[(size_t) i]));
                }
            }
        }
    };
}

TEST (EchoLine, TimeAndLoopLowPassFollowTheEchoTime)
{
    // Free times follow 0.001 * 1000^x seconds, so 0.5 gives 0.0316 s. Synced times ignore x:
    // division 7 is one beat, 0.5 s at 120 BPM. From 0.0208 s up the cutoffs fit 10500 - 7000 *
    // seconds with a floor of 3500, so 0.5 s gives 7000 and 4 s gives 3500.
    const struct { float x; bool synced; double bpm; int division; float seconds, cutoff; } cases[] = {
        { 0.40125f,   false, 120.0, 0,  0.0160f,     10500.0f },
        { 0.3820781f, false, 120.0, 0,  0.0140f,     10500.0f },
        { 0.0f,       false, 120.0, 0,  0.001f,      10514.4f },
        { 0.5f,       false, 120.0, 0,  0.031623f,   10278.6f },
        { 1.0f,       false, 120.0, 0,  1.0f,        3500.0f },
        { 0.5f,       true,  120.0, 7,  0.5f,        7000.0f },
        { 0.5f,       true,  120.0, 0,  4.0f,        3500.0f },
        { 0.5f,       true,  120.0, 20, 0.0208333f,  10354.2f },
        { 0.5f,       true,  90.0,  7,  0.6666667f,  5833.3f },
    };

    for (const auto& c : cases)
    {
        // The line is not prepared here; time and cutoff target can be read without a sample rate.
        EchoLine line;
        line.setSync (c.synced);
        line.setDivisionIndex (c.division);
        line.setTempo (c.bpm);
        line.setTime (c.x);

        EXPECT_NEAR (line.getTimeSeconds(), c.seconds, 1.0e-4f) << c.x << (c.synced ? " synced" : " free");
        EXPECT_NEAR (line.getToneCutoffTarget(), c.cutoff, 0.1f) << c.x << (c.synced ? " synced" : " free");
    }
}

TEST (EchoLine, AnImpulseComesBackAfterTheDelayTimeAlone)
{
    // The output carries only the echo: silence until the delay, nothing of the input.
    const struct { double rate; float x; int expected; } cases[] = {
        { 48000.0, 0.0f,         48 },
        { 48000.0, 1.0f / 3.0f,  480 },
        { 48000.0, 2.0f / 3.0f,  4800 },
        { 44100.0, 1.0f,         44100 },
        { 96000.0, 1.0f / 3.0f,  960 },
    };

    for (const auto& c : cases)
    {
        Line l (c.rate, 256, c.x);
        const auto y = l.impulse (c.expected + 400);

        EXPECT_EQ (arrival (y), c.expected) << c.x << " at " << c.rate;
        // The echo also keeps the sign of the impulse.
        EXPECT_GT (y[(size_t) c.expected], 0.0f);
    }
}

TEST (EchoLine, ASyncedTimeLongerThanItsMemoryIsReadAtTheLongestDelay)
{
    // 2 bars at 30 BPM ask for 16 s; the memory holds 8 s and one block.
    Line l (8000.0, 64, 1.0f, true, 0);
    // At the constructor's 120 BPM this division lasts 4 s. At 30 BPM a beat takes 2 s, so the
    // eight beats of two bars need 16 s, or 128000 samples at 8 kHz.
    l.line.setTempo (30.0);
    l.line.restart();
    EXPECT_FLOAT_EQ (l.line.getTimeSeconds(), 16.0f);
    // 8 s * 8000 = 64000 samples, plus the block of 64.
    ASSERT_EQ (l.line.getMaxDelay(), 64.0 + 64000.0);

    EXPECT_EQ (arrival (l.impulse (64064 + 200)), 64064);
}

TEST (EchoLine, VolumeActsOnTheOutputWhileTheFeedbackKeepsCirculating)
{
    Line l (48000.0, 256, 1.0f / 3.0f);  // 480 samples
    l.line.setFeedbackTarget (1.0f);
    l.line.setVolumeTarget (0.0f);

    // 5000 samples let the impulse go round the 480-sample loop about ten times with the output
    // muted.
    auto muted = l.impulse (5000);
    float loudest = 0.0f;
    for (size_t i = 480; i < muted.size(); ++i)
        loudest = juce::jmax (loudest, std::abs (muted[i]));

    EXPECT_EQ (loudest, 0.0f);

    l.line.setVolumeTarget (1.0f);
    // The new input is silent, so whatever is heard can only come from the loop.
    std::vector<float> later (2000, 0.0f);
    l.run (later);

    loudest = 0.0f;
    // Starting at 500 skips more than one full round of 480 samples.
    for (size_t i = 500; i < later.size(); ++i)
        loudest = juce::jmax (loudest, std::abs (later[i]));

    EXPECT_GT (loudest, 0.01f) << "the repeats went on circulating while muted";
}

TEST (EchoLine, AClosedGateSilencesTheOutputButTheMemoryStillListens)
{
    Line l (48000.0, 256, 2.0f / 3.0f);  // 4800 samples
    l.line.setEnableTarget (0.0f);

    std::vector<float> closing (480, 0.0f);  // the 10 ms gate ramp
    l.run (closing);

    // The impulse enters at sample 480, so its echo is due at 480 + 4800 = 5280. This run ends at
    // 4480, before that, and the echo then falls 5280 - 4480 = 800 samples into the next one. The
    // gate needs only 480 of those to open.
    auto whileClosed = l.impulse (4000);
    EXPECT_EQ (arrival (whileClosed), -1);

    l.line.setEnableTarget (1.0f);
    std::vector<float> reopened (1200, 0.0f);
    l.run (reopened);

    // 480 + 4800 samples after the gate began to close, the impulse written meanwhile returns.
    EXPECT_EQ (arrival (reopened), 800);
}

TEST (EchoLine, PreparingAgainAtALowerRateKeepsItsWritesInsideTheShorterMemory)
{
    // At 48 kHz the write index runs beyond the length of the 44.1 kHz memory;
    // after the second preparation it must wrap instead of walking on past the
    // end of the (reused, larger) allocation.
    Line l (48000.0, 512, 1.0f / 3.0f);
    // With 8 s and one block of memory the line holds 384512 samples at 48 kHz but 353312 at 44.1
    // kHz. 380000 samples take the write index past the shorter length without wrapping in the
    // longer one.
    std::vector<float> silence (380000, 0.0f);
    l.run (silence);

    l.line.prepare (44100.0, 512);
    l.line.setTempo (120.0);
    std::vector<float> more (40000, 0.0f);
    l.run (more);

    // The time of 0.01 s is now 441 samples, so the echo is found where the new rate puts it.
    EXPECT_EQ (arrival (l.impulse (441 + 200)), 441);
}

TEST (EchoLine, ARestartSoundsAsIfItsMemoryHadBeenCleared)
{
    // The line restarts without touching its memory; the reference line clears it.
    // Both are filled with loud noise through a 0.9 feedback, restarted between two
    // uneven calls and then fed a quiet signal and silence: whatever of the noise
    // came back would stand far above the two lines' rounding differences.
    const struct { const char* name; double rate; float x; bool synced; int division; double bpm; float depth; } cases[] = {
        { "24 samples, one at a time", 24000.0, 0.0f,          false, 0, 120.0, 0.0f },
        { "100 ms",                    48000.0, 2.0f / 3.0f,  false, 0, 120.0, 0.0f },
        { "2 s, swinging",             48000.0, 0.0f,         true,  1, 120.0, 0.2f },
        { "the whole memory",          8000.0,  1.0f,         true,  0, 30.0,  0.0f },
    };

    for (const auto& c : cases)
    {
        EchoLine line;
        ReferenceEchoLine reference;
        const int block = 64;

        auto setUp = [&] (auto& l)
        {
            l.setRandomSeed (42);
            l.setSync (c.synced);
            l.setDivisionIndex (c.division);
            l.setTime (c.x);
            l.prepare (c.rate, block);
            l.setTempo (c.bpm);
            l.setEnableTarget (1.0f);
            l.setVolumeTarget (1.0f);
            l.setFeedbackTarget (0.9f);
            l.setModulationDepthTarget (c.depth);
        };

        setUp (line);
        setUp (reference);

        const int memory = (int) line.getMaxDelay();
        juce::Random random (5);
        std::vector<float> ours, theirs;

        auto run = [&] (int length, float amplitude, bool keep)
        {
            for (int done = 0; done < length;)
            {
                const int n = juce::jmin (block - 7 + done % 13, length - done);
                std::vector<float> l ((size_t) n), r ((size_t) n);

                for (int i = 0; i < n; ++i)
                {
                    l[(size_t) i] = amplitude * (random.nextFloat() - 0.5f);
                    r[(size_t) i] = amplitude * std::sin (0.01f * (float) (done + i));
                }

                auto l2 = l, r2 = r;
                line.process (l.data(), r.data(), n);
                reference.process (l2.data(), r2.data(), n);

                if (keep)
                {
                    ours.insert (ours.end(), l.begin(), l.end());
                    ours.insert (ours.end(), r.begin(), r.end());
                    theirs.insert (theirs.end(), l2.begin(), l2.end());
                    theirs.insert (theirs.end(), r2.begin(), r2.end());
                }

                done += n;
            }
        };

        run (memory + 3000, 1.6f, false);
        line.restart();
        reference.restart();
        run (memory / 3, 0.02f, true);
        run (memory + 2000, 0.0f, true);

        double error = 0.0, energy = 0.0;

        for (size_t i = 0; i < ours.size(); ++i)
        {
            error += ((double) ours[i] - (double) theirs[i]) * ((double) ours[i] - (double) theirs[i]);
            energy += (double) theirs[i] * (double) theirs[i];
        }

        ASSERT_GT (energy, 0.0) << c.name;
        EXPECT_LT (std::sqrt (error / energy), 1.0e-4) << c.name;
    }
}

TEST (EchoLine, AQuietLineThatSkipsItsWorkEchoesTheNextSoundAsALineThatRan)
{
    // A burst of noise, silence until both lines are quiet, and noise again: the
    // modulators, the drift and the delay's glide go on while the one line skips, so
    // the echoes of the second burst match within -120 dB of its level.
    const struct { const char* name; float x; float depth; float feedback; } cases[] = {
        { "short time, swinging",   0.2f, 0.05f, 0.7f },
        { "long time, still",       0.8f, 0.0f,  0.5f },
    };

    for (const auto& c : cases)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 256;
        EchoLine skipping, running;
        running.setSkipsWhenQuiet (false);

        for (auto* l : { &skipping, &running })
        {
            l->setRandomSeed (42);
            l->setTime (c.x);
            l->prepare (rate, block);
            l->setEnableTarget (1.0f);
            l->setVolumeTarget (1.0f);
            l->setFeedbackTarget (c.feedback);
            l->setModulationDepthTarget (c.depth);
            l->setModulationRate (1.5f);
        }

        TwinLines twins { skipping, running, juce::Random (9) };
        const auto run = [&] (double seconds, bool sound) { twins.run (rate, seconds, sound, [] (int) { return block; }); };

        run (0.5, true);
        EXPECT_FALSE (skipping.isQuiet()) << c.name;
        run (14.0, false);
        EXPECT_TRUE (skipping.isQuiet()) << c.name;
        run (1.5, true);

        EXPECT_GT (twins.loudest, 0.05) << c.name;
        EXPECT_LT (twins.largestDifference, 1.0e-6 * twins.loudest) << c.name;
    }
}

TEST (EchoLine, ALineThatPassedItsSilenceKeepsTheTimingOfALineThatRan)
{
    // Both lines start from a clear memory, so that the only thing the passing one can
    // get wrong is where its modulators, drift, delay glide, ramps and write position
    // stand. Each case changes something halfway through 20 s of silence (several random
    // levels of the drift, and glides that end inside the silence or run on past it); the
    // echoes of the sound that follows must then agree far below anything the memory's
    // quiet level could hide.
    const struct { const char* name; float depth; std::function<void (EchoLine&)> change; } cases[] = {
        { "a swing that runs on",        0.05f, [] (EchoLine&) {} },
        { "a line that stands still",    0.0f,  [] (EchoLine&) {} },
        { "a new swing rate",            0.05f, [] (EchoLine& l) { l.setModulationRate (4.3f); } },
        { "a swing that starts",         0.0f,  [] (EchoLine& l) { l.setModulationDepthTarget (0.02f); } },
        { "a swing that stops",          0.05f, [] (EchoLine& l) { l.setModulationDepthTarget (0.0f); } },
        { "a new time gliding on",       0.0f,  [] (EchoLine& l) { l.setTime (0.7f); } },
        { "new feedback, volume, gate",  0.0f,  [] (EchoLine& l) { l.setFeedbackTarget (0.3f); l.setVolumeTarget (0.5f); l.setEnableTarget (0.8f); } },
    };

    for (const auto& c : cases)
    {
        constexpr double rate = 48000.0;
        EchoLine passing, running;
        running.setSkipsWhenQuiet (false);

        for (auto* l : { &passing, &running })
        {
            l->setRandomSeed (7);
            l->setTime (0.35f);
            l->prepare (rate, 512);
            l->setEnableTarget (1.0f);
            l->setVolumeTarget (1.0f);
            l->setFeedbackTarget (0.6f);
            l->setModulationDepthTarget (c.depth);
            l->setModulationRate (1.3f);
            l->clear();
        }

        // Blocks of varying length, as a host may send them.
        TwinLines twins { passing, running, juce::Random (4) };
        const auto run = [&] (double seconds, bool sound)
        {
            twins.run (rate, seconds, sound, [] (int n) { return n == 0 ? 61 : n % 509 + 67; });
        };

        run (10.0, false);
        c.change (passing);
        c.change (running);
        run (10.0, false);
        ASSERT_TRUE (passing.isQuiet()) << c.name;
        run (1.0, true);

        EXPECT_GT (twins.loudest, 0.05) << c.name;
        EXPECT_LT (twins.largestDifference, 1.0e-7 * twins.loudest) << c.name;
    }
}
