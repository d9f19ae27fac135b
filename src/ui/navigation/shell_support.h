#pragma once

// What the shell uses from the settings store, the themes and the shared
// controls, plus one helper to follow theme changes.

#include <QObject>
#include <functional>

#include "app/settings/app_config.h"
#include "ui/components/feedback_widget.h"
#include "ui/components/interpolator.h"
#include "ui/components/page_transitions.h"
#include "ui/components/round_rect_tab_indicator.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"

namespace pellomar {

// Runs `f` on every theme change while `context` lives.
inline void onThemeChanged(QObject* context, std::function<void()> f) {
    QObject::connect(&ThemeController::instance(), &ThemeController::themeChanged, context, std::move(f));
}

}  // namespace pellomar
