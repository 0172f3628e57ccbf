#include "QuendalPluginWindow.h"

// Stand-in until the faceplate builder lands: the window then shows its top bar alone.
void QuendalPluginWindow::buildFaceplate() {}
