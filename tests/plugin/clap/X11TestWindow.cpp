#include "X11TestWindow.h"

#include <X11/Xlib.h>

namespace clap_test
{

namespace
{
    Display* asDisplay (void* d)  { return static_cast<Display*> (d); }

    // Xlib's own handler ends the process on any error. Hosts put a forgiving one
    // in its place, and so does this one: JUCE asks a display without a window
    // manager for properties only a window manager sets.
    int ignoreError (Display*, XErrorEvent*)  { return 0; }

    XErrorHandler previousHandler = nullptr;
}

std::unique_ptr<X11TestWindow> X11TestWindow::open (int width, int height)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return nullptr;

    previousHandler = XSetErrorHandler (ignoreError);

    std::unique_ptr<X11TestWindow> result (new X11TestWindow());
    result->display = display;
    result->window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0,
                                          (unsigned) width, (unsigned) height, 0, 0, 0);
    XMapWindow (display, result->window);
    XSync (display, False);
    return result;
}

X11TestWindow::~X11TestWindow()
{
    XDestroyWindow (asDisplay (display), window);
    XCloseDisplay (asDisplay (display));
    XSetErrorHandler (previousHandler);
}

void X11TestWindow::sync() const
{
    XSync (asDisplay (display), False);
}

int X11TestWindow::childCount() const
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;

    if (XQueryTree (asDisplay (display), window, &root, &parent, &children, &count) == 0)
        return 0;

    if (children != nullptr)
        XFree (children);

    return (int) count;
}

std::pair<int, int> X11TestWindow::firstChildSize() const
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;

    if (XQueryTree (asDisplay (display), window, &root, &parent, &children, &count) == 0 || count == 0)
        return { 0, 0 };

    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry (asDisplay (display), children[0], &root, &x, &y, &w, &h, &border, &depth);
    XFree (children);
    return { (int) w, (int) h };
}

} // namespace clap_test
