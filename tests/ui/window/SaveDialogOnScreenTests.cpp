// The save dialog through JUCE's real chooser, on a screen: it belongs to the window
// that opened it, closes with that window, and leaves nothing behind that could take
// the process down when JUCE shuts down, as a host does when its last instance goes.

#include "WindowTestSupport.h"
#include <cstdio>
#include <cstdlib>

namespace
{
    /** The chooser boxes JUCE's own dialog puts on the desktop. */
    std::vector<juce::FileChooserDialogBox*> openChooserBoxes()
    {
        std::vector<juce::FileChooserDialogBox*> boxes;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                if (box->isShowing())
                    boxes.push_back (box);

        return boxes;
    }

    struct EditorOnDesktop
    {
        EditorOnDesktop()
        {
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
        }

        std::unique_ptr<QuendalProcessor> processor = std::make_unique<QuendalProcessor>();
        std::unique_ptr<QuendalEditor> editor { static_cast<QuendalEditor*> (processor->createEditor()) };
    };

    [[noreturn]] void failChild (const char* why)
    {
        std::fprintf (stderr, "%s\n", why);
        std::_Exit (2);
    }
}

class SaveDialogOnScreen : public testing_support::OnScreenUiTest
{
protected:
    void SetUp() override
    {
        OnScreenUiTest::SetUp();

        // The system's dialog (zenity, kdialog) is another process, not a box to find.
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "this machine has a system file dialog; the test watches JUCE's own";
    }
};

TEST_F (SaveDialogOnScreen, ClosingTheEditorClosesItsDialogAndJuceThenShutsDownCleanly)
{
    // In a process of its own, so that how it ends can be seen.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            {
                EditorOnDesktop instance;
                instance.editor->getWindow()->onSavePreset();

                if (! runMessageLoopUntil ([] { return openChooserBoxes().size() == 1; }, 10000))
                    failChild ("the save dialog never showed");

                instance.editor.reset();

                if (! runMessageLoopUntil ([] { return openChooserBoxes().empty(); }, 10000))
                    failChild ("the save dialog outlived its editor");
            }

            // What a host does once its last instance is gone.
            juce::shutdownJuce_GUI();
            std::exit (0);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST_F (SaveDialogOnScreen, TwoInstancesDialogsAreIndependent)
{
    EditorOnDesktop first, second;
    first.editor->getWindow()->onSavePreset();
    second.editor->getWindow()->onSavePreset();
    ASSERT_TRUE (runMessageLoopUntil ([] { return openChooserBoxes().size() == 2; }, 10000));
    const juce::Component::SafePointer<juce::Component> secondsBox (openChooserBoxes().back());

    first.editor.reset();
    ASSERT_TRUE (runMessageLoopUntil ([] { return openChooserBoxes().size() == 1; }, 10000));
    EXPECT_EQ (openChooserBoxes().front(), secondsBox.getComponent());

    // A new request of the same window replaces its dialog rather than adding one.
    second.editor->getWindow()->onSavePreset();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return secondsBox == nullptr && openChooserBoxes().size() == 1; },
                                      10000));

    second.editor.reset();
    EXPECT_TRUE (runMessageLoopUntil ([] { return openChooserBoxes().empty(); }, 10000));
}
