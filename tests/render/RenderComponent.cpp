// Renders a piece of the UI to a PNG without a display:
//
//     render_component <scene> <out.png> [--scale S] [--wait MS]
//     render_component --list
//
// Scenes are listed in Scenes.cpp; "editor" is the whole plug-in window.

#include "Scenes.h"
#include "support/HeadlessScreen.h"
#include "support/TestDataRoot.h"

#include <iostream>

namespace
{
    int usage()
    {
        std::cerr << "usage: render_component <scene> <out.png> [--scale S] [--wait MS]\n"
                     "       render_component --list\n";
        return 2;
    }

    const render_tool::SceneEntry* find (const juce::String& name)
    {
        for (const auto& entry : render_tool::scenes())
            if (name == entry.name)
                return &entry;
        return nullptr;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.contains ("--list"))
    {
        for (const auto& entry : render_tool::scenes())
            std::cout << entry.name << "\t" << entry.description << "\n";
        return 0;
    }

    if (args.size() < 2)
        return usage();

    float scale = 1.0f;
    int wait = -1;
    for (int i = 2; i + 1 < args.size(); i += 2)
    {
        if (args[i] == "--scale")       scale = args[i + 1].getFloatValue();
        else if (args[i] == "--wait")   wait = args[i + 1].getIntValue();
        else                            return usage();
    }

    const auto* entry = find (args[0]);
    if (entry == nullptr || scale <= 0.0f)
    {
        std::cerr << "unknown scene \"" << args[0] << "\" (see --list)\n";
        return 2;
    }

    // A scene's editor writes the settings (its scale, its panel): unless told where,
    // each run gets a data root of its own, so renders neither touch the user's
    // settings nor pass a scale from one scene to the next.
    std::unique_ptr<testing_support::TestDataRoot> dataRoot;
    if (juce::SystemStats::getEnvironmentVariable (testing_support::dataRootVariable, {}).isEmpty())
        dataRoot = std::make_unique<testing_support::TestDataRoot>();

    const juce::ScopedJuceInitialiser_GUI juce;
    testing_support::ensureScreen();

    int result = 1;
    {
        auto scene = entry->make();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (wait >= 0 ? wait : scene.settleMilliseconds);

        auto& component = *scene.component;
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);

        const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat png;

        if (stream.openedOk() && png.writeImageToStream (image, stream))
        {
            std::cout << out.getFullPathName() << " " << image.getWidth() << "x" << image.getHeight() << "\n";
            result = 0;
        }
        else
        {
            std::cerr << "could not write " << out.getFullPathName() << "\n";
        }
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return result;
}
