#pragma once

// A bare X11 window standing in for a host's editor frame; kept apart so that
// Xlib's macros stay out of the test sources.

#include <memory>
#include <utility>

namespace clap_test
{

class X11TestWindow
{
public:
    /** A mapped top-level window, or null when there is no display. */
    static std::unique_ptr<X11TestWindow> open (int width, int height);
    ~X11TestWindow();

    unsigned long id() const noexcept  { return window; }

    int childCount() const;

    /** The size of the first child window, or (0, 0) when there is none. */
    std::pair<int, int> firstChildSize() const;

    void sync() const;

private:
    X11TestWindow() = default;

    void* display = nullptr;
    unsigned long window = 0;
};

} // namespace clap_test
