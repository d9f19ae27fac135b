#pragma once

// The real window with its three state holders, the six stores and a request
// flow of the test's choosing, in a theme; the start-up's splash finishes
// when the test says so (finishStart) or at once with start().

#include <QTest>
#include <functional>
#include <memory>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "ui/navigation/desk_navigation_rail.h"
#include "ui/navigation/user_input_view.h"
#include "ui/shell/quorvane.h"
#include "ui/theme/fonts.h"

namespace pellomar::test {

template <class Repository = UserLogParseRepository>
struct StartedWindow {
    LogParsePlanObserver holder;
    Repository repository;
    UserInputBloc userInputBloc{holder, repository};
    AppConfigBloc configBloc;
    std::function<void()> finishStart;
    AppStartBloc startBloc{AppStartRepository([] { return true; }),
                           {},
                           [this](std::int64_t, std::function<void()> f) { finishStart = std::move(f); }};
    std::unique_ptr<Quorvane> root;

    explicit StartedWindow(Quorvane::Options options = {}, bool dark = false, LogFetchOptions fetch = {})
        : repository(std::move(fetch)) {
        loadApplicationFonts();
        ThemeController::instance().attach(configBloc);
        configBloc.changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
        root = std::make_unique<Quorvane>(configBloc, startBloc, userInputBloc, std::move(options));
        root->resize(WindowsAdapter::kMinimumSize);
        root->show();
    }
    ~StartedWindow() {
        root.reset();
        ThemeController::instance().detach();
    }
    // Shows the splash and lets it finish; true once the first panel's route
    // is on.
    bool start() {
        if (!QTest::qWaitForWindowExposed(root.get())) return false;
        root->start();
        if (!finishStart) return false;
        finishStart();
        return root->router().location() == QStringLiteral("/log_parse_dv");
    }
    UserInputView* form() const { return root->frame()->rail()->userInputView(); }
};

}  // namespace pellomar::test
