#pragma once

#include <QString>
#include <vector>

namespace pellomar {

namespace routes {
inline const QString kSplash = QStringLiteral("/splash");
inline const QString kLogParseDv = QStringLiteral("/log_parse_dv");
inline const QString kLogParseSl = QStringLiteral("/log_parse_sl");
inline const QString kLogParseBk = QStringLiteral("/log_parse_bk");
inline const QString kSettings = QStringLiteral("/settings");
inline const QString kDarkMode = QStringLiteral("/settings/dark_mode");
inline const QString kThemeColor = QStringLiteral("/settings/theme_color");
inline const QString kFontSetting = QStringLiteral("/settings/font_setting");
inline const QString kServiceAddress = QStringLiteral("/settings/service_address");
}  // namespace routes

// What a rail entry (or the settings icon) does; each leads to a route.
enum class ActionType { dvApp, slApp, bkApp, settings };

QString routeOf(ActionType type);

// The rail's icons, drawn by the rail.
enum class MenuIcon { devices };

// One client-app entry of the rail.
struct MenuMeta {
    QString label;
    QString path;
    MenuIcon icon = MenuIcon::devices;
    ActionType type = ActionType::dvApp;
    bool operator==(const MenuMeta&) const = default;
};

// The three possible entries, in rail order.
MenuMeta dvMenu();
MenuMeta slMenu();
MenuMeta bkMenu();

}  // namespace pellomar
