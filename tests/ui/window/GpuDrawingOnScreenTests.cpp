// GPU drawing on a real screen: where the machine offers OpenGL, the window draws
// through a context of its own, attached afresh each time the editor opens.

#include "WindowTestSupport.h"

#if defined (__SANITIZE_ADDRESS__)
 #define QUENDAL_UNDER_ASAN 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define QUENDAL_UNDER_ASAN 1
 #endif
#endif

namespace
{
    void setGpuSetting (bool on)
    {
        ostrel::SettingsStore store;
        store.loadGlobalStore();
        store.setGlobalInt (ostrel::SettingsKeys::accelerateGui, on ? 1 : 0);
        store.saveGlobalStore();
    }
}

class GpuDrawingOnScreen : public testing_support::OnScreenUiTest
{
protected:
    void TearDown() override
    {
        editor.reset();
        setGpuSetting (false);
        OnScreenUiTest::TearDown();
    }

    /** Opens the editor in a window of its own on the desktop. */
    QuendalPluginWindow& openOnDesktop()
    {
        editor.reset (static_cast<QuendalEditor*> (processor.createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        return *editor->getWindow();
    }

    QuendalProcessor processor;
    std::unique_ptr<QuendalEditor> editor;
};

TEST_F (GpuDrawingOnScreen, AReopenedEditorDrawsThroughAFreshContext)
{
   #if QUENDAL_UNDER_ASAN
    // The system's software GL driver keeps megabytes it never frees (and JUCE 7.0.5
    // keeps the visual list of every context it makes): not leaks of ours to report.
    GTEST_SKIP() << "OpenGL contexts are not checked under AddressSanitizer";
   #endif

    setGpuSetting (true);
    auto* first = &openOnDesktop();

    if (! runMessageLoopUntil ([first] { return first->openGLContext.isAttached(); }, 3000))
        GTEST_SKIP() << "this machine offers no OpenGL context";

    // Made before it has a parent, the window is its own top-level component then.
    EXPECT_EQ (first->openGLContext.getTargetComponent(), first);
    runMessageLoop (200);

    editor.reset();
    auto& second = openOnDesktop();
    EXPECT_TRUE (runMessageLoopUntil ([&second] { return second.openGLContext.isAttached(); }, 3000));
    EXPECT_EQ (second.openGLContext.getTargetComponent(), &second);

    // The options menu's toggle: off detaches; on attaches to the top-level component,
    // which is the editor now that the window sits in it.
    second.onToggleOpenGL();
    EXPECT_FALSE (second.openGLContext.isAttached());
    EXPECT_EQ (second.openGLContext.getTargetComponent(), nullptr);

    second.onToggleOpenGL();
    EXPECT_EQ (second.openGLContext.getTargetComponent(), editor.get());
    EXPECT_TRUE (runMessageLoopUntil ([&second] { return second.openGLContext.isAttached(); }, 3000));
    runMessageLoop (100);
}
