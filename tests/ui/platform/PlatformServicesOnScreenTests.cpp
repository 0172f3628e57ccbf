// JUCE's own services open real windows: the message boxes are checked on a screen.

#include "support/UiTestFixture.h"
#include <optional>
#include "ui/platform/PlatformServices.h"
#include "ui/look/OstrelLookAndFeel.h"

namespace
{
    // JUCE's modal stack supplies the window: index 0 is the frontmost modal component, and the
    // cast gives null both when nothing is modal and when something else is, so the tests can poll
    // this until the box appears or goes.
    juce::AlertWindow* openAlert()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent (0));
    }

    // Looks only at direct children and wants the exact text; null when there is no such button.
    juce::Button* buttonNamed (juce::Component& window, const juce::String& text)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (button->getButtonText() == text)
                    return button;
        return nullptr;
    }
}

class PlatformServicesOnScreen : public testing_support::OnScreenUiTest
{
protected:
    // Declared before the component that points at it, so it is destroyed after it, even when an
    // ASSERT leaves the test early.
    ostrel::OstrelLookAndFeel lnf;
    juce::Component associated;
};

TEST_F (PlatformServicesOnScreen, AQuestionAnswersTrueForOkAndFalseForCancel)
{
    associated.setLookAndFeel (&lnf);

    for (const auto& [button, expected] : { std::pair { "OK", true }, std::pair { "Cancel", false } })
    {
        // Empty until the callback runs, which keeps "not answered yet" apart from an answer of
        // false.
        std::optional<bool> answer;
        ostrel::PlatformServices::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, "Delete preset",
                                                     "Delete \"Warm\"?", &associated, [&] (bool ok) { answer = ok; });

        ASSERT_TRUE (runMessageLoopUntil ([] { return openAlert() != nullptr; }));
        auto* alert = openAlert();
        EXPECT_EQ (alert->getName(), "Delete preset");
        auto* choice = buttonNamed (*alert, button);
        ASSERT_NE (choice, nullptr) << button;
        // triggerClick only posts the click, so the answer can arrive no sooner than the message
        // loop below runs.
        choice->triggerClick();

        EXPECT_TRUE (runMessageLoopUntil ([&] { return answer.has_value(); }));
        EXPECT_EQ (answer, std::optional<bool> (expected)) << button;
    }

    associated.setLookAndFeel (nullptr);
}

TEST_F (PlatformServicesOnScreen, AMessageShowsItsTextWithAnOkButton)
{
    ostrel::PlatformServices::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Preset not saved",
                                                 "The folder is read-only.", nullptr);

    ASSERT_TRUE (runMessageLoopUntil ([] { return openAlert() != nullptr; }));
    auto* alert = openAlert();
    EXPECT_EQ (alert->getName(), "Preset not saved");
    auto* ok = buttonNamed (*alert, "OK");
    ASSERT_NE (ok, nullptr);
    ok->triggerClick();
    // No callback was passed here; the end of the modal state is the sign that OK closed the box.
    EXPECT_TRUE (runMessageLoopUntil ([] { return openAlert() == nullptr; }));
}
