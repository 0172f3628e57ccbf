#pragma once

#include <array>
#include <atomic>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

#include "../../core/parameters/LinearRamp.h"
#include "../../core/processor/FadeRamp.h"

namespace ostrel
{

/** A looping sample player: holds a whole source in memory, reads it at the speed
    that corrects for the source's and the host's sample rates, interpolates
    linearly and adds the result, scaled by a smoothed gain, to a stereo signal.

    The source is read on the player's own thread ("FilePlaybackThread"). A load is
    requested by the owner, started by prepare() (creating a thread is no work for
    the audio thread) and taken over by the audio thread at the first render after
    the thread has finished; until then the renders add nothing. The take-over is also where the playback speed for the loaded source
    is worked out, so a preparation that happens while the thread is still reading
    cannot leave a speed for the wrong rate behind.

    Who calls what:
    - the owner, while no audio renders: setReader(), setSource(), setFilePath(),
      setResourceKey(), setLooping(), requestLoad(), startPlayback();
    - preparation, while no audio renders: prepare();
    - the audio thread: the renders, setGain(), setPan(), snapRamps(), randomizeStart().
*/
class Playback : public juce::Thread
{
public:
    enum class LoaderState
    {
        idle,
        finished,
        requested,
        running
    };

    Playback();

    /** Stops a running load, waiting up to a second for the thread. */
    ~Playback() override;

    //==============================================================================
    /** Takes the source to load; replaces (and deletes) the previous reader. */
    void setReader (std::unique_ptr<juce::AudioFormatReader> newReader);

    /** Makes the reader with the player's WAV format over a memory block that is not
        copied (it must outlive the player). Returns false, and keeps no reader, when
        the data is no readable WAV file. */
    bool setSource (const void* wavData, size_t numBytes);

    /** A file to load instead of the reader; empty means "use the reader". */
    void setFilePath (const juce::String& path);

    /** The key for the product's encoded resource files (".kvw"). */
    void setResourceKey (const juce::String& key);

    void setLooping (bool shouldLoop) noexcept  { looping = shouldLoop; }

    /** Asks for the source to be loaded on the loader thread; the next prepare()
        starts it. Playing stops until the load is taken over. */
    void requestLoad() noexcept;

    //==============================================================================
    /** Re-times the ramps for the host rate and, unless a load is running, works
        out the speed for the loaded source. Starts a requested load. */
    void prepare (double sampleRate);

    /** Reads the reader's whole source at once, on the calling thread. */
    void startPlayback (bool startPlaying);

    /** Moves to a random place in the source, or marks the move to happen as soon as
        the source is loaded. */
    void randomizeStart();

    /** Derives the loop crossfade's length for the loaded source. */
    void setLoopCrossfade (double milliseconds);

    /** Takes a finished load over; runs at the head of every rendered sample. */
    void updateLoaderState() noexcept;

    //==============================================================================
    /** Renders one sample pair and adds it to the two values. */
    void renderSample (float& left, float& right) noexcept;

    /** Renders numSamples pairs and adds them to the two arrays. */
    void renderAdd (float* left, float* right, int numSamples) noexcept;

    //==============================================================================
    void setGain (float target) noexcept    { gainRamp.setTargetValue (target); }

    /** 0 = left only, 0.5 = centre, 1 = right only. */
    void setPan (float target) noexcept     { panRamp.setTargetValue (target); }

    /** Ends both ramps' walks at their targets. */
    void snapRamps() noexcept;

    /** True while the gain stands at 0 (or below): a render then adds nothing and the player keeps its
        place, with only the loader's hand-over to look at. Takes a posted gain first. */
    bool isMuted() noexcept;

    //==============================================================================
    bool isPlaying() const noexcept             { return playing.load(); }
    bool isLoaded() const noexcept              { return loaded.load(); }
    bool hasEnded() const noexcept              { return ended; }
    bool isKeyMissing() const noexcept          { return keyMissing.load(); }
    LoaderState getLoaderState() const noexcept { return loaderState.load(); }

    double getPosition() const noexcept         { return position; }
    double getSpeed() const noexcept            { return speed; }
    double getHostSampleRate() const noexcept   { return hostSampleRate; }
    double getFileSampleRate() const noexcept   { return fileSampleRate; }
    int getNumChannels() const noexcept         { return numChannels; }
    int getLengthInSamples() const noexcept     { return lengthInSamples; }
    float getGainTarget() const noexcept        { return gainRamp.getTargetValue(); }

    bool isCrossfadeOn() const noexcept         { return crossfadeOn; }
    int getCrossfadeLength() const noexcept     { return crossfadeLength; }
    int getCrossfadeStart() const noexcept      { return crossfadeStart; }
    float getCrossfadeStep() const noexcept     { return crossfadeRamps[0].step; }

private:
    void run() override;

    /** The loading half of startPlayback(): the whole source into the buffer. */
    bool readWholeSource();

    /** The speed for the loaded source at the host rate. */
    void applySourceRate() noexcept;

    void loadFromFile();
    void startRequestedLoad();

    double position = 0.0;
    double speed = 1.0;
    double pitch = 1.0;
    double hostSampleRate = 44100.0;
    double fileSampleRate = 44100.0;
    double rateRatio = 1.0;
    int numChannels = 0;
    int lengthInSamples = 0;
    std::atomic<LoaderState> loaderState { LoaderState::idle };

    juce::AudioBuffer<float> buffer;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;
    juce::OggVorbisAudioFormat oggFormat;
    juce::AudioFormatManager formatManager;
    juce::String filePath;
    std::atomic<bool> randomStartPending { false };

    LinearRamp gainRamp;
    LinearRamp panRamp;

    bool looping = false;
    bool ended = false;
    double crossfadeMs = 0.0;
    int crossfadeLength = 1;
    int crossfadeStart = 1;
    bool crossfadeOn = false;
    std::array<FadeRamp, 4> crossfadeRamps {};

    std::atomic<bool> playing { false };
    std::atomic<bool> loaded { false };
    juce::Random random;
    juce::String resourceKey;
    std::atomic<bool> keyMissing { false };

    // Raised (release) by the loader thread as its last act; the audio thread's
    // acquire of it is the hand-over of the source fields above.
    std::atomic<bool> loaderDone { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Playback)
};

} // namespace ostrel
