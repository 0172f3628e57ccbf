#pragma once

// A processor with its editor over a temporary data root and recording platform
// services: what the top-bar and faceplate tests drive.

#include "support/UiTestFixture.h"
#include "support/RecordingPlatformServices.h"
#include "support/TestDataRoot.h"
#include "engine/QuendalProcessor.h"
#include "ui/window/QuendalPluginWindow.h"
#include "ui/look/SharedData.h"
#include "ui/panels/ComboboxSubmenu.h"

namespace testing_support
{

inline QuendalPluginWindow* findPluginWindow (juce::Component& c)
{
    if (auto* w = dynamic_cast<QuendalPluginWindow*> (&c))
        return w;

    for (auto* child : c.getChildren())
        if (auto* w = findPluginWindow (*child))
            return w;

    return nullptr;
}

class WindowTest : public UiTest
{
protected:
    using Index = QuendalParameters::Index;

    ~WindowTest() override
    {
        // Menus go first, while the window they hang in still exists; then the editor goes, ahead
        // of the processor it was created by.
        dismissMenus();
        closeEditor();
    }

    /** Opens it as every opening after the process's first does: with the artwork
        decoded (the first opening's overlay has tests of its own). */
    void openEditor()
    {
        processor->sharedData->requestPictures ({});
        editor.reset (processor->createEditor());
        window = findPluginWindow (*editor);
        ASSERT_NE (window, nullptr);
    }

    void closeEditor()
    {
        editor.reset();
        window = nullptr;
    }

    juce::File presets() const  { return ostrel::SettingsStore().getPresetsFolder(); }

    float value (Index i) const                 { return processor->parameter (i)->getValue(); }
    void set (Index i, float normalised)        { processor->parameter (i)->setValueNotifyingHost (normalised); }

    /** A real preset file (it passes both signatures) holding the given Mix and Drive. */
    juce::File savePreset (const juce::String& relativePath, float mix, float drive)
    {
        // The processor keeps these values after the save, so a test that needs others has to set
        // them afterwards.
        set (Index::mix, mix);
        set (Index::drive, drive);
        const auto file = presets().getChildFile (relativePath);
        EXPECT_EQ (processor->savePresetFile (file), juce::String());
        return file;
    }

    ostrel::ComboboxSubmenu& browser() const  { return *window->presetBox; }

    TestDataRoot root;
    ScopedPlatformServices services;
    std::unique_ptr<QuendalProcessor> processor = std::make_unique<QuendalProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    QuendalPluginWindow* window = nullptr;
};

} // namespace testing_support
