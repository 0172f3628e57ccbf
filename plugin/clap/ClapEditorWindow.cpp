#include "ClapEditorWindow.h"

namespace
{
    // At least one pixel, so the cast never sees a negative number: 401 logical at scale 1.25 is
    // 501.25, giving 501.
    uint32_t toHostPixels (int logical, double scale) noexcept
    {
        return (uint32_t) juce::jmax (1, juce::roundToInt (logical * scale));
    }

    // The most logical pixels whose host size is no larger than the host's pixels
    // (a little slack for a scale such as 1.1 that divides them inexactly).
    int toLogicalPixelsWithin (uint32_t hostPixels, double scale) noexcept
    {
        constexpr double slack = 1.0e-6;
        return juce::jmax (1, (int) std::floor ((double) juce::jmin (hostPixels, (uint32_t) 1u << 20) / scale + slack));
    }
}

ClapEditorWindow::ClapEditorWindow (juce::AudioProcessor& p, const clap::Host& h, const clap::HostGui* g)
    : processor (p), host (h), hostGui (g)
{
}

ClapEditorWindow::~ClapEditorWindow()
{
    // The editor refers to the processor, which is only borrowed here, so the processor must
    // outlive this object.
    destroy();
}

const char* ClapEditorWindow::platformApi() noexcept
{
   #if JUCE_WINDOWS
    return clap::windowApi::win32;
   #elif JUCE_LINUX || JUCE_BSD
    return clap::windowApi::x11;
   #else
    return nullptr;
   #endif
}

bool ClapEditorWindow::isApiSupported (const char* api, bool isFloating) noexcept
{
    // Only embedding: the editor always lives in a window the host provides.
    return ! isFloating && api != nullptr && platformApi() != nullptr && std::strcmp (api, platformApi()) == 0;
}

//==============================================================================
bool ClapEditorWindow::create()
{
    if (editor != nullptr || ! processor.hasEditor())
        return false;

    // The unique_ptr takes ownership of the editor, so nothing else may delete it.
    editor.reset (processor.createEditorIfNeeded());

    if (editor == nullptr)
        return false;

    // The initial size counts as agreed and is stored before the listener is attached.
    agreedBounds = editor->getLocalBounds();
    editor->addComponentListener (this);
    return true;
}

void ClapEditorWindow::destroy()
{
    if (editor == nullptr)
        return;

    // The listener goes first, so hiding and detaching cannot send the host a resize request.
    editor->removeComponentListener (this);
    editor->setVisible (false);

    if (editor->isOnDesktop())
        editor->removeFromDesktop();

    editor.reset();
}

double ClapEditorWindow::scale() const
{
    // Without a peer, as before setParent(), the scale is 1.0, so the same editor can report
    // another pixel size once embedded. The floor keeps the divisor above zero.
    if (editor != nullptr)
        if (auto* peer = editor->getPeer())
            return juce::jmax (0.25, peer->getPlatformScaleFactor());

    return 1.0;
}

//==============================================================================
bool ClapEditorWindow::getSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;

    const auto s = scale();
    width = toHostPixels (editor->getWidth(), s);
    height = toHostPixels (editor->getHeight(), s);
    return true;
}

bool ClapEditorWindow::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapEditorWindow::getResizeHints (clap::GuiResizeHints& hints) const
{
    if (! canResize())
        return false;

    hints = {};
    hints.canResizeHorizontally = true;
    hints.canResizeVertically = true;

    if (auto* constrainer = editor->getConstrainer())
    {
        const double ratio = constrainer->getFixedAspectRatio();

        if (ratio > 0.0)
        {
            hints.preserveAspectRatio = true;

            // A whole-number pair for the ratio, fine enough for any window size.
            constexpr uint32_t denominator = 10000;
            // A ratio of 1.6 gives 16000:10000, and the divisor 2000 reduces it to 8:5.
            hints.aspectRatioWidth = (uint32_t) juce::jmax (1, juce::roundToInt (ratio * denominator));
            hints.aspectRatioHeight = denominator;
            const auto divisor = std::gcd (hints.aspectRatioWidth, hints.aspectRatioHeight);
            hints.aspectRatioWidth /= divisor;
            hints.aspectRatioHeight /= divisor;
        }
        else
        {
            // Equal limits mean that axis is fixed.
            hints.canResizeHorizontally = constrainer->getMinimumWidth() != constrainer->getMaximumWidth();
            hints.canResizeVertically = constrainer->getMinimumHeight() != constrainer->getMaximumHeight();
        }
    }

    return true;
}

juce::Rectangle<int> ClapEditorWindow::largestFit (const juce::ComponentBoundsConstrainer* constrainer,
                                                   double scale, uint32_t width, uint32_t height)
{
    // JUCE's own constraining keeps one side and derives the other from it, which
    // can answer a size wider or taller than the host has room for: a host's size
    // is a room to fit in, so here neither side grows beyond it unless the limits
    // demand it.
    int w = toLogicalPixelsWithin (width, scale);
    int h = toLogicalPixelsWithin (height, scale);

    if (constrainer == nullptr)
        return { w, h };

    const double ratio = constrainer->getFixedAspectRatio();

    if (ratio > 0.0)
    {
        // The height follows the width as the editor's own constraining rounds it;
        // the widest width whose height still fits is taken.
        const auto heightFor = [ratio] (int width) { return juce::roundToInt (width / ratio); };

        w = juce::jmin (w, (int) std::floor ((h + 0.5) * ratio));

        while (w > 1 && heightFor (w) > h)
            --w;

        w = juce::jlimit (constrainer->getMinimumWidth(), constrainer->getMaximumWidth(), w);
        h = heightFor (w);
    }
    else
    {
        w = juce::jlimit (constrainer->getMinimumWidth(), constrainer->getMaximumWidth(), w);
    }

    h = juce::jlimit (constrainer->getMinimumHeight(), constrainer->getMaximumHeight(), h);
    return { juce::jmax (1, w), juce::jmax (1, h) };
}

bool ClapEditorWindow::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (! canResize())
        return false;

    const auto s = scale();
    const auto bounds = largestFit (editor->getConstrainer(), s, width, height);
    width = toHostPixels (bounds.getWidth(), s);
    height = toHostPixels (bounds.getHeight(), s);
    return true;
}

bool ClapEditorWindow::setSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;

    uint32_t currentWidth = 0, currentHeight = 0;
    getSize (currentWidth, currentHeight);

    if (width == currentWidth && height == currentHeight)
        return true;

    if (! canResize())
        return false;

    const auto s = scale();
    const auto bounds = largestFit (editor->getConstrainer(), s, width, height);

    {
        const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
        editor->setSize (bounds.getWidth(), bounds.getHeight());
        agreedBounds = editor->getLocalBounds();
    }

    // Rounding between the host's pixels and JUCE's may leave one pixel over.
    return std::abs ((int) toHostPixels (bounds.getWidth(), s) - (int) width) <= 1
        && std::abs ((int) toHostPixels (bounds.getHeight(), s) - (int) height) <= 1;
}

bool ClapEditorWindow::setParent (const clap::Window& window)
{
    if (editor == nullptr || window.api == nullptr || ! isApiSupported (window.api, false))
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // An X11 window is a number, while JUCE takes the parent as a pointer.
    void* const parent = (void*) (juce::pointer_sized_uint) window.x11;
   #else
    void* const parent = window.win32;
   #endif

    // With a null parent, addToDesktop() would open a separate top-level window.
    if (parent == nullptr)
        return false;

    // Must precede addToDesktop(), which asks for a semi-transparent window when the component is
    // not opaque.
    editor->setOpaque (true);
    editor->addToDesktop (0, parent);
    editor->setVisible (true);
    return editor->isOnDesktop();
}

bool ClapEditorWindow::show()
{
    if (editor == nullptr)
        return false;

    editor->setVisible (true);
    return true;
}

bool ClapEditorWindow::hide()
{
    if (editor == nullptr)
        return false;

    editor->setVisible (false);
    return true;
}

//==============================================================================
void ClapEditorWindow::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (! wasResized || resizingForHost || &component != editor.get())
        return;

    if (component.getLocalBounds() == agreedBounds)
        return;

    const auto s = scale();
    // A host without this call counts as refusing.
    const bool accepted = hostGui != nullptr && hostGui->requestResize != nullptr
                       && hostGui->requestResize (&host, toHostPixels (component.getWidth(), s),
                                                  toHostPixels (component.getHeight(), s));

    if (accepted)
    {
        // Read after the call, so a size the host set during the request is kept.
        agreedBounds = component.getLocalBounds();
        return;
    }

    // The host keeps its window as it is, so the editor goes back to fit it.
    const juce::ScopedValueSetter<bool> undoing (resizingForHost, true);
    component.setSize (agreedBounds.getWidth(), agreedBounds.getHeight());
}
