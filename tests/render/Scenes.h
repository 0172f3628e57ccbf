#pragma once

// What the render tool can draw: one named scene per UI piece, each building its
// component with whatever it needs alive (a processor, a look-and-feel). Add a row
// to the table in Scenes.cpp for every new component worth looking at.

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

namespace render_tool
{

struct Scene
{
    std::shared_ptr<void> owner;            // keeps the component and its helpers alive
    juce::Component* component = nullptr;   // what is rendered, at its own size
    int settleMilliseconds = 0;             // message loop run before the snapshot (animations, loaders)
};

struct SceneEntry
{
    const char* name;
    const char* description;
    std::function<Scene()> make;
};

const std::vector<SceneEntry>& scenes();

} // namespace render_tool
