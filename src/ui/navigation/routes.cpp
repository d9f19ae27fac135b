/*
 * Maps rail actions to paths and builds the client-app menu entries, in which path must stay equal
 * to routeOf() of the entry's type.
 */
#include "ui/navigation/routes.h"

namespace pellomar {

QString routeOf(ActionType type) {
    switch (type) {
        case ActionType::dvApp:
            return routes::kLogParseDv;
        case ActionType::slApp:
            return routes::kLogParseSl;
        case ActionType::bkApp:
            return routes::kLogParseBk;
        case ActionType::settings:
            return routes::kSettings;
    }
    // Reached only by a value outside the enumerators; it yields a null string.
    return {};
}

MenuMeta dvMenu() {
    return {QStringLiteral("Dorvane"), routes::kLogParseDv, MenuIcon::devices, ActionType::dvApp};
}
MenuMeta slMenu() {
    return {QStringLiteral("Strell"), routes::kLogParseSl, MenuIcon::devices, ActionType::slApp};
}
MenuMeta bkMenu() {
    return {QStringLiteral("Belisk"), routes::kLogParseBk, MenuIcon::devices, ActionType::bkApp};
}

}  // namespace pellomar
