#pragma once

#include <juce_core/juce_core.h>

#include "ClapAbi.h"

/** Parameter gestures and values that the plug-in's own side (its editor, its
    preset code) reports to the host.

    Any non-audio thread adds to the queue; the one thread that talks to the
    host's event lists at the time (the audio thread in process, or the main
    thread in a flush while inactive) drains it. Fixed capacity, no allocation.
*/
class ClapOutgoingEvents
{
public:
    enum class Kind : uint8_t { gestureBegin, value, gestureEnd };

    struct Event
    {
        Kind kind;
        clap::Id paramId;
        double value;
    };

    /** False when the queue is full and the event was dropped. */
    bool push (const Event& event) noexcept
    {
        const juce::SpinLock::ScopedLockType lock (writerLock);
        const auto scope = fifo.write (1);

        if (scope.blockSize1 + scope.blockSize2 == 0)
            return false;

        slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
        return true;
    }

    bool isEmpty() const noexcept  { return fifo.getNumReady() == 0; }

    /** Hands the queued events to the host's list in order; what the list refuses stays queued. */
    void drainInto (const clap::OutputEvents* out) noexcept
    {
        if (out == nullptr || out->tryPush == nullptr)
            return;

        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        int delivered = 0;

        for (int i = 0; i < size1 + size2; ++i)
        {
            const int slot = i < size1 ? start1 + i : start2 + (i - size1);

            if (! pushOne (out, slots[(size_t) slot]))
                break;

            ++delivered;
        }

        fifo.finishedRead (delivered);
    }

    static constexpr int capacity = 1024;

private:
    static bool pushOne (const clap::OutputEvents* out, const Event& e) noexcept
    {
        if (e.kind == Kind::value)
        {
            clap::EventParamValue v {};
            v.header = { (uint32_t) sizeof (v), 0, clap::coreEventSpace, clap::eventType::paramValue, 0 };
            v.paramId = e.paramId;
            v.cookie = nullptr;
            v.noteId = -1;
            v.portIndex = -1;
            v.channel = -1;
            v.key = -1;
            v.value = e.value;
            return out->tryPush (out, &v.header);
        }

        clap::EventParamGesture g {};
        const auto type = e.kind == Kind::gestureBegin ? clap::eventType::paramGestureBegin : clap::eventType::paramGestureEnd;
        g.header = { (uint32_t) sizeof (g), 0, clap::coreEventSpace, type, 0 };
        g.paramId = e.paramId;
        return out->tryPush (out, &g.header);
    }

    juce::AbstractFifo fifo { capacity + 1 };
    std::array<Event, capacity + 1> slots {};
    juce::SpinLock writerLock;
};
