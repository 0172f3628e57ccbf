/*
 * Talks to the X server over connections of its own: a Probe reads pixels and window sizes and
 * fakes the mouse, while a ReparentTrackingHost acts as a host that learns its child window from
 * reparent events and moves it when its size changes. Both come from open(), which gives null
 * without a display, and close their connection when destroyed. Xlib's error handler is one per
 * process, so the two share it: Probe::open() installs a silent one, and handleEvents() swaps in a
 * counting one for its own duration.
 */
#include "X11Probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace x11_probe
{

namespace
{
    Display* asDisplay (void* d)  { return static_cast<Display*> (d); }

    // Xlib's default handler ends the process on an error such as a window destroyed between two
    // requests.
    int ignoreError (Display*, XErrorEvent*)  { return 0; }

    // Depth first, each child before its own descendants; the starting window isn't listed.
    void collectSizes (Display* display, ::Window window, std::vector<std::pair<int, int>>& sizes)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned i = 0; i < count; ++i)
        {
            int x = 0, y = 0;
            unsigned w = 0, h = 0, border = 0, depth = 0;
            // If the child has gone since the query, the zeros stay and it is listed as 0 x 0.
            XGetGeometry (display, children[i], &root, &x, &y, &w, &h, &border, &depth);
            sizes.push_back ({ (int) w, (int) h });
            collectSizes (display, children[i], sizes);
        }

        if (children != nullptr)
            XFree (children);
    }
}

std::unique_ptr<Probe> Probe::open()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return nullptr;

    XSetErrorHandler (ignoreError);
    std::unique_ptr<Probe> result (new Probe());
    result->display = display;
    return result;
}

Probe::~Probe()
{
    XCloseDisplay (asDisplay (display));
}

void Probe::sync() const
{
    XSync (asDisplay (display), False);
}

uint32_t Probe::pixel (unsigned long window, int x, int y) const
{
    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates (d, window, root, x, y, &rootX, &rootY, &child);

    // The root shows what is on screen, whatever the depth of the windows inside.
    auto* image = XGetImage (d, root, rootX, rootY, 1, 1, AllPlanes, ZPixmap);

    // A null image, as for a point off the screen, gives the same 0 as a black pixel.
    if (image == nullptr)
        return 0;

    // Keeps the low 24 bits: 0xff336699 becomes 0x336699.
    const auto value = (uint32_t) XGetPixel (image, 0, 0) & 0xffffffu;
    XDestroyImage (image);
    return value;
}

std::vector<std::pair<int, int>> Probe::descendantSizes (unsigned long window) const
{
    std::vector<std::pair<int, int>> sizes;
    collectSizes (asDisplay (display), window, sizes);
    return sizes;
}

void Probe::moveTo (unsigned long window, int x, int y) const
{
    auto* d = asDisplay (display);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates (d, window, DefaultRootWindow (d), x, y, &rootX, &rootY, &child);
    // Screen -1 is the one the pointer is on. The flush sends the request without waiting for the
    // server; sync() waits.
    XTestFakeMotionEvent (d, -1, rootX, rootY, CurrentTime);
    XFlush (d);
}

void Probe::press() const
{
    XTestFakeButtonEvent (asDisplay (display), 1, True, CurrentTime);
    XFlush (asDisplay (display));
}

namespace
{
    int errorsOnWatchedDisplay = 0;
    Display* watchedDisplay = nullptr;

    // An Xlib handler gets no user data, hence the variables outside it. Errors on other
    // connections are swallowed uncounted.
    int countError (Display* d, XErrorEvent*)
    {
        if (d == watchedDisplay)
            ++errorsOnWatchedDisplay;

        return 0;
    }
}

std::unique_ptr<ReparentTrackingHost> ReparentTrackingHost::open()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return nullptr;

    std::unique_ptr<ReparentTrackingHost> result (new ReparentTrackingHost());
    result->display = display;
    return result;
}

ReparentTrackingHost::~ReparentTrackingHost()
{
    XCloseDisplay (asDisplay (display));
}

void ReparentTrackingHost::watch (unsigned long hostWindow)
{
    knownWidth = knownHeight = 0;
    XSelectInput (asDisplay (display), hostWindow, SubstructureNotifyMask);
    XSync (asDisplay (display), False);
}

void ReparentTrackingHost::handleEvents()
{
    auto* d = asDisplay (display);
    // Brings in the events the server has already sent, and leaves errors of earlier requests to
    // the previous handler.
    XSync (d, False);

    const auto previousHandler = XSetErrorHandler (countError);
    watchedDisplay = d;
    errorsOnWatchedDisplay = 0;

    while (XPending (d) > 0)
    {
        XEvent event;
        XNextEvent (d, &event);

        // True only for a window arriving in the watched one; for a window leaving, the parent is
        // another window.
        if (event.type == ReparentNotify && event.xreparent.event == event.xreparent.parent)
        {
            learned = event.xreparent.window;
            namedWindows.push_back (learned);
        }
        else if (event.type == ConfigureNotify && event.xconfigure.event != event.xconfigure.window)
        {
            // That host moves the window only when the size it saw last changes.
            if (event.xconfigure.window != learned)
                ++configuredUnnamed;

            const auto width = event.xconfigure.width, height = event.xconfigure.height;

            // From 0 x 0, a first 400 x 300 moves the window, a repeat doesn't, and 500 x 300 does
            // again.
            if (learned != 0 && (width != knownWidth || height != knownHeight))
            {
                XMoveWindow (d, learned, 0, 0);
                // Waits so that an error from the move arrives while countError is still
                // installed.
                XSync (d, False);
            }

            knownWidth = width;
            knownHeight = height;
        }
    }

    moveErrors += errorsOnWatchedDisplay;
    watchedDisplay = nullptr;
    XSetErrorHandler (previousHandler);
}

void Probe::release() const
{
    XTestFakeButtonEvent (asDisplay (display), 1, False, CurrentTime);
    XFlush (asDisplay (display));
}

} // namespace x11_probe
