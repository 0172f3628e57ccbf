#pragma once

// A processor with its editor open, headless: what every window test starts from.

#include "support/UiTestFixture.h"
#include "engine/QuendalProcessor.h"
#include "ui/window/QuendalEditor.h"
#include "ui/window/QuendalPluginWindow.h"
#include "ui/window/QuendalPluginWindowParts.h"

namespace window_tests
{
    using Index = QuendalParameters::Index;
    using KnobSlot = QuendalPluginWindow::KnobSlot;
    using SwitchSlot = QuendalPluginWindow::SwitchSlot;
    using BoxSlot = QuendalPluginWindow::BoxSlot;

    class OpenEditor : public testing_support::UiTest
    {
    protected:
        OpenEditor()
        {
            open();
        }

        ~OpenEditor() override
        {
            // The editor refers to its processor, so it has to go first.
            editor.reset();
            processor.reset();
        }

        /** As every opening after the process's first: with the artwork decoded (the
            first opening's overlay has tests of its own). */
        void open()
        {
            processor->sharedData->requestPictures ({});
            editor.reset (static_cast<QuendalEditor*> (processor->createEditor()));
            window = editor->getWindow();
        }

        void close()
        {
            editor.reset();
            window = nullptr;
        }

        juce::RangedAudioParameter& parameter (Index i) const  { return *processor->parameter (i); }

        void set (Index i, float normalised)  { parameter (i).setValueNotifyingHost (normalised); }

        /** The product settings file's value of a key, as another store reads it. */
        static double productSetting (const char* key, double fallback)
        {
            ostrel::SettingsStore store;
            store.loadProductStore();
            return store.getProductDouble (key, fallback);
        }

        static bool globalSetting (const char* key, bool fallback)
        {
            ostrel::SettingsStore store;
            store.loadGlobalStore();
            return store.getGlobalBool (key, fallback);
        }

        /** Runs the window's poll once, as its timer would. */
        void poll()  { window->timerCallback (QuendalPluginWindow::pollTimer); }

        std::unique_ptr<QuendalProcessor> processor = std::make_unique<QuendalProcessor>();
        std::unique_ptr<QuendalEditor> editor;
        QuendalPluginWindow* window = nullptr;
    };

    /** Counts a parameter's gestures and changes as a host sees them. */
    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p)  { parameter.addListener (this); }
        ~GestureLog() override                                                 { parameter.removeListener (this); }

        void parameterValueChanged (int, float v) override
        {
            values.push_back (v);
            // Entry i belongs to values[i]: begin, change, end, change leaves true, false.
            changedInsideGesture.push_back (open > 0);
        }

        void parameterGestureChanged (int, bool starting) override
        {
            (starting ? begun : ended)++;
            open += starting ? 1 : -1;
        }

        juce::AudioProcessorParameter& parameter;
        std::vector<float> values;
        std::vector<bool> changedInsideGesture;
        int begun = 0, ended = 0, open = 0;
    };
}
