// fetch: the window's request flow, headless. The same form logic, state holder
// and repository as the window; the stores are printed once every platform has
// reached its final state.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/bloc/user_input_view_state.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "app/settings/app_settings.h"
#include "cli_args.h"
#include "commands.h"
#include "decode_command.h"
#include "request_state.h"
#include "store_json.h"
#include "utils/json_text.h"

namespace pellomar::cli {

namespace {

// The default of 600 seconds stated here is set separately in runFetch, so the two must be changed
// together.
const char* kFetchHelp =
    "usage: pellomar-cli fetch --user USER_ID --date yyyyMMdd [--service BASE_URL] [--summary]\n"
    "                          [--config-dir DIR] [--deadline SECONDS]\n"
    "\n"
    "Runs the request flow of the window headless: the log-list request, the choice of files, the\n"
    "downloads, decompression and decoding. Prints {\"ios\": {\"dv\",\"sl\",\"bk\"}, \"android\": {...}} "
    "with\n"
    "each store as 'decode' prints it (or its summary) plus \"rtcLogUrl\", once every platform has\n"
    "reached its final state (results or a message).\n"
    "\n"
    "  --user USER_ID      the student's user ID\n"
    "  --date DATE         the day: yyyyMMdd, or an ISO date such as 2024-03-15\n"
    "  --service BASE_URL  log-list service (default: $PELLOMAR_LOG_SERVICE, then the setting\n"
    "                      \"log-service-url\", then http://127.0.0.1:18640, the bundled sample service)\n"
    "  --summary           per app only tipStatus, sessions, records and devices (and rtcLogUrl)\n"
    "  --config-dir DIR    folder with the five label-configuration files (default: shipped copy)\n"
    "  --deadline SECONDS  give up waiting after this long (default 600): the stores are printed as\n"
    "                      they are and the exit code is 1\n"
    "\n"
    "Local times use the TZ time zone. Debug lines go to stderr when PELLOMAR_DEBUG=1.\n"
    "Exit codes: 0 when every platform finished (also with a message such as \"未查询到相关日志\"),\n"
    "1 when the deadline passed, 2 on bad usage (including a refused user ID or date).\n";

// A store as 'decode' writes it, with the platform's RTC archive address added
// as the last member.
void writeFetchedStore(JsonOut& out, const PlanDicObserver& store, bool summary) {
    if (summary) {
        writeStoreSummary(out, store);
    } else {
        writeStore(out, store);
    }
    std::string& o = out.buf();
    // Reopens the object to add one more member: {"a":1} becomes {"a":1,"rtcLogUrl":"..."}. This
    // needs the closing brace to be the last character still in the buffer, and at least one
    // member before it because of the comma.
    o.pop_back();  // the store's closing brace
    o += ",\"rtcLogUrl\":";
    appendJsonString(o, store.rtcLogUrl);
    o += '}';
}

}  // namespace

// Starts the request through the form, waits in the event loop until the stores are final or the
// deadline passes, then prints them in either case. Bad options and a refused user ID or date
// leave as UsageError before anything is printed.
int runFetch(const std::vector<std::string>& argv) {
    Args args(argv, {"user", "date", "service", "config-dir", "deadline"}, {"summary"});
    if (args.help()) {
        std::fputs(kFetchHelp, stdout);
        return 0;
    }
    if (!args.positional().empty()) throw UsageError("fetch takes no FILE");
    const std::string user = args.required("user");
    const std::string date = args.required("date");
    int deadlineSeconds = 600;
    if (auto d = args.value("deadline")) {
        try {
            deadlineSeconds = std::stoi(*d);
        } catch (const std::exception&) {
            // Text that is no number and a number out of range make stoi throw. Zero sends both to
            // the same refusal as a negative value.
            deadlineSeconds = 0;
        }
        if (deadlineSeconds <= 0) throw UsageError("--deadline needs a positive number of seconds");
    }

    // QCoreApplication keeps references to argc and argv, so they must live at least as long as it
    // does. The name is an array because argv needs writable characters.
    static int qtArgc = 1;
    static char qtArg0[] = "pellomar-cli";
    static char* qtArgv[] = {qtArg0, nullptr};
    QCoreApplication app(qtArgc, qtArgv);

    AppSettings settings;
    LogFetchOptions options = settings.logFetchOptions();
    // The option replaces the address from the settings for this run only; without it that address
    // stays.
    if (auto service = args.value("service")) options.serviceUrl = QString::fromStdString(*service);
    loadConfiguration(args.value("config-dir").value_or(""));

    static LogParsePlanObserver holder;  // lives to the end of the process, as in the window
    UserLogParseRepository repository(options);
    UserInputBloc bloc(holder, repository);
    UserInputViewState form(bloc);

    // Stays false while onStartPressed runs. A quit before exec has no effect, so a finish during
    // that call is left to the test before the event loop.
    bool started = false;
    auto check = [&] {
        if (started && allFinished(holder)) app.quit();
    };
    // Removed again on the way out: the holder outlives this function.
    std::vector<Observable::Subscription> subscriptions;
    // The holder and each store notify separately, and any of them can bring the last change, so
    // the same check listens to all.
    subscriptions.push_back(holder.subscribe(check));
    for (auto* s : holder.allStores()) subscriptions.push_back(s->subscribe(check));

    // The form's own validation decides, so the command refuses what the
    // window refuses.
    form.userIdText = user;
    form.dateText = date;
    form.onStartPressed();
    // A refusal shows in the bloc's state as soon as onStartPressed returns, so it is read before
    // any waiting starts.
    if (const auto* refused = std::get_if<LogParseErrorState>(&bloc.state()))
        throw UsageError(refused->message);
    started = true;

    bool timedOut = false;
    // If the stores are already final, perhaps no further notification comes, and exec would then
    // wait for the whole deadline.
    if (!allFinished(holder)) {
        QTimer deadline;
        deadline.setSingleShot(true);
        // The timer belongs to this block, so it is destroyed with its connection once the loop
        // ends and cannot set timedOut later.
        QObject::connect(&deadline, &QTimer::timeout, &app, [&] {
            timedOut = true;
            app.quit();
        });
        deadline.start(deadlineSeconds * 1000);
        app.exec();
    }
    // Reached after a finish as well as after a timeout, and before the stores are read for
    // printing.
    repository.cancel(holder);

    JsonOut out(stdout);
    std::string& o = out.buf();
    const bool summary = args.flag("summary");
    const char* appKeys[3] = {"dv", "sl", "bk"};
    o += '{';
    for (LogPlatform platform : {LogPlatform::iOS, LogPlatform::Android}) {
        if (platform == LogPlatform::Android) o += ',';
        o += platform == LogPlatform::iOS ? "\"ios\":{" : "\"android\":{";
        auto stores = storesOfPlatform(holder, platform);
        // The key and the store share the index, so storesOfPlatform must return the stores in the
        // order dv, sl, bk.
        for (std::size_t i = 0; i < 3; ++i) {
            if (i) o += ',';
            o += '"';
            o += appKeys[i];
            o += "\":";
            writeFetchedStore(out, *stores[i], summary);
        }
        o += '}';
    }
    o += "}\n";
    // Hands over the whole object before the timeout message and the return. After a timeout the
    // output is still complete JSON, and only the exit code and stderr tell that stores may not be
    // final.
    out.flush();
    if (timedOut) {
        std::fprintf(stderr, "pellomar-cli: fetch: no final state after %d s\n", deadlineSeconds);
        return 1;
    }
    return 0;
}

}  // namespace pellomar::cli
