#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "../parameters/LinearRamp.h"

namespace ostrel
{

/** The processor's fields that more than one thread touches: the current preset,
    the lock list with its text, the save counter, the input level, the window
    scale and the artwork's brightness and contrast.

    Every member takes the processor's callback lock itself (the lock the audio
    callback holds for every block), copies in or out and lets go; nothing it does
    under the lock calls the host or a listener, or allocates. Any thread but the
    audio thread, apart from applyInputLevel().
*/
class SharedFields
{
public:
    explicit SharedFields (const juce::CriticalSection& callbackLock) noexcept;

    //==============================================================================
    /** Full path of the preset file last loaded or saved, or what host state restored. */
    juce::String getCurrentPreset() const;
    void setCurrentPreset (juce::String path);

    /** Names (with blanks) of the locked parameters, and the same joined with "|":
        the two always agree. */
    juce::StringArray getLockedParameters() const;
    juce::String getLockedParametersText() const;
    void setLockedParameters (const juce::StringArray& names);

    //==============================================================================
    /** What host state carries besides the parameters. */
    struct HostFields
    {
        juce::String lockedParametersText;
        juce::String currentPreset;
        int saveCounter = 0;
    };

    /** Counts a host-state save and returns what it writes, in one locked section. */
    HostFields countSave();

    /** Replaces the three from a restored host state, in one locked section. */
    void restore (juce::String preset, int saveCounter, const juce::StringArray& lockedNames);

    int getSaveCounter() const;

    //==============================================================================
    /** Re-times the input-level ramp for a preparation and puts the level at full at once. */
    void prepareInputLevel (double sampleRate, double rampSeconds);

    /** Full level at once, the ramp's length unchanged. */
    void setInputLevelFull();

    /** A state coming in: silent from the next block's first sample... */
    void dipInputLevel();

    /** ...and back to full over the ramp's length once it is in. */
    void liftInputLevel();

    float getInputLevel() const;
    float getInputLevelTarget() const;

    /** Multiplies a stereo pair by the ramp. Audio thread, inside the block, where
        the caller already holds the callback lock. */
    void applyInputLevel (float* left, float* right, int numSamples) noexcept;

    /** True while the input-level ramp stands, at whatever level: a block then leaves it
        where it is. Audio thread, inside the block, as applyInputLevel(). */
    bool isInputLevelStanding() const noexcept;

    //==============================================================================
    /** The editor's size factor. */
    double getWindowScale() const;
    void setWindowScale (double scale);

    /** The artwork's adjustments, each -0.5..0.5. */
    struct Artwork
    {
        float brightness = 0.0f;
        float contrast = 0.0f;
    };

    Artwork getArtwork() const;
    void setArtwork (Artwork adjustments);
    void setBrightness (float brightness);
    void setContrast (float contrast);

private:
    struct LockList
    {
        juce::StringArray names;
        juce::String text;
    };

    // A list is never changed once made: a reader takes a reference under the lock and
    // copies outside it, a writer swaps a new one in, so no section allocates or frees.
    std::shared_ptr<const LockList> lockList() const;
    static std::shared_ptr<const LockList> makeLockList (const juce::StringArray& names);

    const juce::CriticalSection& lock;

    juce::String currentPreset;
    std::shared_ptr<const LockList> locks;
    int saveCounter = 0;
    LinearRamp inputLevel;
    double windowScale = 1.0;
    Artwork artwork;

    JUCE_DECLARE_NON_COPYABLE (SharedFields)
};

} // namespace ostrel
