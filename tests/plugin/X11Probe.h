#pragma once

// Looks at and presses on real X windows from outside the toolkit: what a user sees
// and does, for the editor tests in a real host window. Kept apart so that Xlib's
// macros stay out of the test sources.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace x11_probe
{

class Probe
{
public:
    /** A connection of its own to the display, or null when there is none. */
    static std::unique_ptr<Probe> open();
    ~Probe();

    /** The colour (0xRRGGBB) shown on screen at a point of a window. */
    uint32_t pixel (unsigned long window, int x, int y) const;

    /** The sizes of every window below this one, depth first. */
    std::vector<std::pair<int, int>> descendantSizes (unsigned long window) const;

    /** The pointer, as a user moves it (XTest): to a point of a window, then the left button. */
    void moveTo (unsigned long window, int x, int y) const;
    void press() const;
    void release() const;

    void sync() const;

private:
    Probe() = default;

    void* display = nullptr;
};

/** Watches host windows as Ardour's VST2 support does: the plug-in's window is the
    one its ReparentNotify names, and each ConfigureNotify of a child with a new size
    (the first in each host window is new) moves the window learned last back to the
    origin. The window learned last outlives the host window it lived in, as it does in
    that host, so a ConfigureNotify that arrives before the new window has been named
    moves a window that may be gone: there, an X error that ends the host. */
class ReparentTrackingHost
{
public:
    /** A connection of its own to the display, or null when there is none. */
    static std::unique_ptr<ReparentTrackingHost> open();
    ~ReparentTrackingHost();

    /** Follows the children of one more host window from now on. */
    void watch (unsigned long hostWindow);

    /** Handles every event that has arrived, making the moves they call for. */
    void handleEvents();

    /** Children configured inside a watched window before their ReparentNotify named them. */
    int configuredBeforeNamed() const noexcept  { return configuredUnnamed; }

    /** The moves that met an X error (the window learned last was gone). */
    int failedMoves() const noexcept            { return moveErrors; }

    /** The windows named so far, in order. */
    const std::vector<unsigned long>& named() const noexcept  { return namedWindows; }

private:
    ReparentTrackingHost() = default;

    void* display = nullptr;
    unsigned long learned = 0;
    int knownWidth = 0, knownHeight = 0;
    std::vector<unsigned long> namedWindows;
    int configuredUnnamed = 0, moveErrors = 0;
};

} // namespace x11_probe
