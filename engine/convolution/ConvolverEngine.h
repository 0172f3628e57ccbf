#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

#include "Convolver.h"
#include "../../core/parameters/LinearRamp.h"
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

    The engine sends a change message after each load and clear.
*/
class ConvolverEngine : public juce::ChangeBroadcaster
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
                              double hostSampleRate, double hostBlockSize, float gain);

    /** Scales the response (channels 0 and 1 are used), resamples it from its rate to
        the host rate and installs it in two new convolvers, with partitions chosen
        for the host block size (its integer part). Same waiting, result and failure
        as loadImpulseResponse(). */
    bool prepareImpulseResponse (const juce::AudioBuffer<float>& response, double responseSampleRate,
                                 double hostSampleRate, double hostBlockSize, float gain);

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
        than the prepared size are convolved in pieces. Audio thread; allocates
        nothing. */
    void processBlock (juce::AudioBuffer<float>& buffer, int numSamples, OstrelParameterBool& enable) noexcept;

    /** Clears the convolvers' signal history and keeps the response. Does nothing
        while not loaded, or while a load holds the engine (its new convolvers start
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

    /** The response at its own rate, after the gain or normalisation. */
    const juce::AudioBuffer<float>& getImpulseResponse() const noexcept          { return irBuffer; }

    /** The response at the host rate, as the convolvers hold it. */
    const juce::AudioBuffer<float>& getResampledImpulseResponse() const noexcept { return resampledIr; }

    /** The level the wet signal stands at or walks to (a handed-over level included). */
    float getWetLevelTarget() const noexcept;

    /** The smallest tail partition, whatever the block size. */
    static constexpr int minTailBlockSize = 8192;

    /** Head partition for a host block: the next power of two (128 for a negative size). */
    static int headBlockSizeFor (int hostBlockSize) noexcept;

private:
    class BusyScope;

    bool tryTakeBusy() noexcept;
    void releaseBusy() noexcept;
    bool takeBusyWaiting();
    bool install (const juce::AudioBuffer<float>& response, double responseSampleRate,
                  double hostSampleRate, double hostBlockSize, float gain);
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

    std::atomic<bool> busy { false };
    std::atomic<bool> resetting { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverEngine)
};

} // namespace ostrel
