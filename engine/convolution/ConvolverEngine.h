#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

#include <juce_events/juce_events.h>

#include "Convolver.h"
#include "IrFadeEnvelope.h"
#include "../dsp/StateVariableFilter.h"
#include "../../core/parameters/LinearRamp.h"
#include "../../core/processor/FadeRamp.h"
#include "../../core/parameters/OstrelParameterBool.h"

namespace ostrel
{

/** A stereo convolution effect with a response read from an audio file in memory.

    A load reads the file (WAV, AIFF or Ogg Vorbis), scales it by a given gain or
    normalises it to unit energy, resamples it to the host rate and installs it in
    two new zero-latency convolvers, one per channel (a mono response feeds both).
    processBlock() then replaces the signal by the convolved one at the wet level,
    crossfaded with the input by the line's Enable switch.

    Threads. processBlock() runs on the audio thread. A load runs on the thread that
    calls it; while it runs the engine is busy and not loaded, and processBlock()
    passes its input without touching the convolvers. The owner clears the loaded
    flag on the audio thread before it hands a load to another thread, so that no
    block can still be using the convolvers that the load replaces. Loads and
    resets take the busy flag with compare-and-exchange, so two of them never work
    on the engine at once. Loaded is published with release order once the new
    convolvers are complete.

    Editing. The engine can rebuild the loaded response from the editing fields
    below (trim, pre-filter, stretch, reverse, fades, gain, polarity, filter) on
    its own thread. A rebuild is set going by the timer or by the rebuild
    countdown; processBlock() then fades the output out over 25 ms, starts the
    thread, passes the input faded out while the rebuild works, and fades back in
    once the new convolvers (or, after an abort, the old ones) are in use. The
    rebuild holds the busy flag and publishes its convolvers like a load. It
    always starts again from the loaded response, which it never changes. The
    audio thread never waits for the rebuild thread: a thread that still runs is
    asked to exit and looked at again in a later block.

    The engine sends a change message after each load, rebuild and clear.
*/
class ConvolverEngine : public juce::Timer,
                        public juce::Thread,
                        public juce::ChangeBroadcaster
{
public:
    ConvolverEngine();
    ~ConvolverEngine() override;

    //==============================================================================
    /** Reads a file held in memory (not copied, only read during the call) and
        installs it as by prepareImpulseResponse(). A gain of 0 or less normalises.
        Waits up to 15 x 110 ms for the engine to be free and then does nothing.
        Data that no registered format reads leaves the engine not loaded.
        Returns true when the response was installed. Throws std::bad_alloc when
        memory runs out; the engine is then not loaded and free again. */
    bool loadImpulseResponse (const void* data, juce::uint64 numBytes,
                              double hostSampleRate, double hostBlockSize, float responseGain);

    /** Scales the response (channels 0 and 1 are used), resamples it from its rate to
        the host rate and installs it in two new convolvers, with partitions chosen
        for the host block size (its integer part). Same waiting, result and failure
        as loadImpulseResponse(). */
    bool prepareImpulseResponse (const juce::AudioBuffer<float>& response, double responseSampleRate,
                                 double hostSampleRate, double hostBlockSize, float responseGain);

    /** Lagrange resampling of channels 0 and 1 from one rate to another, scaled by the
        rate ratio so that the convolution's loudness doesn't depend on the host rate.
        Equal rates copy. Used by the loads; not while a load runs. */
    void resampleImpulseResponse (const juce::AudioBuffer<float>& source, double sourceRate,
                                  juce::AudioBuffer<float>& destination, double destinationRate);

    /** True once the engine is not busy: at once, or after up to 15 waits of 110 ms. */
    bool waitForEngineIdle() const;

    //==============================================================================
    /** Replaces the first n samples of channels 0 and 1 by
        in + (wet level x convolved - in) x enable ramp, in place. Without a ready
        response the buffer passes untouched and neither ramp moves. Blocks longer
        than the prepared size are convolved in pieces. Also runs the rebuild steps,
        at most one step a block, and fades the whole buffer out and in around a
        rebuild; with no rebuild under way it adds nothing. Audio thread; allocates
        nothing (starting the rebuild thread aside). */
    void processBlock (juce::AudioBuffer<float>& buffer, int numSamples, OstrelParameterBool& enable) noexcept;

    /** True when a block of silence through processBlock() would give silence and leave the
        engine as it stands: no clear asked for, no rebuild or countdown under way, and either
        nothing to convolve with or convolvers holding only zeros while the wet level and the
        Enable ramp stand (a posted value is taken first, as processBlock() takes it). Audio thread. */
    bool isQuiet (OstrelParameterBool& enable) noexcept;

    /** Clears the convolvers' signal history and keeps the response, and drops a
        rebuild that has not started its thread. Does nothing while not loaded, or
        while a load or a rebuild holds the engine (its new convolvers start
        without history). Not while processBlock() runs on another thread. */
    void reset() noexcept;

    /** Drops the response: the engine passes its input from now on. Frees the
        convolvers and starts two empty ones; not on the audio thread, and not
        while processBlock() runs. */
    void clearImpulseResponse();

    /** Asks the audio thread to stop convolving at its next block; any thread.
        The audio thread only drops the loaded flag (it frees nothing); the next
        load or clearImpulseResponse() releases the old convolvers. */
    void requestClear() noexcept  { clearRequested.store (true, std::memory_order_release); }

    /** Hands a new wet level to the audio thread, which walks there over 10 ms;
        a load that follows starts at it. Any thread. */
    void setWetLevel (double level) noexcept;

    /** Stops the convolution at once; the owner's audio thread, before handing a load elsewhere. */
    void clearLoadedFlag() noexcept  { loaded.store (false, std::memory_order_release); }

    bool isLoaded() const noexcept     { return loaded.load (std::memory_order_acquire); }
    bool isBusy() const noexcept       { return busy.load (std::memory_order_acquire); }
    bool isResetting() const noexcept  { return resetting.load (std::memory_order_acquire); }

    //==============================================================================
    /** The rebuild itself; the body of the engine's thread. Aborts without a change
        when the engine stays busy for 15 waits of 110 ms, when nothing is loaded or
        when asked to exit. */
    void rebuildFromParameters();

    /** Ends a rebuild early; the engine goes on with the convolvers it has. A running
        rebuild stops at its next check and only then frees the engine, so nothing
        else can work on the engine while the rebuild still does. Any thread. */
    void abortRebuild() noexcept;

    /** Starts a rebuild once this many more samples have been processed with no
        rebuild under way; 0 starts one at the next block. Any thread. */
    void setRebuildCountdown (int numSamples) noexcept  { rebuildCountdown.store (numSamples, std::memory_order_release); }

    /** A rebuild's steps, in the order it takes them. */
    enum class RebuildState { idle, requested, fadingOut, rebuilding, fadingIn };

    RebuildState getRebuildState() const noexcept  { return rebuildState.load (std::memory_order_acquire); }
    bool isRebuildDone() const noexcept     { return rebuildDone.load (std::memory_order_acquire); }
    int getRebuildCountdown() const noexcept { return rebuildCountdown.load (std::memory_order_acquire); }

    /** Asks for a rebuild on the third tick at the earliest, and then on the first
        tick that finds no rebuild under way. */
    void timerCallback() override;

    void run() override;

    static constexpr int countdownOff = -9999999;

    //==============================================================================
    // Editing fields, read once at the start of each rebuild. A negative gain,
    // stretch, trimStart or trimEnd means not set (1, 0.5, 0 and 1). Any thread.

    IrFadeEnvelope fadeEnvelope;
    std::atomic<float> gain { -1.0f };
    std::atomic<float> stretch { -1.0f };            // 0..1; 0.5 keeps the length, 0 lengthens 8 times, 1 halves it
    std::atomic<float> trimStart { -1.0f };          // fraction of the length
    std::atomic<float> trimEnd { -1.0f };
    std::atomic<bool> reverse { false };
    std::atomic<bool> invert { false };
    std::atomic<bool> filterOn { false };
    std::atomic<int> filterType { -1 };              // 0..7: low-, high-, band-pass, notch; odd types two in series
    std::atomic<float> filterCutoff { 20000.0f };
    std::atomic<float> filterResonance { 0.707f };
    std::atomic<bool> preFilterOn { false };
    std::atomic<int> preFilterLength { 100 };        // leading samples the pre-filter processes
    std::atomic<float> preFilterCutoff { 20000.0f };
    std::atomic<bool> stretchInSemitones { false };  // stretch as an interval of up to three octaves each way

    //==============================================================================
    // What the last load installed. Not while a load or a block runs on another thread.

    int getHeadBlockSize() const noexcept          { return headBlockSize; }
    int getTailBlockSize() const noexcept          { return tailBlockSize; }
    int getHostBlockSize() const noexcept          { return hostBlockSize; }
    double getHostSampleRate() const noexcept      { return hostSampleRate; }
    int getIrNumChannels() const noexcept          { return irNumChannels; }
    int getIrNumSamples() const noexcept           { return irNumSamples; }
    double getIrSampleRate() const noexcept        { return irSampleRate; }
    double getAppliedGain() const noexcept         { return appliedGain; }
    int getWetBufferSize() const noexcept          { return wetBuffer.getNumSamples(); }

    /** How many of the two convolvers run a tail stage on a thread of their own: none
        unless the response is longer than two tail partitions. */
    int getBackgroundThreadCount() const noexcept  { return (int) left->hasBackgroundThread() + (int) right->hasBackgroundThread(); }

    /** The response at its own rate, after the gain or normalisation. */
    const juce::AudioBuffer<float>& getImpulseResponse() const noexcept          { return irBuffer; }

    /** The response at the host rate, as the convolvers hold it (after a rebuild, the rebuilt one). */
    const juce::AudioBuffer<float>& getResampledImpulseResponse() const noexcept { return resampledIr; }

    /** The level the wet signal stands at or walks to (a handed-over level included). */
    float getWetLevelTarget() const noexcept;

    /** The smallest tail partition, whatever the block size. */
    static constexpr int minTailBlockSize = 8192;

    /** Head partition for a host block: the next power of two (128 for a negative size). */
    static int headBlockSizeFor (int hostBlockSize) noexcept;

protected:
    /** Called at each point where a rebuild looks for a request to exit; does nothing here. */
    virtual void rebuildCheckpoint() {}

private:
    class BusyScope;

    bool stopRequested() const;
    bool rebuildShouldStop();
    void endRebuildEarly (bool holdsBusy) noexcept;
    void runRebuildSteps() noexcept;
    void runCountdown (int numSamples) noexcept;
    void applyResponseFilter (juce::AudioBuffer<float>& response, int type, float cutoff, float resonance);

    bool tryTakeBusy() noexcept;
    void releaseBusy() noexcept;
    bool takeBusyWaiting();
    bool install (const juce::AudioBuffer<float>& response, double responseSampleRate,
                  double hostSampleRate, double hostBlockSize, float responseGain);
    void takePendingWetLevel() noexcept;
    void convolve (float* left, float* right, int numSamples, OstrelParameterBool& enable) noexcept;

    std::atomic<bool> clearRequested { false };

    double hostSampleRate = 44100.0;
    double irSampleRate = 44100.0;
    int hostBlockSize = 0;
    int irNumChannels = 0;
    int irNumSamples = 0;
    int headBlockSize = 256;
    int tailBlockSize = 512;

    LinearRamp wetLevel;
    std::atomic<float> pendingWetLevel { 1.0f };
    std::atomic<bool> wetLevelPending { false };
    double appliedGain = 1.0;

    juce::AudioBuffer<float> irBuffer;
    juce::AudioBuffer<float> resampledIr;
    juce::AudioBuffer<float> wetBuffer { 2, 4096 };
    juce::AudioBuffer<float> readBuffer;

    std::atomic<bool> loaded { false };
    std::unique_ptr<Convolver> left, right;

    juce::AudioFormatManager formatManager;
    juce::LagrangeInterpolator interpolators[2];

    StateVariableFilter filters[2];
    StateVariableFilter preFilter;

    std::atomic<int> timerTicks { 0 };
    std::atomic<int> rebuildCountdown { countdownOff };
    std::atomic<RebuildState> rebuildState { RebuildState::idle };
    std::atomic<bool> rebuildDone { false };
    std::atomic<bool> rebuildActive { false };
    std::atomic<bool> rebuildAbortRequested { false };
    std::atomic<float> fadeStep { 1.0f / (44100.0f * 0.025f) };
    FadeRamp fadeInRamp;
    FadeRamp fadeOutRamp;

    std::atomic<bool> busy { false };
    std::atomic<bool> resetting { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverEngine)
};

} // namespace ostrel
