#include "UiTestFixture.h"

namespace
{
    juce::MouseEvent eventFor (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods,
                               juce::Point<float> down, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return { source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, clicks, false };
    }
}

void UiTest::runMessageLoop (int ms)  { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

juce::Image UiTest::render (juce::Component& c, float scale)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

juce::Colour UiTest::pixel (const juce::Image& image, int x, int y)  { return image.getPixelAt (x, y); }

void UiTest::mouseDown (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    c.mouseDown (eventFor (c, p, mods, p));
}

void UiTest::mouseUp (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    c.mouseUp (eventFor (c, p, mods, p));
}

void UiTest::click (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    mouseDown (c, p, mods);
    mouseUp (c, p, mods);
}

void UiTest::drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys mods)
{
    c.mouseDown (eventFor (c, from, mods, from));
    for (int i = 1; i <= steps; ++i)
        c.mouseDrag (eventFor (c, from + (to - from) * ((float) i / (float) steps), mods, from));
    c.mouseUp (eventFor (c, to, mods, from));
}

void UiTest::wheel (juce::Component& c, juce::Point<float> p, float deltaY, juce::ModifierKeys mods)
{
    juce::MouseWheelDetails d { 0.0f, deltaY, false, false, false };
    c.mouseWheelMove (eventFor (c, p, mods, p), d);
}
