#include "SharedData.h"

#include <atomic>
#include <cmath>

namespace
{
    std::atomic<int> decodedPictures { 0 };

    bool isModelPicture (int slot) noexcept
    {
        using P = SharedData::Picture;
        return slot == (int) P::model0 || slot == (int) P::model1 || slot == (int) P::model2;
    }

    juce::Image decodePicture (int slot)
    {
        const auto data = ostrel::artwork::picture ((SharedData::Picture) slot);

        if (data.data == nullptr || data.size == 0)
            return {};

        auto image = juce::ImageFileFormat::loadFrom (data.data, data.size);
        ++decodedPictures;

        // The rounded corners live in the alpha channel: a picture stored without one
        // gets it here, or its corners would stay square.
        if (isModelPicture (slot) && image.isValid())
            SharedData::roundCorners (image, SharedData::modelCornerRadius);

        return image;
    }
}

//==============================================================================
SharedData::SharedData()
    : juce::Thread (threadName)
{
}

SharedData::~SharedData()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

juce::Image SharedData::getPicture (Picture which) const
{
    const juce::ScopedLock sl (lock);
    return pictures[(size_t) which];
}

SharedData::Pictures SharedData::getPictures() const
{
    const juce::ScopedLock sl (lock);
    return pictures;
}

bool SharedData::hasPictures() const
{
    const juce::ScopedLock sl (lock);
    return publishedGeneration > 0;
}

float SharedData::getBrightness() const
{
    const juce::ScopedLock sl (lock);
    return brightness;
}

float SharedData::getContrast() const
{
    const juce::ScopedLock sl (lock);
    return contrast;
}

float SharedData::limitAdjustment (float value) noexcept
{
    if (std::isnan (value))
        return 0.0f;

    return juce::jlimit (-maxAdjustment, maxAdjustment, value);
}

//==============================================================================
bool SharedData::requestPictures (std::function<void()> onPublished)
{
    if (onPublished == nullptr)
    {
        Request request;

        {
            const juce::ScopedLock sl (lock);

            if (publishedGeneration > 0)
                return true;

            request = passHereLocked();
        }

        runPass (request);
        return true;
    }

    bool start = false;

    {
        const juce::ScopedLock sl (lock);

        if (publishedGeneration > 0)
            return true;

        // A pass under way (another editor's first opening) makes these pictures too.
        start = queueCompletionLocked (std::move (onPublished), ! workerActive);
    }

    if (start)
        startWorker();

    return false;
}

void SharedData::setImageAdjustments (float newBrightness, float newContrast, std::function<void()> onAdjusted)
{
    newBrightness = limitAdjustment (newBrightness);
    newContrast = limitAdjustment (newContrast);

    if (onAdjusted == nullptr)
    {
        Request request;

        {
            const juce::ScopedLock sl (lock);
            brightness = newBrightness;
            contrast = newContrast;

            // Pictures that no editor has asked for are not made: the first pass applies
            // these values. A first pass under way has older ones, so this one follows it.
            if (publishedGeneration == 0 && ! workerActive)
                return;

            request = passHereLocked();
        }

        runPass (request);
        return;
    }

    bool start = false;

    {
        const juce::ScopedLock sl (lock);
        brightness = newBrightness;
        contrast = newContrast;
        start = queueCompletionLocked (std::move (onAdjusted), true);
    }

    if (start)
        startWorker();
}

SharedData::Request SharedData::passHereLocked()
{
    Request request;
    request.brightness = brightness;
    request.contrast = contrast;
    request.generation = ++requestedGeneration;
    return request;
}

bool SharedData::queueCompletionLocked (std::function<void()> completion, bool needsPass)
{
    waitingCompletions.push_back (std::move (completion));

    if (needsPass)
    {
        ++requestedGeneration;
        workerPending = true;
    }

    // A running worker looks for pending work before it ends, under this lock.
    const bool start = ! workerActive;
    workerActive = true;
    return start;
}

void SharedData::startWorker()
{
    // The previous run has cleared its flag and is returning; startThread would do
    // nothing while its handle is still open.
    waitForThreadToExit (-1);
    startThread();
}

SharedData::Request SharedData::takeRequest()
{
    Request request;
    request.pass = workerPending;
    request.brightness = brightness;
    request.contrast = contrast;
    request.generation = requestedGeneration;
    request.completions.swap (waitingCompletions);
    workerPending = false;
    return request;
}

void SharedData::run()
{
    for (;;)
    {
        Request request;

        {
            const juce::ScopedLock sl (lock);

            if (threadShouldExit() || (! workerPending && waitingCompletions.empty()))
            {
                workerActive = false;
                return;
            }

            request = takeRequest();
        }

        if (request.pass && (! runPass (request) || threadShouldExit()))
        {
            const juce::ScopedLock sl (lock);
            workerActive = false;
            return;
        }

        for (auto& completion : request.completions)
            completion();
    }
}

bool SharedData::runPass (const Request& request)
{
    Pictures fresh;
    const bool adjust = request.brightness != 0.0f || request.contrast != 0.0f;

    for (int slot = 0; slot < pictureCount; ++slot)
    {
        if (threadShouldExit())
            return false;

        fresh[(size_t) slot] = decodePicture (slot);

        if (adjust)
            fresh[(size_t) slot] = adjustBrightnessContrast (fresh[(size_t) slot], request.brightness, request.contrast);
    }

    const juce::ScopedLock sl (lock);

    // A pass on the constructing thread and one on the worker may overlap: the later
    // request's pictures stand, whichever pass finishes last.
    if (request.generation >= publishedGeneration)
    {
        pictures = std::move (fresh);
        publishedGeneration = request.generation;
    }

    return true;
}

SharedData::Pictures SharedData::decodePictures()
{
    Pictures result;

    for (int slot = 0; slot < pictureCount; ++slot)
        result[(size_t) slot] = decodePicture (slot);

    return result;
}

int SharedData::getDecodeCount() noexcept
{
    return decodedPictures.load();
}

//==============================================================================
std::function<void()> SharedData::deliveredToMessageThread (juce::Component& component,
                                                             std::function<void()> onMessageThread)
{
    juce::Component::SafePointer<juce::Component> target (&component);

    // Posting never waits for the message thread, so a destructor on that thread that
    // waits for the worker cannot deadlock against it.
    return [target, onMessageThread = std::move (onMessageThread)]
    {
        juce::MessageManager::callAsync ([target, onMessageThread]
        {
            if (target != nullptr)
                onMessageThread();
        });
    };
}

//==============================================================================
juce::Image SharedData::adjustBrightnessContrast (const juce::Image& image, float brightnessIn, float contrastIn)
{
    if (! image.isValid())
        return {};

    const float b = limitAdjustment (brightnessIn);
    const float c = limitAdjustment (contrastIn);

    // The classic -255..255 contrast scale, reached from a fraction by 100.
    constexpr float contrastScale = 100.0f, contrastPivot = 259.0f, fullScale = 255.0f, midGrey = 128.0f;
    const float factor = (c * contrastScale + fullScale) * contrastPivot
                       / ((contrastPivot - c * contrastScale) * fullScale);
    const float shift = b * midGrey;

    // Every channel maps alike, so one table does for all 16 million pixels.
    std::array<juce::uint8, 256> mapped {};

    for (int v = 0; v < 256; ++v)
    {
        float x = ((float) v - midGrey) * factor + midGrey + shift;

        if (! (x > 0.0f))
            x = 0.0f;

        mapped[(size_t) v] = (juce::uint8) (int) juce::jmin (x, fullScale);
    }

    auto copy = image.createCopy();
    const juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);

    // The colours are read unpremultiplied and written back premultiplied, as
    // Image::BitmapData's colour accessors do, without their per-pixel dispatch.
    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            if (pixels.pixelFormat == juce::Image::ARGB)
            {
                auto& p = *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                p.unpremultiply();
                p.setARGB (p.getAlpha(), mapped[p.getRed()], mapped[p.getGreen()], mapped[p.getBlue()]);
                p.premultiply();
            }
            else if (pixels.pixelFormat == juce::Image::RGB)
            {
                auto& p = *reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y));
                p.setARGB (0xff, mapped[p.getRed()], mapped[p.getGreen()], mapped[p.getBlue()]);
            }
        }
    }

    return copy;
}

void SharedData::roundCorners (juce::Image& image, float radius)
{
    if (! image.isValid())
        return;

    if (image.getFormat() != juce::Image::ARGB)
        image = image.convertedToFormat (juce::Image::ARGB);

    const int w = image.getWidth(), h = image.getHeight();
    juce::Image mask (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

    {
        juce::Graphics g (mask);
        juce::Path shape;
        shape.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, radius, radius, true, true, false, false);
        g.setColour (juce::Colours::white);
        g.fillPath (shape);
    }

    const juce::Image::BitmapData maskPixels (mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // Only the two corner squares take the mask: the rasteriser's coverage of the
    // last column is a shade below full, which would dim the whole right edge.
    const int corner = juce::jmin ((int) std::ceil (radius), w, h);

    for (int y = 0; y < corner; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            if (x == corner && w - corner > corner)
                x = w - corner;

            const auto colour = pixels.getPixelColour (x, y);
            const float alpha = colour.getFloatAlpha() * maskPixels.getPixelColour (x, y).getFloatAlpha();
            pixels.setPixelColour (x, y, colour.withAlpha (alpha));
        }
    }
}

//==============================================================================
std::shared_ptr<SharedData> getSharedData()
{
    static juce::SpinLock creation;
    static std::weak_ptr<SharedData> living;

    // Held while a new store is made, so that concurrent first callers share it.
    const juce::SpinLock::ScopedLockType sl (creation);

    if (auto store = living.lock())
        return store;

    auto store = std::make_shared<SharedData>();
    living = store;
    return store;
}
