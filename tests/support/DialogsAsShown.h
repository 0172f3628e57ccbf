#pragma once

// The dialogs the editor opens, built as JUCE builds them where no native dialog is
// to be had (the save dialog's FileChooserDialogBox around a FileBrowserComponent,
// the message and question boxes' AlertWindow from the look-and-feel), but inside a
// parent component, so that they paint without a display. What they draw with is the
// look-and-feel JUCE gives them: the process's default one, ours while an editor is
// open.

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{

/** The save dialog as JUCE's own FileChooser shows it, at its default size. */
class SaveDialogAsShown : public juce::Component
{
public:
    SaveDialogAsShown (const juce::File& suggested, const juce::String& title, const juce::String& patterns)
        : filter (patterns, {}, {}),
          browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting,
                   suggested, &filter, nullptr),
          dialog (title, {}, browser, true, browser.findColour (juce::AlertWindow::backgroundColourId), this)
    {
        dialog.setBounds (0, 0, defaultWidth, defaultHeight);
        setSize (dialog.getWidth(), dialog.getHeight());
    }

    /** True once the folder's listing has arrived (it is read on a thread of its own). */
    bool isListed (int expectedEntries) const
    {
        auto* list = dynamic_cast<juce::ListBox*> (browser.getDisplayComponent());
        return list != nullptr && list->getModel() != nullptr
               && list->getModel()->getNumRows() >= expectedEntries;
    }

    // FileChooserDialogBox::centreWithDefaultSize, without a preview.
    static constexpr int defaultWidth = 600, defaultHeight = 500;

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox dialog;
};

/** A box as AlertWindow::showAsync makes it: the look-and-feel's own, laid out. */
inline std::unique_ptr<juce::AlertWindow> makeAlertAsShown (juce::LookAndFeel& lnf, juce::MessageBoxIconType icon,
                                                            const juce::String& title, const juce::String& message,
                                                            const juce::StringArray& buttons)
{
    std::unique_ptr<juce::AlertWindow> box (lnf.createAlertWindow (title, message,
                                                                   buttons[0], buttons[1], buttons[2], icon,
                                                                   buttons.size(), nullptr));
    return box;
}

} // namespace testing_support
