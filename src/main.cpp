// The window's entry: the three state holders, the one holder of the six
// result stores, the start-up and the frameless window.

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstring>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "app/settings/app_settings.h"
#include "app/startup/app_start_bloc.h"
#include "pellomar_version.h"
#include "ui/navigation/shell_support.h"
#include "ui/shell/quorvane.h"

using namespace pellomar;

int main(int argc, char** argv) {
    // Before the application object, which needs a display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("pellomar %s (%s)\n", PELLOMAR_VERSION, PELLOMAR_GIT_DESCRIPTION);
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pellomar"));
    QApplication::setOrganizationName(QStringLiteral("Pellomar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pellomar"));
    // The installed desktop entry (packaging/linux): lets the desktop tie the
    // window to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.pellomar.Pellomar"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pellomar: decodes a student's client logs of one day."));
    parser.addHelpOption();
    // Handled above; listed for --help.
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Print the version and the git description.")));
    QCommandLineOption serviceOption(
        QStringLiteral("service"),
        QStringLiteral("Base address of the log-list service (default: $%1, then the "
                       "setting \"%2\", then %3).")
            .arg(AppSettings::kLogServiceEnv, AppSettings::kLogServiceKey, AppSettings::kDefaultLogService),
        QStringLiteral("url"));
    QCommandLineOption userOption(QStringLiteral("user"),
                                  QStringLiteral("User ID typed into the form at start."),
                                  QStringLiteral("id"));
    QCommandLineOption configDirOption(
        QStringLiteral("config-dir"),
        QStringLiteral("Read the five label files from this folder instead of the "
                       "copies built in."),
        QStringLiteral("dir"));
    QCommandLineOption dateOption(
        QStringLiteral("date"),
        QStringLiteral("Date (yyyyMMdd) typed into the form at start instead of today."),
        QStringLiteral("yyyyMMdd"));
    parser.addOptions({serviceOption, userOption, dateOption, configDirOption});
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Log files to open instead of a request: at most one iOS and one Android file "
                       "(plain text, gzip or tar.gz)."),
        QStringLiteral("[FILE...]"));
    parser.process(app);

    loadApplicationFonts();

    // The request flow's addresses: stored setting, overridden by the
    // environment, overridden by --service. The settings page shows where
    // each comes from and changes the stored ones.
    AppSettings settings;
    if (parser.isSet(serviceOption)) settings.setCommandLineLogService(parser.value(serviceOption));
    const LogFetchOptions fetchOptions = settings.logFetchOptions();

    LogParsePlanObserver logParsePlanObserver;
    UserLogParseRepository repository(fetchOptions);
    UserInputBloc userInputBloc(logParsePlanObserver, repository);
    AppConfigBloc appConfigBloc;
    ThemeController::instance().attach(appConfigBloc);
    AppStartBloc appStartBloc(AppStartRepository([] { return SpStorage::instance().initSp(); },
                                                 parser.value(configDirOption).toStdString()));

    // The session lists' outside pages open on the sites of the settings,
    // and changes on the settings page reach the lists and the requests.
    Quorvane root(appConfigBloc, appStartBloc, userInputBloc,
                  {.userId = parser.value(userOption),
                   .date = parser.value(dateOption),
                   .files = parser.positionalArguments(),
                   .settings = &settings});
    root.localLogOpener().maxBytes = fetchOptions.maxLogTextBytes;
    WindowsAdapter::setSize(&root);
    root.show();
    root.activateWindow();
    root.start();
    const int code = app.exec();
    ThemeController::instance().detach();
    return code;
}
