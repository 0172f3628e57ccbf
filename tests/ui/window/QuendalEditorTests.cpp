// The editor: its size from the processor's scale, the host's limits, the resize
// corner's double click and when the settings get written.

#include "WindowTestSupport.h"

using window_tests::OpenEditor;
using SaveTimer = QuendalEditor::SaveTimerState;

namespace
{
    // Builds the event by hand, so a test can pass it to mouseDown without a real mouse. The
    // component stands as both event component and originator, which lets the editor tell a press
    // on its corner from one on the window. Pressure, orientation, rotation and tilt are 0, and
    // the last argument says the mouse was not dragged.
    juce::MouseEvent pressOn (juce::Component& c, int clicks)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> centre (c.getWidth() / 2.0f, c.getHeight() / 2.0f);
        return { source, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), clicks, false };
    }
}

class EditorSize : public OpenEditor
{
protected:
    /** Reopens the editor with the processor holding a scale. */
    void reopenAt (double scale)
    {
        close();
        processor->shared.setWindowScale (scale);
        open();
    }

    /** Waits until the save timer has written the settings and gone idle. */
    void waitUntilSaved()
    {
        ASSERT_TRUE (runMessageLoopUntil ([this] { return editor->getSaveTimerState() == SaveTimer::idle; }));
    }
};

TEST_F (EditorSize, OpensAtTheProcessorsScaleWithTheWindowScaledInside)
{
    struct Row { double scale; int width, height; };
    const Row rows[] = { { 1.0, 1000, 330 }, { 1.25, 1250, 412 }, { 0.5, 500, 165 }, { 2.0, 2000, 660 }, { 0.75, 750, 247 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.scale);
        reopenAt (row.scale);

        EXPECT_EQ (editor->getWidth(), row.width);
        EXPECT_EQ (editor->getHeight(), row.height);
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1000, 330));
        EXPECT_EQ (window->getTransform().mat01, 0.0f);
        EXPECT_NEAR (window->getTransform().mat00, row.width / 1000.0, 1.0e-6);
        EXPECT_NEAR (window->getTransform().mat11, row.width / 1000.0, 1.0e-6);
        EXPECT_NEAR (processor->shared.getWindowScale(), row.width / 1000.0, 1.0e-9);
    }
}

TEST_F (EditorSize, TheHostIsHeldToTheLimitsAndTheAspectRatio)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 500);
    EXPECT_EQ (constrainer->getMinimumHeight(), 165);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 660);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1000.0 / 330.0);
    EXPECT_TRUE (editor->isResizable());
    ASSERT_NE (editor->getResizeCorner(), nullptr);

    struct Row { int askedWidth, askedHeight, width, height; };
    const Row rows[] = { { 300, 99, 500, 165 }, { 3000, 990, 2000, 660 }, { 1500, 495, 1500, 495 } };

    for (const auto& row : rows)
    {
        editor->setBoundsConstrained ({ 0, 0, row.askedWidth, row.askedHeight });
        EXPECT_EQ (editor->getWidth(), row.width) << row.askedWidth;
        EXPECT_EQ (editor->getHeight(), row.height) << row.askedWidth;
    }

    // A size that gets past the constrainer still gives a scale inside 0.5 .. 2.
    editor->setSize (400, 132);
    EXPECT_DOUBLE_EQ (processor->shared.getWindowScale(), 0.5);
    editor->setSize (2400, 792);
    EXPECT_DOUBLE_EQ (processor->shared.getWindowScale(), 2.0);
}

TEST_F (EditorSize, TheSettingsAreWrittenAgain1500MsAfterOpening)
{
    // The faceplate's build already writes them (its panel switch does); the editor's
    // own save follows once the opening has settled.
    reopenAt (1.37);
    {
        ostrel::SettingsStore store;
        store.loadProductStore();
        store.setProductDouble ("WindowSize", 0.9);
        store.saveProductStore();
    }

    EXPECT_DOUBLE_EQ (productSetting ("WindowSize", 0.0), 0.9);
    EXPECT_EQ (editor->getSettlePeriod(), 1500);
    EXPECT_EQ (editor->getSaveTimerState(), SaveTimer::settling);

    waitUntilSaved();
    EXPECT_DOUBLE_EQ (productSetting ("WindowSize", 0.0), 1.37);
    EXPECT_EQ (editor->getSettlePeriod(), 0);
    EXPECT_EQ (editor->getSaveTimerState(), SaveTimer::idle);
}

TEST_F (EditorSize, ABurstOfResizesIsSavedOnceWithTheLastScale)
{
    waitUntilSaved();   // the opening's own save
    editor->setSize (1100, 363);
    EXPECT_EQ (editor->getSaveTimerState(), SaveTimer::settling);
    editor->setSize (1210, 399);
    EXPECT_EQ (editor->getSettlePeriod(), 1500);
    EXPECT_EQ (editor->getSaveTimerState(), SaveTimer::settling);

    waitUntilSaved();
    EXPECT_DOUBLE_EQ (productSetting ("WindowSize", 0.0), 1.21);
}

TEST_F (EditorSize, ClosingWhileSettlingKeepsTheScaleInTheProcessorOnly)
{
    waitUntilSaved();
    editor->setSize (1330, 439);
    close();
    // Nothing may be saved once the settling period has passed: no condition can say
    // "never", so the loop runs past the period the closed editor had started.
    runMessageLoop (QuendalEditor::settleDelayMs + 200);

    EXPECT_DOUBLE_EQ (processor->shared.getWindowScale(), 1.33);
    EXPECT_NE (productSetting ("WindowSize", 0.0), 1.33);

    processor->saveGlobalSettings();
    EXPECT_DOUBLE_EQ (productSetting ("WindowSize", 0.0), 1.33);
}

TEST_F (EditorSize, ADoubleClickOnTheCornerReturnsToTheDesignSizeAndSaves100MsLater)
{
    reopenAt (1.5);
    auto& corner = *editor->getResizeCorner();

    // One click changes nothing; nor does a double click anywhere in the window.
    editor->mouseDown (pressOn (corner, 1));
    editor->mouseDown (pressOn (*window, 2));
    EXPECT_EQ (editor->getWidth(), 1500);
    EXPECT_EQ (editor->getSettlePeriod(), 1500);
    EXPECT_EQ (editor->getSaveTimerState(), SaveTimer::settling);

    editor->mouseDown (pressOn (corner, 2));
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 330);
    EXPECT_DOUBLE_EQ (processor->shared.getWindowScale(), 1.0);
    EXPECT_EQ (editor->getSettlePeriod(), 100);
    EXPECT_EQ (editor->getSaveTimerState(), SaveTimer::cornerReset);

    // The corner's reset saves 1.0 even though a settling period with 1.5 was running.
    processor->shared.setWindowScale (1.5);
    processor->saveGlobalSettings();
    waitUntilSaved();
    EXPECT_DOUBLE_EQ (productSetting ("WindowSize", 0.0), 1.0);
    EXPECT_EQ (editor->getSettlePeriod(), 0);
    EXPECT_EQ (editor->getSaveTimerState(), SaveTimer::idle);
    EXPECT_EQ (editor->getWidth(), 1000);
}
