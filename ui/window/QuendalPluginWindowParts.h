#pragma once

// Everything the plug-in window's source files need beside the window's own header:
// one list, so that the builders, the menu and the randomizer see the same classes.

#include "QuendalPluginWindow.h"
#include "QuendalEditor.h"

#include "../../core/settings/SettingsKeys.h"
#include "../../core/state/Clipboard.h"
#include "../../engine/QuendalProcessor.h"
#include "../look/OstrelLookAndFeel.h"
#include "../look/SharedData.h"
#include "../components/ImageComponentClick.h"
#include "../components/LoadingOverlay.h"
#include "../components/OstrelLabel.h"
#include "../components/OstrelTopBox.h"
#include "../panels/AboutWindow.h"
#include "../panels/ComboboxSubmenu.h"
#include "../panels/LFOBoxComponent.h"
#include "../panels/NotificationWindow.h"
#include "../panels/OstrelTopNotificationAmount.h"
#include "../platform/PlatformServices.h"
#include "../widgets/OstrelBox.h"
#include "../widgets/OstrelButton.h"
#include "../widgets/OstrelBubbleEditValueKnob.h"
#include "../widgets/OstrelKnob.h"
#include "../widgets/WidgetActionMessages.h"
