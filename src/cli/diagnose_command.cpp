// diagnose: the session findings of one log text, or of many users' days
// through the request flow (the sweep, run by the pellomar-cli target).

#include "diagnose_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli_args.h"
#include "commands.h"
#include "decode_command.h"
#include "diagnose_report.h"
#include "logparse/manager/session_findings.h"
#include "store_json.h"

namespace pellomar::cli {

const char* const kDiagnoseHelp =
    "usage: pellomar-cli diagnose --platform ios|android|auto --user USER_ID [--format json|text]\n"
    "                             [--config-dir DIR] [--threads N] [FILE]\n"
    "       pellomar-cli diagnose --users FILE --date yyyyMMdd [--service BASE_URL] [--jobs N]\n"
    "                             [--deadline SECONDS] [--config-dir DIR]\n"
    "\n"
    "The first form decodes one platform's log text (FILE, or standard input when absent or \"-\"; gzip\n"
    "is unpacked) like 'decode' and prints what the session analyses find in every session. As JSON:\n"
    "{\"dv\": APP, \"sl\": APP, \"bk\": APP}, APP = {PLAN_ID: {\"classWindow\": {\"start\", \"end\",\n"
    "\"fromClassTime\"} or null, \"devices\": [...], \"heartCounts\": {\"foregroundSuccess\",\n"
    "\"foregroundFailure\", \"backgroundSuccess\", \"backgroundFailure\"}, \"findings\": [{\"kind\",\n"
    "\"severity\", \"start\", \"end\", \"count\", \"text\"}]}} with the sessions in log order and times in\n"
    "milliseconds since the epoch (\"end\" null for a moment). Notes are listed too.\n"
    "\n"
    "  --platform ios|android|auto  which decoders to run; auto reads the platform from the text\n"
    "  --user USER_ID         the requested user\n"
    "  --format json|text     json (default), or the ticket summary of each session, a blank line\n"
    "                         between two\n"
    "  --config-dir DIR       folder with the five label-configuration files (default: shipped copy)\n"
    "  --threads N            decode on N threads (default: one per core)\n"
    "\n"
    "The second form, the sweep, runs the window's request flow for every user of FILE on the day and\n"
    "writes one JSON line per user to standard output as soon as the user is done (users finish in any\n"
    "order): {\"user\", \"date\", \"status\": \"ok\"|\"noLogs\"|\"error\", \"message\" (errors), then for "
    "\"dv\",\n"
    "\"sl\", \"bk\": {\"ios\": SESSIONS, \"android\": SESSIONS}} with SESSIONS = {PLAN_ID: {KIND: count for\n"
    "each of newLogSession, background, heartSilence, heartFailures, deviceChange, logGap,\n"
    "ircReconnect, \"findings\": [{\"kind\", \"severity\", \"start\", \"end\"}]}} (notes counted too).\n"
    "noLogs: the service has no log of the user on the day. error: the list request or a download\n"
    "failed (the platforms that were decoded are still written). \"done/total\" progress lines and\n"
    "refused lines of FILE (with their line numbers) go to standard error.\n"
    "\n"
    "  --users FILE           one user ID a line; blank lines are skipped, blanks around an ID\n"
    "                         dropped; a line of more than one word, with control characters, not\n"
    "                         UTF-8 or refused by the request form is reported and skipped\n"
    "  --date DATE            the day: yyyyMMdd, or an ISO date such as 2024-03-15\n"
    "  --service BASE_URL     log-list service (default: $PELLOMAR_LOG_SERVICE, then the setting\n"
    "                         \"log-service-url\", then http://127.0.0.1:18640)\n"
    "  --jobs N               at most N users in flight (default 2, at most 64)\n"
    "  --deadline SECONDS     a user not done after this long is an error (default 600)\n"
    "\n"
    "Local times use the TZ time zone.\n"
    "Exit codes, first form: 0 success (also when no session was found), 1 the text cannot be read or\n"
    "decoded, 2 bad usage. Sweep: 0 when at least one user ended ok or noLogs (or FILE holds no user\n"
    "ID), 1 when every user ended in error, 2 bad usage (also an unreadable users file, a refused date\n"
    "or service address).\n";

namespace {

// Takes a string only if it is one number within low and high, both included: for --jobs, "1" and
// "64" pass, while "0", "65" and "12x" throw.
unsigned wholeNumber(const std::string& text, unsigned low, unsigned high, const char* option) {
    char* end = nullptr;
    // strtoul reports overflow through errno but does not reset it on success, so an old value
    // would refuse a good number.
    errno = 0;
    const unsigned long n = std::strtoul(text.c_str(), &end, 10);
    // Empty text needs its own test: strtoul leaves end at the terminator and returns 0, which a
    // low of 0 would let through.
    if (text.empty() || *end != '\0' || errno != 0 || text[0] == '-' || n < low || n > high)
        throw UsageError(std::string(option) + " must be a whole number from " + std::to_string(low) +
                         " to " + std::to_string(high));
    return static_cast<unsigned>(n);
}

// Options of one form given to the other.
void refuseOptions(const Args& args, std::initializer_list<const char*> names, const char* why) {
    // An option given with an empty value still counts as given. The text in why completes the
    // sentence after the option name, as in "--date belongs to the sweep, which needs --users".
    for (const char* name : names)
        if (args.value(name)) throw UsageError(std::string("--") + name + " " + why);
}

}  // namespace

// Runs one of two forms, chosen by the presence of --users. The sweep is reached only through the
// function pointer, so this code does not itself depend on the app layer that the sweep needs. The
// other form decodes here and returns 0, or 1 when the text cannot be used. Wrong options throw
// UsageError in either form.
int runDiagnose(const std::vector<std::string>& argv, int (*sweep)(const DiagnoseSweep&)) {
    // The options of both forms are declared together, so a misplaced one gets a message about the
    // form it belongs to, not "unknown option".
    Args args(argv,
              {"platform", "user", "format", "config-dir", "threads", "users", "date", "service", "jobs",
               "deadline"},
              {});
    if (args.help()) {
        std::fputs(kDiagnoseHelp, stdout);
        return 0;
    }

    if (args.value("users")) {
        // config-dir is not in this list because both forms take it.
        refuseOptions(args, {"platform", "user", "format", "threads"},
                      "is not an option of the sweep (--users)");
        if (!args.positional().empty()) throw UsageError("the sweep (--users) takes no log FILE");
        DiagnoseSweep s;
        s.usersFile = *args.value("users");
        s.date = args.required("date");
        // Kept as an optional, so an absent address stays distinct from an empty one.
        s.service = args.value("service");
        s.configDir = args.value("config-dir").value_or("");
        // Without --jobs or --deadline the initial values in DiagnoseSweep stand. The upper limit
        // for the deadline, 86400 seconds, is one day.
        if (auto jobs = args.value("jobs")) s.jobs = wholeNumber(*jobs, 1, 64, "--jobs");
        if (auto deadline = args.value("deadline"))
            s.deadlineSeconds = static_cast<int>(wholeNumber(*deadline, 1, 86400, "--deadline"));
        return sweep(s);
    }
    refuseOptions(args, {"date", "service", "jobs", "deadline"}, "belongs to the sweep, which needs --users");

    const std::string format = args.value("format").value_or("json");
    // Checked before any input is read, so a mistyped format fails at once and not after a long
    // decode.
    if (format != "json" && format != "text") throw UsageError("--format must be json or text");
    DecodeInput input = decodeInput(args);
    loadConfiguration(input.configDir);
    SharedText text;
    // With --platform auto this also covers a text with lines of both platforms or of neither:
    // readInput throws UsageError for it, and the exit code becomes 1. Errors from decodeInput lie
    // outside the try and stay bad usage.
    try {
        text = readInput(input);
    } catch (const UsageError& e) {
        // Here a text that cannot be read or decoded is a failure, not bad usage.
        std::fprintf(stderr, "pellomar-cli: diagnose: %s\n", e.what());
        return 1;
    }

    static LogParsePlanObserver holder;  // lives to the end of the process, as in the window
    decodeIntoStores(holder, input.platform, input.userId, text, input.threads);
    auto stores = holder.storesOf(input.platform);
    // Works on the decoded stores, and covers all three before either output format reads them.
    for (PlanDicObserver* store : stores) prepareDiagnosis(*store, input.platform);

    JsonOut out(stdout);
    std::string& o = out.buf();
    if (format == "text") {
        // Declared outside the loop over the apps, so the separator also falls between the last
        // session of one app and the first of the next: two summaries in dv and one in sl give two
        // separators, with none at the end.
        bool any = false;
        for (ClientApp app : kClientApps)
            for (const std::string& summary :
                 storeSummaries(*stores[static_cast<std::size_t>(app)], app, input.platform)) {
                if (any) o += '\n';
                o += summary;
                any = true;
            }
        // Keeps the text output from being empty when there is no session; the exit code is still
        // 0. With auto, the platform printed is the one read from the text.
        if (!any) {
            o += "Pellomar 诊断 · 用户 " + input.userId + " · ";
            o += logPlatformName(input.platform);
            o += " · 没有场次\n";
        }
    } else {
        // Indexed by the value of ClientApp, so it has to keep the order of the stores. The comma
        // test relies on the app with value 0 being visited first.
        const char* keys[3] = {"dv", "sl", "bk"};
        o += '{';
        for (ClientApp app : kClientApps) {
            const auto i = static_cast<std::size_t>(app);
            if (i) o += ',';
            o += '"';
            o += keys[i];
            o += "\":";
            appendStoreDiagnosisJson(o, *stores[i], input.platform);
        }
        o += "}\n";
    }
    out.flush();
    return 0;
}

}  // namespace pellomar::cli
