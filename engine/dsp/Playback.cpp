/*
 * Moves an audio source from a file or a reader into one memory buffer and plays it back by adding
 * interpolated samples to a stereo signal. A threaded load walks loaderState from requested
 * (requestLoad) to running (prepare) to finished (updateLoaderState at a render), with loaderDone
 * as the signal between the two threads. startPlayback does the same reading on the calling thread
 * and skips those states. Both paths meet in readWholeSource, and each then sets the position and
 * speed for the new source.
 */
#include "Playback.h"

#include <cmath>
#include <limits>

namespace ostrel
{

Playback::Playback()
    : juce::Thread ("FilePlaybackThread")
{
    // The manager takes ownership of each format passed to it, so these are separate heap objects.
    // The true marks WAV as the default format.
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);

    gainRamp.setCurrentAndTargetValue (1.0f);
    // At 0.5 both balance factors in renderSample come to 1, so neither side is turned down.
    panRamp.setCurrentAndTargetValue (0.5f);
}

Playback::~Playback()
{
    stopThread (1000);
}

//==============================================================================
void Playback::setReader (std::unique_ptr<juce::AudioFormatReader> newReader)
{
    jassert (! isThreadRunning());
    reader = std::move (newReader);
}

bool Playback::setSource (const void* wavData, size_t numBytes)
{
    // The reader owns the stream, and the final true has the stream deleted even when no reader
    // can be made, so a failure leaks nothing.
    auto* stream = new juce::MemoryInputStream (wavData, numBytes, false);
    setReader (std::unique_ptr<juce::AudioFormatReader> (wavFormat.createReaderFor (stream, true)));
    return reader != nullptr;
}

void Playback::setFilePath (const juce::String& path)
{
    jassert (! isThreadRunning());
    filePath = path;
}

void Playback::setResourceKey (const juce::String& key)
{
    jassert (! isThreadRunning());
    resourceKey = key;
}

void Playback::requestLoad() noexcept
{
    playing = false;
    loaderState = LoaderState::requested;
}

//==============================================================================
void Playback::prepare (double sampleRate)
{
    hostSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;

    // While the loader runs it owns the source's rate and length; the take-over
    // works the speed out from them with the rate set here.
    const bool sourceIsStable = loaderState.load() != LoaderState::running;

    if (sourceIsStable)
    {
        // The speed has to be current first, since setLoopCrossfade divides by it.
        applySourceRate();
        setLoopCrossfade (crossfadeMs);
    }

    gainRamp.reset (hostSampleRate, 0.01);
    panRamp.reset (hostSampleRate, 0.01);

    if (sourceIsStable)
        setLoopCrossfade (crossfadeMs);

    startRequestedLoad();
}

// Runs on the thread that calls prepare() and can block it for up to a second. On a timeout or a
// failed thread start the state stays at requested, so the next prepare() tries again.
void Playback::startRequestedLoad()
{
    if (loaderState.load() != LoaderState::requested)
        return;

    // A previous pass may still be on its way out after raising loaderDone.
    if (isThreadRunning() && ! waitForThreadToExit (1000))
        return;

    // Cleared before the thread starts: a short load could otherwise raise the flag first and have
    // it wiped here, and the take-over would never happen.
    loaderDone = false;

    if (startThread (juce::Thread::Priority::highest))
        loaderState = LoaderState::running;
}

void Playback::startPlayback (bool startPlaying)
{
    if (! readWholeSource())
        return;

    position = 0.0;
    applySourceRate();
    setLoopCrossfade (crossfadeMs);
    playing = startPlaying;
    loaded = true;
    setLoopCrossfade (crossfadeMs);
}

bool Playback::readWholeSource()
{
    if (reader == nullptr)
    {
        playing = false;
        loaded = false;
        return false;
    }

    numChannels = (int) reader->numChannels;
    // The reader's 64-bit length is clamped to the int range used for the buffer and the indices.
    lengthInSamples = (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), reader->lengthInSamples);
    fileSampleRate = reader->sampleRate;

    buffer.setSize (numChannels, lengthInSamples);
    buffer.clear();

    if (numChannels > 0 && lengthInSamples > 0)
        reader->read (buffer.getArrayOfWritePointers(), numChannels, 0, lengthInSamples);

    return true;
}

void Playback::applySourceRate() noexcept
{
    // Source samples per host sample: a 44100 Hz source at a 48000 Hz host gives 0.91875. The
    // floor of 0.001 below keeps the position moving forward.
    rateRatio = fileSampleRate / hostSampleRate;
    pitch = (double) (float) pitch;
    speed = juce::jmax (0.001, pitch * rateRatio);
}

//==============================================================================
void Playback::run()
{
    playing = false;
    loaded = false;

    if (! threadShouldExit())
    {
        // An empty path or a directory falls back to the reader that was handed in.
        if (filePath.isEmpty() || juce::File (filePath).isDirectory())
        {
            if (readWholeSource())
                loaded = true;
        }
        else
        {
            loadFromFile();
        }
    }

    // Raised after a failed or abandoned load too, so the state can leave running; loaded then
    // stays false and updateLoaderState does not start playing.
    loaderDone.store (true, std::memory_order_release);
}

void Playback::loadFromFile()
{
    const juce::File file (filePath);

    if (file.getFileExtension() != ".kvw")
    {
        reader.reset (formatManager.createReaderFor (file));

        // An unreadable file leaves a null reader, which readWholeSource turns into false.
        if (! threadShouldExit() && readWholeSource())
            loaded = true;

        return;
    }

    if (resourceKey.isEmpty())
    {
        keyMissing = true;
        return;
    }

    // No decoder for the encoded resources is built in: this product ships its
    // audio as plain embedded WAV data, so an encoded file loads nothing.
    keyMissing = false;
}

void Playback::updateLoaderState() noexcept
{
    if (loaderState.load (std::memory_order_relaxed) != LoaderState::running
         || ! loaderDone.load (std::memory_order_acquire))
        return;

    // Must come before randomizeStart(), which only postpones the move while the state is running.
    // The reset to 0 also precedes it, or the random place would be lost.
    loaderState = LoaderState::finished;

    if (loaded.load())
    {
        position = 0.0;
        applySourceRate();
        setLoopCrossfade (crossfadeMs);
    }

    if (randomStartPending.load())
        randomizeStart();

    if (loaded.load())
        playing = true;
}

//==============================================================================
void Playback::randomizeStart()
{
    // Until the audio thread has taken a load over, the loader owns the source.
    if (! loaded.load() || loaderState.load() == LoaderState::running)
    {
        randomStartPending = true;
        return;
    }

    // For 1000 samples nextInt (899) gives 0 to 898, so the position lands between 1 and 899.
    // Sources of 100 samples or fewer keep their position.
    if (lengthInSamples > 100)
        position = 1.0 + random.nextInt (juce::jmax (1, lengthInSamples - 101));

    randomStartPending = false;
}

void Playback::setLoopCrossfade (double milliseconds)
{
    // Stores the requested time before it is shortened for the speed, so calling again with
    // crossfadeMs does not shorten it twice.
    crossfadeMs = milliseconds;

    if (milliseconds <= 0.0)
    {
        crossfadeOn = false;
        crossfadeLength = 0;
        crossfadeStart = lengthInSamples;
        return;
    }

    crossfadeOn = true;

    if (speed > 1.0)
        milliseconds /= speed;

    if (lengthInSamples <= 4)
    {
        crossfadeOn = false;
        return;
    }

    crossfadeLength = juce::jmax (2, (int) std::lround (milliseconds * 0.001 * hostSampleRate));

    // Keeps the fade under half the source. At 48000 Hz and speed 1, 10 ms is 480 samples; with a
    // 600-sample source that becomes 298, the start 302 and the step 1/298.
    if (crossfadeLength >= lengthInSamples / 2)
    {
        crossfadeLength = juce::jmax (2, lengthInSamples / 2 - 2);
        milliseconds = crossfadeLength * 1000.0 / hostSampleRate;
    }

    crossfadeStart = lengthInSamples - crossfadeLength;

    for (auto& ramp : crossfadeRamps)
    {
        ramp.step = (float) (1.0 / (hostSampleRate * milliseconds / 1000.0));
        ramp.gain = 1.0f;
    }
}

//==============================================================================
void Playback::renderSample (float& left, float& right) noexcept
{
    updateLoaderState();

    if (! playing.load (std::memory_order_relaxed) || numChannels <= 0 || lengthInSamples <= 0)
        return;

    const float g = gainRamp.getNextValue();

    // A silent player keeps its place.
    if (! (g > 0.0f))
        return;

    // Position 10.25 reads samples 10 and 11, weighted 0.75 and 0.25. When looping, the last
    // sample blends with sample 0; otherwise playback ends there, as it has no right neighbour.
    const int i = (int) position;
    int j = i + 1;

    if (looping)
    {
        ended = false;

        if (j >= lengthInSamples)
            j -= lengthInSamples;
    }
    else if (j >= lengthInSamples)
    {
        ended = true;
        return;
    }

    const float f = (float) (position - i);
    const float* first = buffer.getReadPointer (0);
    // A mono source feeds both sides from channel 0.
    const float* second = buffer.getReadPointer (numChannels > 1 ? 1 : 0);

    float outLeft = (first[i] * (1.0f - f) + first[j] * f) * g;
    float outRight = (second[i] * (1.0f - f) + second[j] * f) * g;

    // The balance shapes the player's own output, never the signal it is added to.
    const float p = panRamp.getNextValue();

    // Only the side away from the pan is lowered: p = 0.25 halves the right and leaves the left at
    // full level.
    if (p < 0.5f)
        outRight *= 2.0f * p;
    else
        outLeft *= 2.0f * (1.0f - p);

    left += outLeft;
    right += outRight;

    position += speed;

    if (position >= lengthInSamples)
    {
        if (looping)
        {
            // The fraction carries over; fmod also keeps a source shorter than one
            // step inside its bounds.
            position = std::fmod (position, (double) lengthInSamples);
            ended = false;
        }
        else
        {
            ended = true;
        }
    }
}

void Playback::renderAdd (float* left, float* right, int numSamples) noexcept
{
    // A player whose gain stands at 0 adds nothing and keeps its place (renderSample
    // returns before moving); one look at the loader serves the whole block.
    if (isMuted() && numSamples > 0)
    {
        updateLoaderState();
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        renderSample (left[i], right[i]);
}

bool Playback::isMuted() noexcept
{
    // Taken first, so that a newly posted gain ends the mute before renderAdd skips the block.
    gainRamp.takePendingTarget();
    return ! gainRamp.isSmoothing() && ! (gainRamp.getTargetValue() > 0.0f);
}

void Playback::snapRamps() noexcept
{
    gainRamp.takePendingTarget();
    panRamp.takePendingTarget();
    gainRamp.setCurrentAndTargetValue (gainRamp.getTargetValue());
    panRamp.setCurrentAndTargetValue (panRamp.getTargetValue());
}

} // namespace ostrel
