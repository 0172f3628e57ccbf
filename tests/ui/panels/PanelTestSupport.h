#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace panel_tests
{

/** A mouse event on c at p (c's coordinates), pressed there. */
inline juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false };
}

/** A press as JUCE delivers it: to the deepest child under the point that takes
    clicks, in that child's coordinates, and then to the ancestors that listen to
    their children's mouse events (`listeners`, nearest first). */
inline void pressAt (juce::Component& root, juce::Point<int> p,
                     std::initializer_list<juce::Component*> listeners = {},
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto* target = root.getComponentAt (p);
    if (target == nullptr)
        return;

    const auto e = eventAt (*target, target->getLocalPoint (&root, p).toFloat(), mods);
    target->mouseDown (e);

    for (auto* l : listeners)
        if (l != target && l->isParentOf (target))
            l->mouseDown (e);
}

/** Something opaque to lay an overlay on, as the plug-in window is. */
struct Backdrop : juce::Component
{
    explicit Backdrop (juce::Component& content, int w, int h)
    {
        setOpaque (true);
        setSize (w, h);
        addAndMakeVisible (content);
        content.setBounds (getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff34383c));
        g.setColour (juce::Colour (0xff5c6166));
        for (int x = 0; x < getWidth(); x += 40)
            g.fillRect (x, 0, 20, getHeight());
    }
};

/** Where a test leaves its pictures for a look by eye. */
inline juce::File pictureFile (const juce::String& name)
{
    return juce::File ("/tmp").getChildFile (name + ".png");
}

/** Near in each channel; the snapshot's premultiplied pixels round a little. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

} // namespace panel_tests
