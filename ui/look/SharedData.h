#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "Artwork.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The process-wide store of the faceplate's artwork: the sixteen embedded pictures,
    decoded once and shared by every instance of the plug-in in the process, with the
    user's brightness and contrast applied.

    Every adjustment decodes all pictures afresh and recomputes them, so adjustments
    never pile up. A pass builds its sixteen pictures apart from the published ones and
    replaces them all at once under the store's lock: a reader sees either the old set
    or the new one, never a mixture and never unadjusted pictures.

    Threads: getSharedData() and getPicture() from any thread. setImageAdjustments()
    from the message thread (with a completion) or from the thread that constructs a
    processor (without one, run at once on that thread). A request with a completion
    runs on the worker thread "QuendalGraphicUpdate"; one that comes while a pass runs
    is taken up by the worker straight after it, with the latest values. Every request's
    completion is called once, after the pass that covered it, on the worker thread;
    deliveredToMessageThread() wraps one so that it reaches the message thread without
    a lock and does nothing once its component is gone. The destructor stops a running
    pass (completions still waiting are dropped) and waits for the worker.
*/
class SharedData : public juce::Thread
{
public:
    using Picture = ostrel::artwork::Picture;
    static constexpr int pictureCount = ostrel::artwork::pictureCount;
    using Pictures = std::array<juce::Image, (size_t) pictureCount>;

    /** The model pictures' top corners. */
    static constexpr float modelCornerRadius = 5.0f;

    /** Brightness and contrast are fractions; beyond these the contrast formula
        divides by zero (at 2.59) and the pictures are lost in black or white. */
    static constexpr float maxAdjustment = 0.5f;

    static constexpr const char* threadName = "QuendalGraphicUpdate";

    SharedData();
    ~SharedData() override;

    /** A copy of a picture's handle: it stays valid whatever later passes do. */
    juce::Image getPicture (Picture) const;

    /** All sixteen, from one published set. */
    Pictures getPictures() const;

    /** Stores the values (held to -maxAdjustment..maxAdjustment, NaN as 0) and
        recomputes every picture: on the worker when onAdjusted is set, which is called
        there once the new pictures are published; at once on this thread when it is
        empty. onAdjusted is also called when both values are 0. */
    void setImageAdjustments (float brightness, float contrast, std::function<void()> onAdjusted);

    float getBrightness() const;
    float getContrast() const;

    /** A completion for setImageAdjustments() that posts onMessageThread to the message
        thread and runs it there only while the component lives. Make it on the
        message thread. */
    static std::function<void()> deliveredToMessageThread (juce::Component& component,
                                                           std::function<void()> onMessageThread);

    /** A new image: each colour channel v becomes (v - 128) * F + 128 + 128 * brightness,
        clamped to 0..255 and truncated, with F the classic contrast factor of
        100 * contrast; alpha unchanged. The values are held as in setImageAdjustments. */
    static juce::Image adjustBrightnessContrast (const juce::Image&, float brightness, float contrast);

    /** Rounds the top two corners of an image with alpha to transparent; the bottom
        corners stay square. An image without alpha is turned into one first. */
    static void roundCorners (juce::Image&, float radius);

    /** -maxAdjustment..maxAdjustment; anything that is not a number gives 0. */
    static float limitAdjustment (float value) noexcept;

    /** The sixteen embedded pictures, freshly decoded, the model pictures rounded. */
    static Pictures decodePictures();

    /** The worker's body: passes while requests are pending. */
    void run() override;

private:
    struct Request
    {
        float brightness = 0.0f, contrast = 0.0f;
        juce::uint64 generation = 0;
        std::vector<std::function<void()>> completions;
    };

    /** One pass over the pictures with the given values; false when asked to stop. */
    bool runPass (const Request&);

    Request takeRequest();

    mutable juce::CriticalSection lock;
    Pictures pictures;
    float brightness = 0.0f, contrast = 0.0f;
    std::vector<std::function<void()>> waitingCompletions;
    juce::uint64 requestedGeneration = 0, publishedGeneration = 0;
    bool workerActive = false, workerPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};

/** The store shared by every instance in the process: the living one, or a new one
    when the last reference has gone. Any thread; concurrent first callers share one. */
std::shared_ptr<SharedData> getSharedData();
