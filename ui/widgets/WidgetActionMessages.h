#pragma once

#include <juce_core/juce_core.h>

namespace ostrel
{

/** The texts the parameter widgets send to their action listeners.

    A message carries nothing else: a receiver finds the sender by scanning the
    widgets' flags, which the sender has already changed when the (asynchronous)
    message arrives. The widgets send them on the message thread and
    ActionBroadcaster delivers them there, later.
*/
struct WidgetActionMessages
{
    /** The widget's own lock was set or cleared from its menu. */
    static constexpr const char* lockParameterUpdate = "LockParameterUpdate";
    /** The user asked to lock every widget; the sender's own flags are unchanged. */
    static constexpr const char* lockParameterAll    = "LockParameterAll";
    /** The user asked to unlock every widget. */
    static constexpr const char* unlockParameterAll  = "unLockParameterAll";

    // A box's random lock; no menu of this product offers them.
    static constexpr const char* lockRandomUpdate    = "LockRandomUpdate";
    static constexpr const char* lockRandomAll       = "LockRandomAll";
    static constexpr const char* unlockRandomAll     = "unLockRandomAll";

    // MIDI learn; this product never makes a widget learnable.
    static constexpr const char* midiLearning        = "midiLearning";
    static constexpr const char* midiLearnCancel     = "midiLearnCancel";
    static constexpr const char* removeMidiLearned   = "removeMidiLearned";
};

} // namespace ostrel
