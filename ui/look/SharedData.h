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

    The store exists from the first processor's construction, but decodes nothing until
    an editor asks for the pictures (requestPictures): a host's scan, an offline render
    or any instance that is never shown costs no picture and no decoding time (about
    60 MiB and 0.4 s for all sixteen). Until then the store only keeps the brightness
    and contrast it is handed, and the first pass applies them.

    Every adjustment decodes all pictures afresh and recomputes them, so adjustments
    never pile up. A pass builds its sixteen pictures apart from the published ones and
    replaces them all at once under the store's lock: a reader sees either the old set
    or the new one (or, before the first pass, empty handles), never a mixture and never
    unadjusted pictures.

    Threads: getSharedData(), getPicture() and hasPictures() from any thread.
    setImageAdjustments() and requestPictures() from the message thread (with a
    completion) or from the thread that constructs a processor (without one, run at
    once on that thread). A request with a completion runs on the worker thread
    "QuendalGraphicUpdate"; one that comes while a pass runs is taken up by the worker
    straight after it, with the latest values. Every request's completion is called
    once, after the pass that covered it, on the worker thread;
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

    /** A copy of a picture's handle: it stays valid whatever later passes do. An empty
        image until the first pass has published a set. */
    juce::Image getPicture (Picture) const;

    /** All sixteen, from one published set (empty handles before the first). */
    Pictures getPictures() const;

    /** Whether a set has been published: then getPictures() holds the artwork. */
    bool hasPictures() const;

    /** The pictures for an editor that opens. True when they may be read on return: a
        set was already published, or onPublished is empty and they have just been
        decoded on this thread (for callers that can wait, such as tests and tools).
        Otherwise false: the worker decodes them with the stored values and then calls
        onPublished, as a completion of setImageAdjustments; a request made while a pass
        is under way shares that pass. */
    bool requestPictures (std::function<void()> onPublished);

    /** Stores the values (held to -maxAdjustment..maxAdjustment, NaN as 0) and
        recomputes every picture: on the worker when onAdjusted is set, which is called
        there once the new pictures are published; at once on this thread when it is
        empty, unless no editor has asked for the pictures yet (the first pass then
        applies the values). onAdjusted is also called when both values are 0. */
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

    /** How many pictures this process has decoded so far, in passes or through
        decodePictures(): what a headless load must leave at 0. Any thread. */
    static int getDecodeCount() noexcept;

    /** The worker's body: passes while requests are pending. */
    void run() override;

private:
    struct Request
    {
        float brightness = 0.0f, contrast = 0.0f;
        juce::uint64 generation = 0;
        std::vector<std::function<void()>> completions;
        bool pass = true;   // false: completions only, of pictures already published
    };

    /** One pass over the pictures with the given values; false when asked to stop. */
    bool runPass (const Request&);

    /** Under the lock: the request for the next pass, or for completions only when
        none is pending (they came while the last pass ran, which made their pictures). */
    Request takeRequest();

    /** Under the lock: adds a completion for a pass to come; true when the caller must
        start the worker (after releasing the lock). */
    bool queueCompletionLocked (std::function<void()>, bool needsPass);

    void startWorker();

    /** Under the lock: a request for a pass on the calling thread with the stored values. */
    Request passHereLocked();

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
