#pragma once

// The plug-in window's scenes: the editor with a menu or a panel open, the echo lines
// switched off, and the routing diagram in every mode. Rows for them sit in the table
// of Scenes.cpp.

#include "Scenes.h"

namespace render_tool
{

Scene editorOptionsMenu();
Scene editorOptionsMenuAt (double scale);   // the menu follows the editor's scale
Scene editorLogoMenu();
Scene editorPresetMenu();
Scene editorNotifications (int entries);   // 0 shows the empty-list notice
Scene editorAbout();                       // with the bubble the fourth logo click shows
Scene editorLoading();
Scene editorBadge();                       // three new notifications on the bell
Scene editorEchoLinesOff();
Scene routingDiagrams();

} // namespace render_tool
