#include "EchoLine.h"
#include "EchoTime.h"
#include "dsp/FastMath.h"

#include <algorithm>

namespace
{
    constexpr double memorySeconds = 8.0;

    double onePolePole (double normalisedFrequency)
    {
        return std::exp (-juce::MathConstants<double>::twoPi * normalisedFrequency);
    }

    /** The largest magnitude among count samples; a NaN is passed over. */
    forcedinline float loudestOf (const float* x, int count) noexcept
    {
        // Lanes of their own, which the compiler keeps in one register, and without
        // branches: one running maximum would be a chain of dependent steps, and the
        // signal's signs and sizes are anything but predictable.
        constexpr int lanes = 8;
        float lane[lanes] {};
        int n = 0;

        for (; n + lanes <= count; n += lanes)
            for (int k = 0; k < lanes; ++k)
                lane[k] = std::max (lane[k], std::abs (x[n + k]));

        float loudest = 0.0f;

        for (; n < count; ++n)
            loudest = std::max (loudest, std::abs (x[n]));

        for (float l : lane)
            loudest = std::max (loudest, l);

        return loudest;
    }
}

EchoLine::EchoLine()
    : delaySmoothGain (1.0 - onePolePole (0.45)),
      delaySmoothPole (onePolePole (0.45)),
      driftSmoothGain (1.0 - onePolePole (0.45)),
      driftSmoothPole (onePolePole (0.45))
{
    toneFilter.setType (ostrel::StateVariableFilter::lowPass);
    toneFilter.setCutoffTarget (10500.0f);
    dcFilter.setType (ostrel::StateVariableFilter::highPass);
    dcFilter.setCutoffTarget (22.0f);
    feedbackFilter.setType (ostrel::StateVariableFilter::lowPass);
    feedbackFilter.setCutoffTarget (3200.0f);

    feedbackRamp.setCurrentAndTargetValue (0.0f);
    timeModulator.setDepthNow (0.0f);
}

void EchoLine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    const int extra = (int) std::ceil (newSampleRate * memorySeconds);
    buffer.setSize (2, maximumBlockSize + extra + 2, false, true, true);
    buffer.clear();
    maxDelay = (double) (maximumBlockSize + extra);

    delaySmoothFrequency = 0.16 / newSampleRate;
    delaySmoothPole = onePolePole (delaySmoothFrequency);
    delaySmoothGain = 1.0 - delaySmoothPole;

    for (auto* filter : { &toneFilter, &dcFilter, &feedbackFilter })
        filter->setSampleRate (newSampleRate);

    feedbackRamp.reset (newSampleRate, 0.01);
    feedbackLeft = feedbackRight = 0.0f;

    driftModulator.setSampleRate (newSampleRate);
    driftModulator.setRate (3.0f);
    driftModulator.setDepthTarget (0.1f);

    timeModulator.setSampleRate (newSampleRate);
    timeModulator.setRate (1.0f);

    driftSmoothFrequency = 0.58 / newSampleRate;
    driftSmoothPole = onePolePole (driftSmoothFrequency);
    driftSmoothGain = 1.0 - driftSmoothPole;
    decayCache = {};

    enableRamp.reset (newSampleRate, 0.01);
    volumeRamp.reset (newSampleRate, 0.01);

    setTime (timeValue);
    restart();

    // writeIndex is kept: the first sample wraps it when the memory became shorter.
}

void EchoLine::setDivisionIndex (int index) noexcept
{
    divisionIndex = juce::jlimit (0, EchoTime::numDivisions - 1, index);
}

float EchoLine::toneCutoffFor (float seconds) noexcept
{
    const float c = juce::jlimit (0.001f, 1.0f, seconds);
    const double cd = (double) c;

    if (cd >= 0.014 && cd <= 0.016)
        return 10500.0f;

    if (cd < 0.014)
        return 10500.0f + 14400.0f * c;

    return 10500.0f - 7000.0f * c;
}

void EchoLine::setTime (float normalised) noexcept
{
    timeValue = normalised <= 0.0f ? 0.001f : normalised;

    // A synced time has no limit of its own; the read is limited to the memory.
    const float t = sync ? (float) (60.0 / tempo * EchoTime::divisions[(size_t) divisionIndex].beats)
                         : EchoTime::freeSecondsFor (normalised);

    timeSeconds = t;
    toneFilter.setCutoffTarget (toneCutoffFor (t));
}

void EchoLine::setTempo (double bpm) noexcept
{
    tempo = bpm;
    setTime (timeValue);
}

void EchoLine::restart() noexcept
{
    // Clearing 8 s of memory here would cost more than a small block's whole budget.
    samplesWritten = 0;
    feedbackLeft = feedbackRight = 0.0f;
    restartSmoothing = true;
}

void EchoLine::clear() noexcept
{
    restart();

    for (auto* filter : { &toneFilter, &dcFilter, &feedbackFilter })
        filter->clearHistory();

    quietSamples = buffer.getNumSamples();
}

void EchoLine::setRandomSeed (juce::int64 seed) noexcept
{
    driftModulator.setRandomSeed (seed);
    timeModulator.setRandomSeed (seed + 1);
}

void EchoLine::process (float* left, float* right, int numSamples) noexcept
{
    if (canPassSilenceQuietly() && ostrel::isSilent (left, right, numSamples))
        return passSilence (numSamples);

    for (int done = 0; done < numSamples; done += chunkLength)
        processChunk (left + done, right + done, juce::jmin (chunkLength, numSamples - done));
}

void EchoLine::processSample (float& left, float& right) noexcept
{
    processChunk (&left, &right, 1);
}

forcedinline void EchoLine::timeChunk (Timing& timing, int count) noexcept
{
    jassert (count <= chunkLength);

    const int length = buffer.getNumSamples();
    auto& writeAt = timing.writeAt;
    auto& feedbackGain = timing.feedbackGain;
    auto& drift = timing.drift;
    auto& delay = timing.delay;

    // A ramp that stands gives its target for the whole chunk (no other thread posts
    // to these three, so a target taken now is the one every sample would take).
    fillFromRamp (feedbackRamp, feedbackGain, count);
    fillFromRamp (enableRamp, timing.enable, count);
    fillFromRamp (volumeRamp, timing.volume, count);

    // The modulators first; then the recursions on local copies, which the compiler
    // cannot keep in registers while they are members and the loop stores through
    // float pointers.
    float driftRaw[chunkLength], modulation[chunkLength];

    if (driftModulator.runsFreely() && timeModulator.runsFreely())
    {
        // Both in one loop, where each one's recursions wait in the other's shadow.
        ostrel::WavetableLfo::Running driftRunning (driftModulator, ostrel::WavetableLfo::random),
                                      swingRunning (timeModulator, ostrel::WavetableLfo::sine);

        for (int n = 0; n < count; ++n)
        {
            driftRaw[n] = driftRunning.next();
            modulation[n] = swingRunning.next();
        }
    }
    else
    {
        driftModulator.tick (ostrel::WavetableLfo::random, driftRaw, count);
        timeModulator.tick (ostrel::WavetableLfo::sine, modulation, count);
    }

    // The recursions alone in this loop, each a single dependent multiply-add per
    // sample; their roundings to float, the limit and the checks follow in lanes.
    int w = writeIndex;
    double driftNow = driftState, smoothed = smoothedDelay;
    const Glides glides = glidesNow();
    bool restarting = restartSmoothing && count > 0;
    restartSmoothing = restartSmoothing && ! restarting;
    double driftAt[chunkLength];
    float smoothedAt[chunkLength];

    for (int n = 0; n < count; ++n)
    {
        // ">=" rather than "==": after a preparation at a lower rate the kept index
        // may lie beyond the shorter memory.
        if (++w >= length)
            w = 0;

        writeAt[n] = w;
        glides.drift (driftNow, driftRaw[n]);
        driftAt[n] = driftNow;
        float d = glides.delayFor (modulation[n]);

        if (restarting)
        {
            restarting = false;
            smoothed = d;
        }
        else
        {
            d = (float) glides.delay (smoothed, d);
        }

        smoothedAt[n] = d;
    }

    // Each in lanes. The limit taken in single precision clamps alike: no float lies
    // between the memory's length and its nearest float, whichever way that rounds.
    const float limit = (float) maxDelay;

    for (int n = 0; n < count; ++n)
        drift[n] = 1.0f - (float) driftAt[n];

    for (int n = 0; n < count; ++n)
        delay[n] = juce::jlimit (1.0f, limit, smoothedAt[n]);

    // The read of sample n must find only what was written before this chunk.
    int readsThisChunk = 0;

    for (int n = 0; n < count; ++n)
        readsThisChunk |= ! (delay[n] >= (float) (n + 2));

    writeIndex = w;
    driftState = driftNow;
    smoothedDelay = smoothed;
    timing.readsOnlyOlderSamples = readsThisChunk == 0;
    timing.longestDelay = loudestOf (delay, count);  // every delay is at least 1
}

OSTREL_FUSED_CLONES void EchoLine::processChunk (float* left, float* right, int count) noexcept
{
    const int length = buffer.getNumSamples();
    auto* m0 = buffer.getWritePointer (0);
    auto* m1 = buffer.getWritePointer (1);

    // What does not depend on the signal first: the write positions, the ramps, the
    // drift and the smoothed, limited delay of every sample.
    Timing timing;
    timeChunk (timing, count);
    const auto& writeAt = timing.writeAt;
    const auto& feedbackGain = timing.feedbackGain;
    const auto& drift = timing.drift;
    const auto& delay = timing.delay;
    const auto& enable = timing.enable;
    const auto& volume = timing.volume;
    const float longestDelay = timing.longestDelay;

    float inL[chunkLength], inR[chunkLength], yL[chunkLength], yR[chunkLength];

    const int writtenBefore = samplesWritten;
    const bool maskUnwritten = writtenBefore < length && ! ((double) longestDelay + 1.0 < (double) writtenBefore);
    samplesWritten = juce::jmin (length, writtenBefore + count);

    // Where each read falls: the sample at or before it and the fraction beyond. The
    // delay is at most the memory's length less two, so one wrap brings it inside.
    int readAt[chunkLength];
    double fraction[chunkLength];

    for (int n = 0; n < count; ++n)
    {
        double position = (double) writeAt[n] - (double) delay[n];
        position += position < 0.0 ? (double) length : 0.0;
        readAt[n] = (int) position;
        fraction[n] = position - (double) readAt[n];
    }

    // A read reaches at most one sample beyond its delay. Until the reads of this chunk
    // all lie within what was written since the restart, each read checks the age of
    // the two samples it takes; older ones count as silence.
    const auto read = [&] (int n, auto masking)
    {
        const int i = readAt[n];
        const int j = i + 1 == length ? 0 : i + 1;
        const double f = fraction[n];
        const double e = (double) enable[n];
        double iL = (double) m0[i], iR = (double) m1[i], jL = (double) m0[j], jR = (double) m1[j];

        if constexpr (decltype (masking)::value)
        {
            // Sample n is the (writtenBefore + n + 1)th since the restart; j is one newer than i.
            const int written = writtenBefore + n + 1;
            int age = writeAt[n] - i;

            if (age < 0)
                age += length;

            if (age >= written)
                iL = iR = 0.0;

            if (age - 1 >= written)
                jL = jR = 0.0;
        }

        yL[n] = (float) ((iL + (jL - iL) * f) * e);
        yR[n] = (float) ((iR + (jR - iR) * f) * e);
    };

    const auto readOne = [&] (int n)
    {
        if (maskUnwritten)
            read (n, std::true_type {});
        else
            read (n, std::false_type {});
    };

    // The loudest sample written: the line counts as quiet once its whole memory is below quietLevel.
    float loudest = 0.0f;

    auto writeBack = [&] (int n)
    {
        const int w = writeAt[n];
        const float l = dcFilter.processSampleRamped (inL[n], 0);
        const float r = dcFilter.processSampleRamped (inR[n], 1);
        m0[w] = toneFilter.processSampleRamped (l, 0);
        m1[w] = toneFilter.processSampleRamped (r, 1);
        loudest = std::max (loudest, std::max (std::abs (m0[w]), std::abs (m1[w])));
    };

    if (timing.readsOnlyOlderSamples)
    {
        // Every delay here is longer than the chunk, so the chunk's reads come before
        // its writes and each stage runs over the whole chunk: the saturation four
        // samples at a time, the filters' recursions in loops of their own.
        if (maskUnwritten)
            for (int n = 0; n < count; ++n)
                read (n, std::true_type {});
        else
            for (int n = 0; n < count; ++n)
                read (n, std::false_type {});

        // The feedback filter's output of sample n enters the loop at sample n + 1.
        float filteredL[chunkLength], filteredR[chunkLength];
        std::copy (yL, yL + count, filteredL);
        std::copy (yR, yR + count, filteredR);
        feedbackFilter.processBlock (filteredL, filteredR, count);

        inL[0] = feedbackGain[0] * feedbackLeft + left[0];
        inR[0] = feedbackGain[0] * feedbackRight + right[0];

        for (int n = 1; n < count; ++n)
        {
            inL[n] = feedbackGain[n] * filteredL[n - 1] + left[n];
            inR[n] = feedbackGain[n] * filteredR[n - 1] + right[n];
        }

        feedbackLeft = filteredL[count - 1];
        feedbackRight = filteredR[count - 1];

        saturate (inL, drift, count);
        saturate (inR, drift, count);
        ostrel::StateVariableFilter::processInSeries (dcFilter, toneFilter, inL, inR, count);

        if (writeAt[count - 1] - writeAt[0] == count - 1)
        {
            std::copy (inL, inL + count, m0 + writeAt[0]);
            std::copy (inR, inR + count, m1 + writeAt[0]);
        }
        else
        {
            for (int n = 0; n < count; ++n)
            {
                m0[writeAt[n]] = inL[n];
                m1[writeAt[n]] = inR[n];
            }
        }

        loudest = std::max (loudestOf (inL, count), loudestOf (inR, count));
    }
    else
    {
        // A delay shorter than the chunk may read this very sample: one at a time, in
        // the order of the loop (write, then read).
        for (int n = 0; n < count; ++n)
        {
            inL[n] = feedbackGain[n] * feedbackLeft + left[n];
            inR[n] = feedbackGain[n] * feedbackRight + right[n];
            saturate (inL + n, drift + n, 1);
            saturate (inR + n, drift + n, 1);
            writeBack (n);
            readOne (n);
            feedbackLeft = feedbackFilter.processSampleRamped (yL[n], 0);
            feedbackRight = feedbackFilter.processSampleRamped (yR[n], 1);
        }
    }

    // One loop per channel: in one loop for both, a write to left might land where
    // right is read next, and the compiler keeps it scalar.
    for (int n = 0; n < count; ++n)
        left[n] = yL[n] * volume[n];

    for (int n = 0; n < count; ++n)
        right[n] = yR[n] * volume[n];

    quietSamples = loudest < quietLevel ? juce::jmin (length, quietSamples + count) : 0;
}

bool EchoLine::canPassSilenceQuietly() const noexcept
{
    // A glide that stood still while the line passes would end late.
    return skipsWhenQuiet && isQuiet()
        && ! (toneFilter.isGliding() || dcFilter.isGliding() || feedbackFilter.isGliding());
}

OSTREL_FUSED_CLONES void EchoLine::passSilence (int numSamples) noexcept
{
    jassert (canPassSilenceQuietly());

    // What the memory and the filters still hold lies below quietLevel: it is taken
    // as the silence it has almost become, in constant time, as a restart takes it.
    samplesWritten = 0;
    feedbackLeft = feedbackRight = 0.0f;

    for (auto* filter : { &toneFilter, &dcFilter, &feedbackFilter })
        filter->clearHistory();

    // The modulators, the drift, the smoothed delay, the ramps and the write position
    // go on as if the line ran, so that the echoes of the next sound are the ones a
    // line that never passed would give. The output is the input: silence.
    for (auto* ramp : { &feedbackRamp, &enableRamp, &volumeRamp })
    {
        ramp->takePendingTarget();

        for (int n = 0; n < numSamples && ramp->isSmoothing(); ++n)
            ramp->getNextValue();
    }

    const int length = buffer.getNumSamples();

    if (numSamples > 0 && length > 0)
    {
        // The first step of a kept index beyond a shorter memory lands on 0, as in timeChunk().
        const bool beyond = writeIndex >= length;
        const juce::int64 from = beyond ? 0 : writeIndex;
        writeIndex = (int) ((from + numSamples - (beyond ? 1 : 0)) % length);
    }

    passDrift (numSamples);
    passDelay (numSamples);
}

forcedinline void EchoLine::passDrift (int numSamples) noexcept
{
    const Glides glides = glidesNow();
    double drift = driftState;

    for (int done = 0; done < numSamples;)
    {
        // While the random level stands, the drift glides towards it in closed form:
        // x + (drift - x) p^k instead of k steps. Reassociated in double, the result
        // moves by parts in 10^16; the line reads the drift in single precision, as a
        // factor near 1 inside its saturation, so that factor moves by one float ulp
        // (6e-8) in about one sample in 10^8, and by nothing in all the others.
        if (const int standing = driftModulator.tickWhileStanding (numSamples - done); standing > 0)
        {
            const double level = Glides::driftLevel (driftModulator.getOutput());
            drift = level + (drift - level) * driftDecayOver (standing);
            done += standing;
            continue;
        }

        // A level that moves, tick by tick as a running line takes it.
        float raw[chunkLength];
        const int count = juce::jmin (chunkLength, numSamples - done);
        driftModulator.tick (ostrel::WavetableLfo::random, raw, count);

        for (int n = 0; n < count; ++n)
            glides.drift (drift, raw[n]);

        done += count;
    }

    driftState = drift;
}

forcedinline void EchoLine::passDelay (int numSamples) noexcept
{
    // The delay is read in single precision at every sample once sound returns, where one
    // float ulp of its length moves a read by up to a thousandth of a sample, far above
    // -120 dB: the swing and the glide run step by step as a running line takes them. A
    // glide that has come to rest on a delay that does not swing stays there, and is left.
    const Glides glides = glidesNow();
    double smoothed = smoothedDelay;

    const auto glide = [&] (float d, int count)
    {
        for (int n = 0; n < count; ++n)
        {
            if (restartSmoothing)
            {
                restartSmoothing = false;
                smoothed = d;
                continue;
            }

            const double before = smoothed;

            if (glides.delay (smoothed, d) == before)
                return;
        }
    };

    if (timeModulator.isStill())
    {
        // A swing of no depth gives 0 at every phase: it only counts its ticks, and takes
        // them when it is next read.
        timeModulator.advance (ostrel::WavetableLfo::sine, numSamples);
        glide (glides.delayFor (0.0f), numSamples);
    }
    else
    {
        for (int done = 0; done < numSamples; done += chunkLength)
        {
            const int count = juce::jmin (chunkLength, numSamples - done);
            float modulation[chunkLength];
            timeModulator.tick (ostrel::WavetableLfo::sine, modulation, count);

            for (int n = 0; n < count; ++n)
                glide (glides.delayFor (modulation[n]), 1);
        }
    }

    smoothedDelay = smoothed;
}

double EchoLine::driftDecayOver (int steps) noexcept
{
    if (steps != decayCache.steps)
    {
        decayCache.steps = steps;
        decayCache.factor = std::pow (driftSmoothPole, (double) steps);
    }

    return decayCache.factor;
}

forcedinline void EchoLine::fillFromRamp (ostrel::LinearRamp& ramp, float* values, int count) noexcept
{
    ramp.takePendingTarget();

    if (! ramp.isSmoothing())
    {
        std::fill (values, values + count, ramp.getTargetValue());
        return;
    }

    for (int n = 0; n < count; ++n)
        values[n] = ramp.getNextValue();
}

void EchoLine::saturate (float* x, const float* drift, int count) noexcept
{
    ostrel::fastmath::erfScaledInPlace (x, drift, count);
}
