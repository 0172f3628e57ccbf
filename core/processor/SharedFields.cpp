/*
 * Lets other threads share a few values with the audio callback by holding its lock just long
 * enough to copy or swap. Lock lists are built before the lock is taken. The input level is timed
 * by prepareInputLevel(), dropped and raised by the dip and lift calls, and moved along by
 * applyInputLevel(), which takes no lock itself.
 */
#include "SharedFields.h"

namespace ostrel
{

// Keeps a reference to the lock, which must outlive this object. The list starts empty rather than
// null, so readers can dereference it unchecked.
SharedFields::SharedFields (const juce::CriticalSection& callbackLock) noexcept
    : lock (callbackLock),
      locks (makeLockList ({}))
{
}

// The text is joined from the very names stored beside it: "Input Gain" and "Mix" give "Input
// Gain|Mix".
std::shared_ptr<const SharedFields::LockList> SharedFields::makeLockList (const juce::StringArray& names)
{
    return std::make_shared<const LockList> (LockList { names, names.joinIntoString ("|") });
}

std::shared_ptr<const SharedFields::LockList> SharedFields::lockList() const
{
    // Copying the pointer needs the lock, since a writer may be swapping the same shared_ptr.
    const juce::ScopedLock sl (lock);
    return locks;
}

//==============================================================================
juce::String SharedFields::getCurrentPreset() const
{
    const juce::ScopedLock sl (lock);
    return currentPreset;
}

void SharedFields::setCurrentPreset (juce::String path)
{
    // Swapped, so that the old text is released after the lock.
    const juce::ScopedLock sl (lock);
    currentPreset.swapWith (path);
}

juce::StringArray SharedFields::getLockedParameters() const
{
    // The temporary pointer keeps the list alive until the names are copied, even if a writer
    // replaces it meanwhile.
    return lockList()->names;
}

juce::String SharedFields::getLockedParametersText() const
{
    return lockList()->text;
}

void SharedFields::setLockedParameters (const juce::StringArray& names)
{
    // Declared before the lock, so it is destroyed after it: the old list swapped into it is
    // released once the lock is free.
    auto fresh = makeLockList (names);
    const juce::ScopedLock sl (lock);
    locks.swap (fresh);
}

//==============================================================================
SharedFields::HostFields SharedFields::countSave()
{
    const juce::ScopedLock sl (lock);
    // Counts before returning: after a restore with counter 7, the next save carries 8.
    return { locks->text, currentPreset, ++saveCounter };
}

void SharedFields::restore (juce::String preset, int counter, const juce::StringArray& lockedNames)
{
    auto fresh = makeLockList (lockedNames);
    // One section for all three, so a save on another thread gets either the old set or the new
    // one, never a mix.
    const juce::ScopedLock sl (lock);
    currentPreset.swapWith (preset);
    saveCounter = counter;
    locks.swap (fresh);
}

int SharedFields::getSaveCounter() const
{
    const juce::ScopedLock sl (lock);
    return saveCounter;
}

//==============================================================================
void SharedFields::prepareInputLevel (double sampleRate, double rampSeconds)
{
    const juce::ScopedLock sl (lock);
    inputLevel.reset (sampleRate, rampSeconds);
    inputLevel.setCurrentAndTargetValue (1.0f);
}

void SharedFields::setInputLevelFull()
{
    const juce::ScopedLock sl (lock);
    inputLevel.setCurrentAndTargetValue (1.0f);
}

void SharedFields::dipInputLevel()
{
    const juce::ScopedLock sl (lock);
    inputLevel.setCurrentAndTargetValue (0.0f);
}

void SharedFields::liftInputLevel()
{
    const juce::ScopedLock sl (lock);
    // Moves only the target, so after a dip the level climbs from 0 instead of jumping.
    inputLevel.setTargetValue (1.0f);
}

float SharedFields::getInputLevel() const
{
    const juce::ScopedLock sl (lock);
    return inputLevel.getCurrentValue();
}

// Differs from getInputLevel() during a lift: the target is already 1 while the level still
// climbs.
float SharedFields::getInputLevelTarget() const
{
    const juce::ScopedLock sl (lock);
    return inputLevel.getTargetValue();
}

void SharedFields::applyInputLevel (float* left, float* right, int numSamples) noexcept
{
    inputLevel.applyGain (left, right, numSamples);
}

bool SharedFields::isInputLevelStanding() const noexcept
{
    // Also true at silence between a dip and a lift, so it doesn't mean full level.
    return ! inputLevel.isSmoothing();
}

//==============================================================================
double SharedFields::getWindowScale() const
{
    const juce::ScopedLock sl (lock);
    return windowScale;
}

void SharedFields::setWindowScale (double scale)
{
    const juce::ScopedLock sl (lock);
    windowScale = scale;
}

SharedFields::Artwork SharedFields::getArtwork() const
{
    const juce::ScopedLock sl (lock);
    return artwork;
}

void SharedFields::setArtwork (Artwork adjustments)
{
    const juce::ScopedLock sl (lock);
    artwork = adjustments;
}

// Changes one field under the lock; reading and rewriting the whole pair could undo a contrast set
// in between.
void SharedFields::setBrightness (float brightness)
{
    const juce::ScopedLock sl (lock);
    artwork.brightness = brightness;
}

void SharedFields::setContrast (float contrast)
{
    const juce::ScopedLock sl (lock);
    artwork.contrast = contrast;
}

} // namespace ostrel
