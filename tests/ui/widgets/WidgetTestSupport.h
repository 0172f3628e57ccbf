#pragma once

// What the widget tests share: parameters of each kind, film strips whose frames
// say their index, recorders for the widgets' listeners and the menu's items.

#include "support/UiTestFixture.h"
#include "core/parameters/OstrelParameterBool.h"
#include "core/parameters/OstrelParameterChoice.h"
#include "core/parameters/OstrelParameterFloat.h"
#include "ui/look/OstrelLookAndFeel.h"
#include "ui/widgets/WidgetLock.h"

namespace widget_tests
{

/** Frame i of the strip is filled with red i and full green, so a pixel names the frame it came from. */
inline juce::Image makeFilmStrip (int frames, int frameWidth = 20, int frameHeight = 20)
{
    juce::Image strip (juce::Image::ARGB, frameWidth, juce::jmax (1, frames) * frameHeight, true);
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
        g.setColour (juce::Colour ((juce::uint8) i, (juce::uint8) 255, (juce::uint8) 0));
        g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
    }

    return strip;
}

inline juce::Image makePicture (juce::Colour colour, int width, int height)
{
    juce::Image picture (juce::Image::ARGB, width, height, true);
    juce::Graphics (picture).fillAll (colour);
    return picture;
}

inline std::unique_ptr<ostrel::OstrelParameterFloat> makePercent (float defaultNormalised = 0.25f)
{
    return std::make_unique<ostrel::OstrelParameterFloat> (juce::ParameterID { "Test Amount", 1 }, defaultNormalised,
                                                           nullptr, ostrel::OstrelParameterFloat::percent, 0.0f, 1.0f);
}

inline std::unique_ptr<ostrel::OstrelParameterChoice> makeChoice (int count, float defaultNormalised = 0.0f)
{
    juce::StringArray choices;

    for (int i = 0; i < count; ++i)
        choices.add ("CHOICE " + juce::String (i));

    return std::make_unique<ostrel::OstrelParameterChoice> (juce::ParameterID { "Test Choice", 1 }, defaultNormalised,
                                                            nullptr, choices);
}

inline std::unique_ptr<ostrel::OstrelParameterBool> makeSwitch (bool on = false)
{
    return std::make_unique<ostrel::OstrelParameterBool> (juce::ParameterID { "Test Switch", 1 }, on, nullptr,
                                                          juce::StringArray { "off", "on" });
}

/** The window a widget sits in: 400 x 300 with the product's look-and-feel, which
    hangs every widget's menu from the widget's parent, so menus open headless. */
struct WidgetHost : juce::Component
{
    WidgetHost()
    {
        setLookAndFeel (&lookAndFeel);
        setBounds (0, 0, 400, 300);
    }

    ~WidgetHost() override
    {
        setLookAndFeel (nullptr);
    }

    ostrel::OstrelLookAndFeel lookAndFeel;
};

/** JUCE passes the presses on a combo box's text label to the box, its mouse
    listener; the harness calls only the hit component's own handlers. With the
    label transparent to clicks the harness's events reach the box itself. */
inline void letPressesThroughTheLabel (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setInterceptsMouseClicks (false, false);
}

/** Keeps every action message a widget sends. */
struct ActionRecorder : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override  { messages.add (message); }
    juce::StringArray messages;
};

/** Keeps what a host would see of a parameter: values and gestures. */
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override      { values.push_back (value); }
    void parameterGestureChanged (int, bool starting) override  { gestures.push_back (starting); }
    std::vector<float> values;
    std::vector<bool> gestures;
};

/** One entry of a built menu, read without opening it. */
struct BuiltItem
{
    juce::String path;      // "Parameter Lock/Lock"; separators as "---"
    int itemId = 0;
    bool enabled = true;
    bool ticked = false;
    const juce::Drawable* icon = nullptr;
};

inline void collectItems (const juce::PopupMenu& menu, const juce::String& prefix, std::vector<BuiltItem>& out)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            out.push_back ({ prefix + "---" });
            continue;
        }

        out.push_back ({ prefix + item.text, item.itemID, item.isEnabled, item.isTicked, item.image.get() });

        if (item.subMenu != nullptr)
            collectItems (*item.subMenu, prefix + item.text + "/", out);
    }
}

inline std::vector<BuiltItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<BuiltItem> items;
    collectItems (menu, {}, items);
    return items;
}

inline juce::String pathsOf (const juce::PopupMenu& menu)
{
    juce::StringArray paths;

    for (const auto& item : itemsOf (menu))
        paths.add (item.path);

    return paths.joinIntoString ("|");
}

inline const BuiltItem* findItem (const std::vector<BuiltItem>& items, const juce::String& path)
{
    for (const auto& item : items)
        if (item.path == path)
            return &item;

    return nullptr;
}

/** Counts the opaque pixels of an icon drawn into a square, and whether they all have the colour. */
struct IconPrint
{
    int opaquePixels = 0;
    bool allOfColour = true;
};

inline IconPrint printOf (const juce::Drawable& icon, juce::Colour colour, int size = 32)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (image);
        icon.drawWithin (g, juce::Rectangle<float> ((float) size, (float) size), juce::RectanglePlacement::centred, 1.0f);
    }

    IconPrint print;

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getAlpha() == 255)
            {
                ++print.opaquePixels;
                print.allOfColour = print.allOfColour && c == colour;
            }
        }

    return print;
}

/** The buttons the press tables are written with. */
inline const juce::ModifierKeys& left = testing_support::UiTest::leftButton;
inline const juce::ModifierKeys& right = testing_support::UiTest::rightButton;
inline const juce::ModifierKeys& middle = testing_support::UiTest::middleButton;

} // namespace widget_tests
