/*
 * Convolves the first two channels of a buffer with an impulse response and mixes the result with
 * the dry signal. A load scales the response into irBuffer, resamples it into resampledIr and
 * builds a pair of convolvers; a rebuild starts again from irBuffer, applies the parameters on
 * this object's own thread and swaps in a new pair. The busy flag keeps loads, clears, resets and
 * rebuilds apart. processBlock() moves a rebuild through its states, requested, fadingOut,
 * rebuilding, fadingIn and back to idle, and convolves only while loaded and rebuildDone are both
 * set.
 */
#include "ConvolverEngine.h"

#include <climits>
#include <cmath>

#include "../../core/processor/SampleLoops.h"

namespace ostrel
{

namespace
{
    // Together with idleWaitMs this bounds a wait for the engine: 15 * 110 ms, about 1.65 s.
    constexpr int idleWaits = 15;
    constexpr juce::uint32 idleWaitMs = 110;
    constexpr double wetLevelRampSeconds = 0.01;
    constexpr double minNormalisation = 0.005;
    constexpr double maxNormalisation = 2.0;
    constexpr float rebuildFadeSeconds = 0.025f;
    constexpr int destructorStopWaitMs = 3000;
    constexpr double countdownRetrySeconds = 1.5;

    // Beyond this a block size is no host's; it only has to stay a valid int.
    constexpr double maxHostBlockSize = 1 << 20;

    // About 87 s at 192 kHz: anything longer is a broken file, not a response.
    constexpr double maxResampledLength = 1 << 24;

    // Blocks the calling thread, so it is kept to loads, clears and the rebuild thread;
    // processBlock() must not reach it.
    void waitOneInterval()
    {
        juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + idleWaitMs);
    }

    /** Squares in single precision, summed in double. */
    double energyOf (const float* x, int numSamples) noexcept
    {
        double sum = 0.0;

        for (int i = 0; i < numSamples; ++i)
        {
            const float square = x[i] * x[i];
            sum += (double) square;
        }

        return sum;
    }
}

/** Holds the engine's busy flag for one operation and gives it back on every path. */
class ConvolverEngine::BusyScope
{
public:
    // Doesn't take the flag itself: make one only after tryTakeBusy() or takeBusyWaiting() has
    // returned true, or the destructor gives back a flag that someone else holds.
    explicit BusyScope (ConvolverEngine& e) noexcept : engine (e) {}
    ~BusyScope()                                      { engine.releaseBusy(); }

private:
    ConvolverEngine& engine;

    JUCE_DECLARE_NON_COPYABLE (BusyScope)
};

//==============================================================================
ConvolverEngine::ConvolverEngine()
    : juce::Thread ("ConvolverEngineParameters")
{
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
   #if JUCE_USE_OGGVORBIS
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);
   #endif

    // From here on left and right point to a convolver; loads, clears and rebuilds swap them and
    // never leave them null, so processBlock() needs no null test.
    left = std::make_unique<Convolver>();
    right = std::make_unique<Convolver>();

    wetBuffer.clear();
    // This rate only serves until install() re-times the ramp for the host's.
    wetLevel.reset (44100.0, wetLevelRampSeconds);
    wetLevel.setCurrentAndTargetValue (1.0f);

    fadeOutRamp.fadingOut = 1;
    fadeOutRamp.step = fadeInRamp.step = fadeStep.load();
    fadeInRamp.gain = fadeInRamp.floor;
}

ConvolverEngine::~ConvolverEngine()
{
    // The timer goes first, so that it can't ask for another rebuild. The thread has to end here
    // because a running rebuild still uses this object's members.
    stopTimer();
    stopThread (destructorStopWaitMs);
}

//==============================================================================
bool ConvolverEngine::tryTakeBusy() noexcept
{
    bool expected = false;
    // Acquire pairs with the release in releaseBusy(), so a new holder sees all that the last one
    // wrote. It never waits, which is why reset() can use it from processBlock().
    return busy.compare_exchange_strong (expected, true, std::memory_order_acquire, std::memory_order_relaxed);
}

void ConvolverEngine::releaseBusy() noexcept
{
    busy.store (false, std::memory_order_release);
}

// Makes 16 tries with 15 waits between them. After true the caller owns the flag and must give it
// back.
bool ConvolverEngine::takeBusyWaiting()
{
    for (int wait = 0;; ++wait)
    {
        if (tryTakeBusy())
            return true;

        if (wait == idleWaits)
            return false;

        waitOneInterval();
    }
}

// Only looks at the flag without taking it, so another operation may start right after this has
// returned true.
bool ConvolverEngine::waitForEngineIdle() const
{
    for (int wait = 0; wait < idleWaits; ++wait)
    {
        if (! isBusy())
            return true;

        waitOneInterval();
    }

    return ! isBusy();
}

// The smallest power of two that is not below hostBlock: 480 gives 512, 512 stays 512, 0 gives 1.
int ConvolverEngine::headBlockSizeFor (int hostBlock) noexcept
{
    if (hostBlock < 0)
        return 128;

    int size = 1;

    while (size < hostBlock)
        size *= 2;

    return size;
}

void ConvolverEngine::setWetLevel (double level) noexcept
{
    // Value first, then the flag with release, so whoever takes the flag with acquire reads this
    // level or a newer one. Of several levels set between two blocks the last one counts.
    pendingWetLevel.store ((float) level, std::memory_order_relaxed);
    wetLevelPending.store (true, std::memory_order_release);
}

void ConvolverEngine::takePendingWetLevel() noexcept
{
    // The plain load spares a block with nothing pending the costlier exchange.
    if (wetLevelPending.load (std::memory_order_relaxed) && wetLevelPending.exchange (false, std::memory_order_acquire))
        wetLevel.setTargetValue (pendingWetLevel.load (std::memory_order_relaxed));
}

float ConvolverEngine::getWetLevelTarget() const noexcept
{
    // A level not yet taken up counts as the target, so a caller reads back what it has just set.
    return wetLevelPending.load (std::memory_order_acquire) ? pendingWetLevel.load (std::memory_order_relaxed)
                                                             : wetLevel.getTargetValue();
}

//==============================================================================
bool ConvolverEngine::loadImpulseResponse (const void* data, juce::uint64 numBytes,
                                           double newHostSampleRate, double newHostBlockSize, float responseGain)
{
    // False here means the engine stayed busy and nothing has changed. A false after loaded is
    // cleared leaves the engine unloaded, and processBlock() then doesn't convolve.
    if (! takeBusyWaiting())
        return false;

    const BusyScope scope (*this);
    loaded.store (false, std::memory_order_release);

    if (data == nullptr || numBytes == 0)
        return false;

    // The stream reads the caller's bytes in place (the false), so data must stay valid until this
    // call returns.
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (
        std::make_unique<juce::MemoryInputStream> (data, (size_t) numBytes, false)));

    // The negated comparison also turns away a NaN rate. Longer files are refused because the
    // buffers count samples in int.
    if (reader == nullptr || reader->numChannels < 1 || ! (reader->sampleRate > 0.0)
        || reader->lengthInSamples < 1 || reader->lengthInSamples > INT_MAX)
        return false;

    const int numSamples = (int) reader->lengthInSamples;
    readBuffer.setSize ((int) reader->numChannels, numSamples, false, false, true);
    readBuffer.clear();
    reader->read (&readBuffer, 0, numSamples, 0, true, true);

    return install (readBuffer, reader->sampleRate, newHostSampleRate, newHostBlockSize, responseGain);
}

// The same path as loadImpulseResponse() for samples already decoded; they are copied, so the
// caller may drop them afterwards.
bool ConvolverEngine::prepareImpulseResponse (const juce::AudioBuffer<float>& response, double responseSampleRate,
                                              double newHostSampleRate, double newHostBlockSize, float responseGain)
{
    if (! takeBusyWaiting())
        return false;

    const BusyScope scope (*this);
    loaded.store (false, std::memory_order_release);

    return install (response, responseSampleRate, newHostSampleRate, newHostBlockSize, responseGain);
}

// The caller must hold the busy flag and have cleared loaded. The convolvers are allocated and
// initialised before the swap, so if that throws, the old pair stays in place with loaded still
// false.
bool ConvolverEngine::install (const juce::AudioBuffer<float>& response, double responseSampleRate,
                               double newHostSampleRate, double newHostBlockSize, float responseGain)
{
    const int numChannels = response.getNumChannels();
    const int numSamples = response.getNumSamples();

    // The length is judged at the host's rate: 10,000,000 samples at 44.1 kHz would become
    // 20,000,000 at 88.2 kHz, above the limit of 16,777,216.
    if (numChannels < 1 || numSamples < 1 || ! (responseSampleRate > 0.0) || ! (newHostSampleRate > 0.0)
        || (double) numSamples * newHostSampleRate / responseSampleRate > maxResampledLength)
        return false;

    // Nothing processes this engine while it is not loaded, so its level can be re-timed here.
    takePendingWetLevel();
    wetLevel.reset (newHostSampleRate, wetLevelRampSeconds);

    // NaN is dealt with before the clamp, as converting it to int is undefined. A host block of
    // 480 gives a head of 512 and a tail of 1024, or minTailBlockSize if that is larger.
    const double block = std::isnan (newHostBlockSize) ? 0.0 : juce::jlimit (-1.0, maxHostBlockSize, newHostBlockSize);
    hostBlockSize = (int) block;
    const int head = headBlockSizeFor (hostBlockSize);
    const int tail = juce::jmax (minTailBlockSize, 2 * head);

    // The wet buffer only grows here; processBlock() cuts blocks longer than it into pieces.
    if (hostBlockSize > wetBuffer.getNumSamples())
    {
        wetBuffer.setSize (2, hostBlockSize + 1);
        wetBuffer.clear();
    }

    hostSampleRate = newHostSampleRate;

    // A rebuild thread waiting for this load goes on from the new response once it
    // has the engine, and the output stays faded out until it is done.
    if (! isThreadRunning())
        rebuildState.store (RebuildState::idle, std::memory_order_release);

    // At 48 kHz this is 1 / (48000 * 0.025) = 1/1200. The ramps copy it when a fade starts, so a
    // fade under way keeps its slope.
    fadeStep.store (1.0f / ((float) newHostSampleRate * rebuildFadeSeconds), std::memory_order_release);

    irNumChannels = numChannels;
    irSampleRate = responseSampleRate;
    irNumSamples = numSamples;
    // irBuffer holds the response at its own rate with only the gain applied. Rebuilds read it and
    // don't write it, so the effects of successive parameter changes don't pile up.
    irBuffer.setSize (numChannels, numSamples, false, false, true);
    irBuffer.clear();

    for (int ch = 0; ch < juce::jmin (2, numChannels); ++ch)
        irBuffer.copyFrom (ch, 0, response, ch, 0, numSamples);

    // A positive gain is used as given, without the limits below; anything else asks for
    // normalising.
    if (responseGain > 0.0f)
    {
        irBuffer.applyGain (responseGain);
        appliedGain = responseGain;
    }
    else
    {
        // Unit energy; the louder channel decides, so a stereo response keeps its balance.
        double factor = 1.0 / std::sqrt (energyOf (irBuffer.getReadPointer (0), numSamples));

        // Energies of 16 and 4 give factors 0.25 and 0.5, so both channels get 0.25. An energy of
        // 0.01 gives 10, which is cut to 2.0.
        if (numChannels >= 2)
            factor = juce::jmin (factor, 1.0 / std::sqrt (energyOf (irBuffer.getReadPointer (1), numSamples)));

        // A silent channel gives an infinite factor: it ends at the top of the range.
        factor = std::isnan (factor) ? maxNormalisation : juce::jlimit (minNormalisation, maxNormalisation, factor);
        appliedGain = factor;
        irBuffer.applyGain ((float) factor);
    }

    resampleImpulseResponse (irBuffer, irSampleRate, resampledIr, hostSampleRate);

    // Both convolvers are complete before either replaces the one in use.
    auto newLeft = std::make_unique<Convolver>();
    auto newRight = std::make_unique<Convolver>();
    const int length = resampledIr.getNumSamples();
    newLeft->init (head, tail, resampledIr.getReadPointer (0), length);
    // A mono response feeds both convolvers from channel 0.
    newRight->init (head, tail, resampledIr.getReadPointer (numChannels >= 2 ? 1 : 0), length);

    std::swap (left, newLeft);
    std::swap (right, newRight);
    newLeft.reset();
    newRight.reset();

    headBlockSize = head;
    tailBlockSize = tail;
    // Set after the swap: processBlock() reads loaded with acquire, so once it sees this true it
    // also sees the new convolvers.
    loaded.store (true, std::memory_order_release);
    rebuildDone.store (true, std::memory_order_release);
    sendChangeMessage();
    return true;
}

void ConvolverEngine::resampleImpulseResponse (const juce::AudioBuffer<float>& source, double sourceRate,
                                               juce::AudioBuffer<float>& destination, double destinationRate)
{
    if (std::abs (sourceRate - destinationRate) < 1.0e-6)
    {
        destination.makeCopyOf (source, true);
        return;
    }

    // Source samples per output sample. From 96 kHz to 48 kHz the ratio is 2, so 1000 samples
    // become 500.
    const double ratio = sourceRate / destinationRate;
    const int sourceLength = source.getNumSamples();
    const int length = (int) std::ceil ((double) sourceLength / ratio);

    destination.setSize (source.getNumChannels(), length, false, false, true);
    destination.clear();

    for (int ch = 0; ch < juce::jmin (2, source.getNumChannels()); ++ch)
    {
        auto& interpolator = interpolators[ch];
        // The interpolators also serve the stretch step and keep history between calls; without
        // the reset, the end of the last signal would leak into this one.
        interpolator.reset();

        // Past the source's end the interpolator is fed silence, never what lies beyond it.
        interpolator.process (ratio, source.getReadPointer (ch), destination.getWritePointer (ch),
                              length, sourceLength, 0);
    }

    // Convolution sums over the response, so fewer samples would make it quieter. At ratio 2 half
    // the samples remain and each is doubled, which keeps the overall gain.
    destination.applyGain ((float) ratio);
}

//==============================================================================
void ConvolverEngine::processBlock (juce::AudioBuffer<float>& buffer, int numSamples, OstrelParameterBool& enable) noexcept
{
    // A requested clear only unloads here; the convolvers are not freed on this path.
    if (clearRequested.load (std::memory_order_relaxed) && clearRequested.exchange (false, std::memory_order_acquire))
    {
        loaded.store (false, std::memory_order_release);
        return;
    }

    if (buffer.getNumChannels() < 2)
        return;

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    // Comes before the state is read below, so a step taken now already governs this block.
    runRebuildSteps();

    // While the rebuild thread may be replacing the convolvers they are left alone,
    // even when a load in between has set rebuildDone; the output is faded out then anyway.
    const bool rebuilding = rebuildState.load (std::memory_order_acquire) == RebuildState::rebuilding;

    if (! rebuilding && loaded.load (std::memory_order_acquire) && rebuildDone.load (std::memory_order_acquire)
        && left->isReady() && right->isReady())
    {
        takePendingWetLevel();

        auto* bufferLeft = buffer.getWritePointer (0);
        auto* bufferRight = buffer.getWritePointer (1);
        // With a wet buffer of 513 samples, a block of 1200 is convolved as 513, 513 and 174.
        const int piece = wetBuffer.getNumSamples();

        for (int start = 0; start < numSamples; start += piece)
            convolve (bufferLeft + start, bufferRight + start, juce::jmin (piece, numSamples - start), enable);
    }

    // Read again because a load may have set the state to idle in the meantime. The fade is laid
    // over whatever the buffer holds by now, convolved or dry.
    const auto state = rebuildState.load (std::memory_order_acquire);

    if (state == RebuildState::fadingIn)
        fadeInRamp.apply (buffer, numSamples);
    else if (state == RebuildState::fadingOut || state == RebuildState::rebuilding)
        fadeOutRamp.apply (buffer, numSamples);

    runCountdown (numSamples);
}

// Tells whether the engine has nothing of its own left to add; it doesn't look at the input. It
// takes up pending ramp targets just as processBlock() does, so it belongs on the same thread.
bool ConvolverEngine::isQuiet (OstrelParameterBool& enable) noexcept
{
    // A clear, a rebuild or a countdown still needs calls of processBlock() to move it on.
    if (clearRequested.load (std::memory_order_relaxed) || rebuildState.load (std::memory_order_acquire) != RebuildState::idle
        || rebuildCountdown.load (std::memory_order_acquire) != countdownOff)
        return false;

    // The same test processBlock() makes before it convolves.
    if (! (loaded.load (std::memory_order_acquire) && rebuildDone.load (std::memory_order_acquire)
           && left->isReady() && right->isReady()))
        return true;

    // Pending targets are taken first; otherwise a level set a moment ago would leave its ramp
    // looking at rest.
    takePendingWetLevel();
    enable.ramp.takePendingTarget();
    wetLevel.takePendingTarget();

    return left->holdsOnlySilence() && right->holdsOnlySilence() && ! enable.ramp.isSmoothing() && ! wetLevel.isSmoothing();
}

// Takes at most one step per call. The steps out of requested, rebuilding and fadingIn use
// compare-exchange, so an idle stored meanwhile by a load is not overwritten.
void ConvolverEngine::runRebuildSteps() noexcept
{
    auto state = rebuildState.load (std::memory_order_acquire);

    switch (state)
    {
        case RebuildState::requested:
            // A thread left over from an earlier rebuild is asked to end; this block
            // never waits for it, a later one goes on once it has.
            if (isThreadRunning())
            {
                rebuildAbortRequested.store (true, std::memory_order_release);
                return;
            }

            fadeOutRamp.step = fadeStep.load (std::memory_order_acquire);
            fadeOutRamp.gain = 1.0f;
            rebuildState.compare_exchange_strong (state, RebuildState::fadingOut, std::memory_order_acq_rel);
            return;

        case RebuildState::fadingOut:
            // Both must be over: the history is cleared only once the output has faded, and the
            // thread has to end before it can be started for this rebuild.
            if (fadeOutRamp.isMoving() || isThreadRunning())
                return;

            // reset() may store idle, so it has to come before rebuilding is stored below.
            // rebuildDone is cleared before the thread starts, or its old value could be taken for
            // the new rebuild's.
            reset();
            rebuildDone.store (false, std::memory_order_release);
            timerTicks.store (0, std::memory_order_relaxed);
            rebuildState.store (RebuildState::rebuilding, std::memory_order_release);
            // An abort meant for an earlier thread would otherwise stop the new one at its first
            // check.
            rebuildAbortRequested.store (false, std::memory_order_release);

            // Without a thread there is no rebuild: setting done lets a later block fade back in
            // with the convolvers already there.
            if (! startThread (juce::Thread::Priority::highest))
                rebuildDone.store (true, std::memory_order_release);

            return;

        case RebuildState::rebuilding:
            // A load can set rebuildDone while the thread is still waiting for the engine, so the
            // thread must have ended too.
            if (rebuildDone.load (std::memory_order_acquire) && ! isThreadRunning())
            {
                fadeInRamp.step = fadeStep.load (std::memory_order_acquire);
                fadeInRamp.gain = fadeInRamp.floor;
                rebuildState.compare_exchange_strong (state, RebuildState::fadingIn, std::memory_order_acq_rel);
            }

            return;

        case RebuildState::fadingIn:
            if (! fadeInRamp.isMoving())
                rebuildState.compare_exchange_strong (state, RebuildState::idle, std::memory_order_acq_rel);

            return;

        case RebuildState::idle:
            return;
    }
}

void ConvolverEngine::runCountdown (int numSamples) noexcept
{
    int countdown = rebuildCountdown.load (std::memory_order_acquire);

    if (countdown > 0)
    {
        // The countdown stands still during a rebuild, so a change made meanwhile waits until that
        // rebuild is over.
        if (rebuildState.load (std::memory_order_acquire) != RebuildState::idle)
            return;

        countdown -= numSamples;
        rebuildCountdown.store (countdown, std::memory_order_release);
    }

    if (countdown > 0 || countdown == countdownOff)
        return;

    if (isThreadRunning())
    {
        // Never a blocking stop here (nor the thread's own exit signal, which locks):
        // the rebuild is asked to end and tried again later.
        rebuildAbortRequested.store (true, std::memory_order_release);
        // At 48 kHz this tries again after 72,000 samples.
        rebuildCountdown.store ((int) (hostSampleRate * countdownRetrySeconds), std::memory_order_release);
        return;
    }

    rebuildCountdown.store (countdownOff, std::memory_order_release);
    auto idle = RebuildState::idle;
    rebuildState.compare_exchange_strong (idle, RebuildState::requested, std::memory_order_acq_rel);
}

void ConvolverEngine::timerCallback()
{
    // From zero ticks, two calls only count and the third asks for a rebuild. If the state isn't
    // idle the count goes back to 2, so each later call tries again and the counter stays bounded.
    if (timerTicks.load (std::memory_order_relaxed) >= 2)
    {
        auto idle = RebuildState::idle;

        if (rebuildState.compare_exchange_strong (idle, RebuildState::requested, std::memory_order_acq_rel))
            stopTimer();
        else
            timerTicks.store (2, std::memory_order_relaxed);
    }

    timerTicks.fetch_add (1, std::memory_order_relaxed);
}

// Both convolvers run even while enable is at 0, so their history is current when it rises.
// numSamples must not exceed the wet buffer's length, which processBlock() ensures by cutting
// pieces.
void ConvolverEngine::convolve (float* bufferLeft, float* bufferRight, int numSamples, OstrelParameterBool& enable) noexcept
{
    auto* wetLeft = wetBuffer.getWritePointer (0);
    auto* wetRight = wetBuffer.getWritePointer (1);

    left->process (bufferLeft, wetLeft, numSamples);
    right->process (bufferRight, wetRight, numSamples);

    auto& enableRamp = enable.ramp;
    enableRamp.takePendingTarget();
    wetLevel.takePendingTarget();

    // Both ramps standing: one value each for the whole piece, four samples at a time.
    if (! enableRamp.isSmoothing() && ! wetLevel.isSmoothing())
    {
        const float a = enableRamp.getTargetValue();
        const float w = wetLevel.getTargetValue();

        eachSample (numSamples, [=] (auto lane, int i)
        {
            using L = decltype (lane);
            const auto enabled = L::splat (a), level = L::splat (w);
            const auto l = L::load (bufferLeft + i), r = L::load (bufferRight + i);
            // Moves the dry sample towards the scaled wet one by the enable value: dry 0.5, wet
            // 0.8, level 0.5 and enable 0.25 give 0.5 + (0.4 - 0.5) * 0.25 = 0.475. Enable 0
            // leaves the dry sample.
            L::store (bufferLeft + i, l + (level * L::load (wetLeft + i) - l) * enabled);
            L::store (bufferRight + i, r + (level * L::load (wetRight + i) - r) * enabled);
        });

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Each ramp advances once per sample and both channels share its value, so the stereo
        // balance holds while it moves.
        const float a = enableRamp.getNextValue();
        const float w = wetLevel.getNextValue();
        bufferLeft[i] += (w * wetLeft[i] - bufferLeft[i]) * a;
        bufferRight[i] += (w * wetRight[i] - bufferRight[i]) * a;
    }
}

// Clears the convolvers' history but keeps the response. It gives up at once when the engine is
// busy, since processBlock() calls it too.
void ConvolverEngine::reset() noexcept
{
    // A load that holds the engine builds convolvers that have no history yet.
    if (! tryTakeBusy())
        return;

    const BusyScope scope (*this);

    if (loaded.load (std::memory_order_acquire))
    {
        resetting.store (true, std::memory_order_release);
        left->reset();
        right->reset();

        // A rebuild thread that has yet to take the engine keeps its state, so
        // that the output stays faded out until its convolvers are in.
        if (! isThreadRunning())
            rebuildState.store (RebuildState::idle, std::memory_order_release);

        resetting.store (false, std::memory_order_release);
    }
}

void ConvolverEngine::clearImpulseResponse()
{
    if (! takeBusyWaiting())
        return;

    const BusyScope scope (*this);
    loaded.store (false, std::memory_order_release);

    // Built before the swap, so a failed allocation leaves the old pair in place.
    auto emptyLeft = std::make_unique<Convolver>();
    auto emptyRight = std::make_unique<Convolver>();
    std::swap (left, emptyLeft);
    std::swap (right, emptyRight);
    emptyLeft.reset();
    emptyRight.reset();

    resampledIr.setSize (2, 1);
    resampledIr.clear();
    // This clear also meets one requested earlier; left set, the flag would unload the next
    // response.
    clearRequested.store (false, std::memory_order_release);
    sendChangeMessage();
}

//==============================================================================
void ConvolverEngine::run()
{
    // One rebuild per start: the thread ends afterwards, and runRebuildSteps() relies on that to
    // move on.
    if (! threadShouldExit())
        rebuildFromParameters();
}

bool ConvolverEngine::stopRequested() const
{
    // The exit signal comes from stopThread() in the destructor; the abort flag is the one
    // processBlock() can raise without a lock.
    return threadShouldExit() || rebuildAbortRequested.load (std::memory_order_acquire);
}

bool ConvolverEngine::rebuildShouldStop()
{
    // The checkpoint comes first, so a stop asked for during it is noticed right away.
    rebuildCheckpoint();
    return stopRequested();
}

void ConvolverEngine::abortRebuild() noexcept
{
    // A running rebuild frees the engine itself; releasing its flag from here
    // would let a load replace the convolvers while the rebuild still builds.
    if (rebuildActive.load (std::memory_order_acquire) || isThreadRunning())
    {
        rebuildAbortRequested.store (true, std::memory_order_release);
        return;
    }

    // With no rebuild at work nobody else would set this, and processBlock() would go on skipping
    // the convolution.
    rebuildDone.store (true, std::memory_order_release);
}

// Ends a rebuild before its swap, so the convolvers from before it are still in place. holdsBusy
// must say whether the calling rebuild owns the busy flag.
void ConvolverEngine::endRebuildEarly (bool holdsBusy) noexcept
{
    if (holdsBusy)
    {
        rebuildAbortRequested.store (false, std::memory_order_release);
        rebuildActive.store (false, std::memory_order_release);
        rebuildDone.store (true, std::memory_order_release);
        // Released last: a load may start right after it, and later writes could undo what that
        // load has set.
        releaseBusy();
        return;
    }

    // Whoever holds the engine (a load, a reset) gives it back; only a rebuild
    // at work must not be told it is done.
    if (! rebuildActive.load (std::memory_order_acquire))
        rebuildDone.store (true, std::memory_order_release);
}

void ConvolverEngine::rebuildFromParameters()
{
    if (rebuildShouldStop())
        return endRebuildEarly (false);

    bool holdsBusy = false;

    // Up to 16 tries, as in takeBusyWaiting(), but a stop request ends the wait early.
    for (int wait = 0; wait <= idleWaits && ! holdsBusy; ++wait)
    {
        if (wait > 0)
            waitOneInterval();

        if (stopRequested())
            break;

        holdsBusy = tryTakeBusy();
    }

    if (! holdsBusy)
        return endRebuildEarly (false);

    rebuildActive.store (true, std::memory_order_release);
    // Cleared once more, since a load that held the engine until now may have set it.
    rebuildDone.store (false, std::memory_order_release);

    try
    {
        // The parameters are copied here, so a later change doesn't reach this rebuild. A negative
        // gain or trimEnd falls back to 1, and a negative stretch to 0.5 outside semitone mode.
        const float g = gain.load() < 0.0f ? 1.0f : gain.load();
        const bool semitones = stretchInSemitones.load();
        float st = stretch.load();
        // Semitone mode flips the control and limits it: 0.25 becomes 0.75, 0 becomes 1, and 1
        // becomes 0.125.
        st = semitones ? juce::jmin (1.0f, juce::jmax (0.125f, 1.0f - st)) : (st < 0.0f ? 0.5f : st);
        float start = juce::jmax (0.0f, trimStart.load());
        float end = trimEnd.load() < 0.0f ? 1.0f : trimEnd.load();
        const bool reversed = reverse.load();
        const bool inverted = invert.load();
        const bool filtering = filterOn.load();
        const int type = filterType.load();
        const float cutoff = filterCutoff.load();
        const float resonance = filterResonance.load();
        const bool preFiltering = preFilterOn.load();
        const int preLength = preFilterLength.load();
        const float preCutoff = preFilterCutoff.load();

        const int total = irBuffer.getNumSamples();

        if (total < 1 || irBuffer.getNumChannels() < 1 || rebuildShouldStop())
            return endRebuildEarly (true);

        // Trim window; an empty window keeps a few samples so that something is left to convolve.
        if (start >= 1.0f)
            start = 0.99999f;

        if (end == 0.0f)
            end = 0.00001f;

        if (start >= end)
            end = start + 0.00001f;

        // With 1000 samples, start 0.25 and end 0.75 give 250 to 750, a count of 500. Holding
        // first at total - 1 leaves at least one sample to take.
        const int first = juce::jmin ((int) ((float) total * start), total - 1);
        const int last = juce::jmin ((int) ((float) total * end), total);
        int count = last - first;

        // Start 0.5 and end 0.3 of 1000 samples make both ends 500; the count then becomes 64, or
        // fewer when the response ends sooner.
        if (count <= 0)
            count = juce::jmin (total > 64 ? 64 : 1, total - first);

        const int numChannels = irNumChannels;
        juce::AudioBuffer<float> trimmed (numChannels, count);
        trimmed.clear();

        for (int ch = 0; ch < juce::jmin (2, numChannels); ++ch)
            trimmed.copyFrom (ch, 0, irBuffer, ch, first, count);

        if (rebuildShouldStop())
            return endRebuildEarly (true);

        if (preFiltering)
        {
            preFilter.setSampleRate (hostSampleRate);
            preFilter.reset();
            preFilter.setCutoff (preCutoff);
            preFilter.updateCoefficients();

            // Only this opening stretch is filtered. It comes before the reversal, so in a
            // reversed response it lies at the end.
            const int length = juce::jlimit (0, count, preLength);
            auto* l = trimmed.getWritePointer (0);
            auto* r = numChannels >= 2 ? trimmed.getWritePointer (1) : nullptr;

            for (int i = 0; i < length; ++i)
            {
                l[i] = preFilter.processSample (l[i], 0);

                if (r != nullptr)
                    r[i] = preFilter.processSample (r[i], 1);
            }
        }

        juce::AudioBuffer<float> stretched;

        // Both formulas below give a factor of exactly 1 at 0.5, so a plain copy does and avoids
        // interpolation.
        if (st == 0.5f)
        {
            stretched.makeCopyOf (trimmed, true);
        }
        else
        {
            double factor;

            // The factor is new length over old. In semitone mode 0.75 means +18 semitones, 2^1.5
            // or about 2.83; in the other mode 0.25 gives 4.5, 0 gives 8 and 1 gives 0.5.
            if (semitones)
                factor = std::pow (2.0, 36.0 * (2.0 * (double) st - 1.0) / 12.0);
            else
                factor = st > 0.5f ? 1.0 - ((double) st - 0.5) : 1.0 + (0.5 - (double) st) * 14.0;

            // The rates cancel, leaving 1 / factor. A factor of 2 gives ratio 0.5: 1000 samples
            // become 2000, and the gain below halves them, for the reason given in
            // resampleImpulseResponse().
            const double ratio = irSampleRate / (factor * irSampleRate);
            const int length = (int) std::ceil ((double) count / ratio);
            stretched.setSize (numChannels, length);
            stretched.clear();

            for (int ch = 0; ch < juce::jmin (2, numChannels); ++ch)
            {
                interpolators[ch].reset();
                interpolators[ch].process (ratio, trimmed.getReadPointer (ch), stretched.getWritePointer (ch),
                                           length, count, 0);
            }

            stretched.applyGain ((float) ratio);
        }

        // No longer needed, so its memory goes back before the next buffers are made.
        trimmed.setSize (0, 0);

        if (rebuildShouldStop())
            return endRebuildEarly (true);

        if (reversed)
            stretched.reverse (0, stretched.getNumSamples());

        // Applied after the reversal, so the envelope follows the order in which the response will
        // be heard.
        fadeEnvelope.apply (stretched, stretched.getNumSamples());

        if (rebuildShouldStop())
            return endRebuildEarly (true);

        resampleImpulseResponse (stretched, irSampleRate, resampledIr, hostSampleRate);
        stretched.setSize (0, 0);

        if (g != 1.0f)
            resampledIr.applyGain (g);

        if (inverted)
            resampledIr.applyGain (-1.0f);

        if (rebuildShouldStop())
            return endRebuildEarly (true);

        // Has to follow the resampling, because the filters are set up for the host's rate.
        if (filtering)
            applyResponseFilter (resampledIr, type, cutoff, resonance);

        if (rebuildShouldStop())
            return endRebuildEarly (true);

        auto newLeft = std::make_unique<Convolver>();
        auto newRight = std::make_unique<Convolver>();
        const int length = resampledIr.getNumSamples();
        // Uses the block sizes of the last load; parameters don't change them.
        newLeft->init (headBlockSize, tailBlockSize, resampledIr.getReadPointer (0), length);
        newRight->init (headBlockSize, tailBlockSize, resampledIr.getReadPointer (numChannels >= 2 ? 1 : 0), length);

        // The last point at which a stop is honoured; after the swap the rebuild runs to its end.
        if (rebuildShouldStop())
            return endRebuildEarly (true);

        // Nothing convolves while rebuildDone is clear, so the old pair can go now.
        std::swap (left, newLeft);
        std::swap (right, newRight);
        newLeft.reset();
        newRight.reset();
    }
    catch (const std::bad_alloc&)
    {
        // The busy flag is held by hand here, not by a BusyScope, so this path has to give it
        // back.
        return endRebuildEarly (true);
    }

    loaded.store (true, std::memory_order_release);
    rebuildAbortRequested.store (false, std::memory_order_release);
    rebuildActive.store (false, std::memory_order_release);
    rebuildDone.store (true, std::memory_order_release);
    // Comes after the flags, so a load that takes the engine next doesn't have its own values
    // overwritten.
    releaseBusy();
    sendChangeMessage();
}

void ConvolverEngine::applyResponseFilter (juce::AudioBuffer<float>& response, int type, float cutoff, float resonance)
{
    static constexpr int modes[] = { StateVariableFilter::lowPass, StateVariableFilter::lowPass,
                                     StateVariableFilter::highPass, StateVariableFilter::highPass,
                                     StateVariableFilter::normalisedBandPass, StateVariableFilter::normalisedBandPass,
                                     StateVariableFilter::notch, StateVariableFilter::notch };
    // Types come in pairs: an even one runs one filter, the odd one after it runs two of the same
    // mode in series. Type 2 is a single high-pass, type 3 a double one. Outside 0 to 7 the
    // filters keep the mode they had and one pass is made.
    const bool inRange = type >= 0 && type < 8;
    const bool inSeries = inRange && (type % 2) == 1;

    for (auto& filter : filters)
    {
        filter.setSampleRate (hostSampleRate);

        if (inRange)
            filter.setType (modes[type]);

        // The filters carry state from sample to sample, so what the last response left behind is
        // cleared first.
        filter.reset();
        filter.setCutoff (cutoff);
        filter.setResonance (resonance);
        filter.updateCoefficients();
    }

    const int n = response.getNumSamples();
    auto* l = response.getWritePointer (0);
    auto* r = response.getNumChannels() >= 2 && irNumChannels >= 2 ? response.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        // The second argument picks the channel's own filter state, so left and right can take
        // turns in one filter.
        l[i] = filters[0].processSample (l[i], 0);

        if (r != nullptr)
            r[i] = filters[0].processSample (r[i], 1);

        if (inSeries)
        {
            l[i] = filters[1].processSample (l[i], 0);

            if (r != nullptr)
                r[i] = filters[1].processSample (r[i], 1);
        }
    }
}

} // namespace ostrel
