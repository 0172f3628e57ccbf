#include "ConvolverEngine.h"

#include <climits>
#include <cmath>

namespace ostrel
{

namespace
{
    constexpr int idleWaits = 15;
    constexpr juce::uint32 idleWaitMs = 110;
    constexpr double wetLevelRampSeconds = 0.01;
    constexpr double minNormalisation = 0.005;
    constexpr double maxNormalisation = 2.0;

    // Beyond this a block size is no host's; it only has to stay a valid int.
    constexpr double maxHostBlockSize = 1 << 20;

    // About 87 s at 192 kHz: anything longer is a broken file, not a response.
    constexpr double maxResampledLength = 1 << 24;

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
    explicit BusyScope (ConvolverEngine& e) noexcept : engine (e) {}
    ~BusyScope()                                      { engine.releaseBusy(); }

private:
    ConvolverEngine& engine;

    JUCE_DECLARE_NON_COPYABLE (BusyScope)
};

//==============================================================================
ConvolverEngine::ConvolverEngine()
{
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
   #if JUCE_USE_OGGVORBIS
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);
   #endif

    left = std::make_unique<Convolver>();
    right = std::make_unique<Convolver>();

    wetBuffer.clear();
    wetLevel.reset (44100.0, wetLevelRampSeconds);
    wetLevel.setCurrentAndTargetValue (1.0f);
}

ConvolverEngine::~ConvolverEngine() = default;

//==============================================================================
bool ConvolverEngine::tryTakeBusy() noexcept
{
    bool expected = false;
    return busy.compare_exchange_strong (expected, true, std::memory_order_acquire, std::memory_order_relaxed);
}

void ConvolverEngine::releaseBusy() noexcept
{
    busy.store (false, std::memory_order_release);
}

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
    pendingWetLevel.store ((float) level, std::memory_order_relaxed);
    wetLevelPending.store (true, std::memory_order_release);
}

void ConvolverEngine::takePendingWetLevel() noexcept
{
    if (wetLevelPending.load (std::memory_order_relaxed) && wetLevelPending.exchange (false, std::memory_order_acquire))
        wetLevel.setTargetValue (pendingWetLevel.load (std::memory_order_relaxed));
}

float ConvolverEngine::getWetLevelTarget() const noexcept
{
    return wetLevelPending.load (std::memory_order_acquire) ? pendingWetLevel.load (std::memory_order_relaxed)
                                                             : wetLevel.getTargetValue();
}

//==============================================================================
bool ConvolverEngine::loadImpulseResponse (const void* data, juce::uint64 numBytes,
                                           double newHostSampleRate, double newHostBlockSize, float gain)
{
    if (! takeBusyWaiting())
        return false;

    const BusyScope scope (*this);
    loaded.store (false, std::memory_order_release);

    if (data == nullptr || numBytes == 0)
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (
        std::make_unique<juce::MemoryInputStream> (data, (size_t) numBytes, false)));

    if (reader == nullptr || reader->numChannels < 1 || ! (reader->sampleRate > 0.0)
        || reader->lengthInSamples < 1 || reader->lengthInSamples > INT_MAX)
        return false;

    const int numSamples = (int) reader->lengthInSamples;
    readBuffer.setSize ((int) reader->numChannels, numSamples, false, false, true);
    readBuffer.clear();
    reader->read (&readBuffer, 0, numSamples, 0, true, true);

    return install (readBuffer, reader->sampleRate, newHostSampleRate, newHostBlockSize, gain);
}

bool ConvolverEngine::prepareImpulseResponse (const juce::AudioBuffer<float>& response, double responseSampleRate,
                                              double newHostSampleRate, double newHostBlockSize, float gain)
{
    if (! takeBusyWaiting())
        return false;

    const BusyScope scope (*this);
    loaded.store (false, std::memory_order_release);

    return install (response, responseSampleRate, newHostSampleRate, newHostBlockSize, gain);
}

bool ConvolverEngine::install (const juce::AudioBuffer<float>& response, double responseSampleRate,
                               double newHostSampleRate, double newHostBlockSize, float gain)
{
    const int numChannels = response.getNumChannels();
    const int numSamples = response.getNumSamples();

    if (numChannels < 1 || numSamples < 1 || ! (responseSampleRate > 0.0) || ! (newHostSampleRate > 0.0)
        || (double) numSamples * newHostSampleRate / responseSampleRate > maxResampledLength)
        return false;

    // Nothing processes this engine while it is not loaded, so its level can be re-timed here.
    takePendingWetLevel();
    wetLevel.reset (newHostSampleRate, wetLevelRampSeconds);

    const double block = std::isnan (newHostBlockSize) ? 0.0 : juce::jlimit (-1.0, maxHostBlockSize, newHostBlockSize);
    hostBlockSize = (int) block;
    const int head = headBlockSizeFor (hostBlockSize);
    const int tail = juce::jmax (minTailBlockSize, 2 * head);

    if (hostBlockSize > wetBuffer.getNumSamples())
    {
        wetBuffer.setSize (2, hostBlockSize + 1);
        wetBuffer.clear();
    }

    hostSampleRate = newHostSampleRate;

    irNumChannels = numChannels;
    irSampleRate = responseSampleRate;
    irNumSamples = numSamples;
    irBuffer.setSize (numChannels, numSamples, false, false, true);
    irBuffer.clear();

    for (int ch = 0; ch < juce::jmin (2, numChannels); ++ch)
        irBuffer.copyFrom (ch, 0, response, ch, 0, numSamples);

    if (gain > 0.0f)
    {
        irBuffer.applyGain (gain);
        appliedGain = gain;
    }
    else
    {
        // Unit energy; the louder channel decides, so a stereo response keeps its balance.
        double factor = 1.0 / std::sqrt (energyOf (irBuffer.getReadPointer (0), numSamples));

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
    newRight->init (head, tail, resampledIr.getReadPointer (numChannels >= 2 ? 1 : 0), length);

    std::swap (left, newLeft);
    std::swap (right, newRight);
    newLeft.reset();
    newRight.reset();

    headBlockSize = head;
    tailBlockSize = tail;
    loaded.store (true, std::memory_order_release);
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

    const double ratio = sourceRate / destinationRate;
    const int sourceLength = source.getNumSamples();
    const int length = (int) std::ceil ((double) sourceLength / ratio);

    destination.setSize (source.getNumChannels(), length, false, false, true);
    destination.clear();

    for (int ch = 0; ch < juce::jmin (2, source.getNumChannels()); ++ch)
    {
        auto& interpolator = interpolators[ch];
        interpolator.reset();

        // Past the source's end the interpolator is fed silence, never what lies beyond it.
        interpolator.process (ratio, source.getReadPointer (ch), destination.getWritePointer (ch),
                              length, sourceLength, 0);
    }

    destination.applyGain ((float) ratio);
}

//==============================================================================
void ConvolverEngine::processBlock (juce::AudioBuffer<float>& buffer, int numSamples, OstrelParameterBool& enable) noexcept
{
    if (clearRequested.load (std::memory_order_relaxed) && clearRequested.exchange (false, std::memory_order_acquire))
    {
        loaded.store (false, std::memory_order_release);
        return;
    }

    if (! loaded.load (std::memory_order_acquire) || ! left->isReady() || ! right->isReady())
        return;

    if (buffer.getNumChannels() < 2)
        return;

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    takePendingWetLevel();

    auto* bufferLeft = buffer.getWritePointer (0);
    auto* bufferRight = buffer.getWritePointer (1);
    const int piece = wetBuffer.getNumSamples();

    for (int start = 0; start < numSamples; start += piece)
        convolve (bufferLeft + start, bufferRight + start, juce::jmin (piece, numSamples - start), enable);
}

void ConvolverEngine::convolve (float* bufferLeft, float* bufferRight, int numSamples, OstrelParameterBool& enable) noexcept
{
    auto* wetLeft = wetBuffer.getWritePointer (0);
    auto* wetRight = wetBuffer.getWritePointer (1);

    left->process (bufferLeft, wetLeft, numSamples);
    right->process (bufferRight, wetRight, numSamples);

    auto& enableRamp = enable.ramp;

    for (int i = 0; i < numSamples; ++i)
    {
        const float a = enableRamp.getNextValue();
        const float w = wetLevel.getNextValue();
        bufferLeft[i] += (w * wetLeft[i] - bufferLeft[i]) * a;
        bufferRight[i] += (w * wetRight[i] - bufferRight[i]) * a;
    }
}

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
        resetting.store (false, std::memory_order_release);
    }
}

void ConvolverEngine::clearImpulseResponse()
{
    if (! takeBusyWaiting())
        return;

    const BusyScope scope (*this);
    loaded.store (false, std::memory_order_release);

    auto emptyLeft = std::make_unique<Convolver>();
    auto emptyRight = std::make_unique<Convolver>();
    std::swap (left, emptyLeft);
    std::swap (right, emptyRight);
    emptyLeft.reset();
    emptyRight.reset();

    resampledIr.setSize (2, 1);
    resampledIr.clear();
    clearRequested.store (false, std::memory_order_release);
    sendChangeMessage();
}

} // namespace ostrel
