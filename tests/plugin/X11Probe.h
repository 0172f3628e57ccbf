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

} // namespace x11_probe
