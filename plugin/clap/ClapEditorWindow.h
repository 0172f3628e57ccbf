#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ClapExtensions.h"

/** The processor's editor embedded in a window of the host's: X11 on Linux,
    Win32 on Windows.

    Sizes towards the host are in the window system's pixels; the editor's own
    size is in JUCE's logical pixels, and the two differ by the display scale of
    the editor's window. A host's size is answered, and set, with the largest
    size the editor's constraints allow inside it; the editor's own resizing is
    reported to the host, and undone when the host refuses it. Main thread only.
*/
class ClapEditorWindow : private juce::ComponentListener
{
public:
    ClapEditorWindow (juce::AudioProcessor& processor, const clap::Host& host, const clap::HostGui* hostGui);
    ~ClapEditorWindow() override;

    /** The window system this platform embeds into. */
    static const char* platformApi() noexcept;
    static bool isApiSupported (const char* api, bool isFloating) noexcept;

    /** Creates the editor without showing it; false when there is none to create. */
    bool create();
    void destroy();
    bool exists() const noexcept                                { return editor != nullptr; }

    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap::GuiResizeHints& hints) const;
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap::Window& window);
    bool show();
    bool hide();

    juce::AudioProcessorEditor* getEditor() const noexcept      { return editor.get(); }

    /** The largest size within the constrainer's limits, and at its aspect ratio
        when it fixes one, that fits in a request of width x height host pixels
        at this display scale; the minimum size where the request is smaller. In
        logical pixels; without a constrainer, the request itself. */
    static juce::Rectangle<int> largestFit (const juce::ComponentBoundsConstrainer* constrainer,
                                            double scale, uint32_t width, uint32_t height);

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    double scale() const;

    juce::AudioProcessor& processor;
    const clap::Host& host;
    const clap::HostGui* hostGui;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Rectangle<int> agreedBounds;
    bool resizingForHost = false;

    JUCE_DECLARE_NON_COPYABLE (ClapEditorWindow)
};
