#include "QuendalPluginWindow.h"

// Stand-ins until the top bar and the preset actions land.
void QuendalPluginWindow::loadTopBarImages() {}
void QuendalPluginWindow::buildTopBar()
{
    knobList.clear();
    buttonList.clear();
    boxList.clear();
    panelList.clear();
}
void QuendalPluginWindow::onLogoClicked()                             { showLogoMenu(); }
void QuendalPluginWindow::showLogoMenu() {}
void QuendalPluginWindow::openWebLink (const juce::String&) {}
void QuendalPluginWindow::onPreviousPreset() {}
void QuendalPluginWindow::onNextPreset() {}
void QuendalPluginWindow::onSavePreset() {}
void QuendalPluginWindow::onPresetFileChosen (const juce::FileChooser&) {}
void QuendalPluginWindow::onDeletePreset() {}
void QuendalPluginWindow::confirmDeletePreset (int result)            { if (result != 0) onDeletePresetConfirmed(); }
void QuendalPluginWindow::onDeletePresetConfirmed() {}
void QuendalPluginWindow::onRandomize()                               { randomize(); }
void QuendalPluginWindow::onNotificationsClicked() {}
void QuendalPluginWindow::onOptionsClicked()                          { showOptionsMenu(); }
