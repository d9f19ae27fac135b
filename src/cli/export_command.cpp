/*
 * Decodes one log into the stores of a holder, picks the store of the chosen app and has
 * LogPlanManager write it below the output folder. The two callbacks of that write decide the exit
 * code.
 */
#include <cstdio>

#include "cli_args.h"
#include "commands.h"
#include "decode_command.h"
#include "logparse/manager/log_plan_manager.h"

namespace pellomar::cli {

namespace {

const char* kExportHelp =
    "usage: pellomar-cli export --platform android|ios|auto --user USER_ID --app dv|sl|bk --out DIR\n"
    "                           [--config-dir DIR] [--threads N] [FILE]\n"
    "\n"
    "Decodes like 'decode', then writes the whole-log export of one app's store into DIR (in place\n"
    "of the desktop): DIR/USER_ID/<session>/<folder> and DIR/USER_ID/全量日志. Names taken from the\n"
    "log are made safe for the file system (\"/\" becomes %2F, \"%\" %25, \"..\" %2E%2E).\n"
    "Exit codes: 0 written, 1 a write failed (reason on stderr), 2 bad usage or unreadable input.\n";

}  // namespace

int runExport(const std::vector<std::string>& argv) {
    Args args(argv, {"platform", "user", "config-dir", "app", "out", "threads"}, {});
    if (args.help()) {
        std::fputs(kExportHelp, stdout);
        return 0;
    }
    DecodeInput input = decodeInput(args);
    const std::string app = args.required("app");
    // Checked before the log is read, so a wrong name fails early. The choice of the store below
    // also relies on it, since whatever is neither dv nor sl selects index 2.
    if (app != "dv" && app != "sl" && app != "bk") throw UsageError("--app must be dv, sl or bk");
    const std::string outDir = args.required("out");
    loadConfiguration(input.configDir);
    SharedText text = readInput(input);
    static LogParsePlanObserver holder;
    decodeIntoStores(holder, input.platform, input.userId, text, input.threads);
    auto stores = holder.storesOf(input.platform);
    PlanDicObserver& store = *stores[app == "dv" ? 0 : app == "sl" ? 1 : 2];

    DirectoryExportPlatform platform(outDir);
    // Stays -1 until a callback runs, so a write that reports nothing by the return counts as
    // failed, with an empty reason. The callbacks refer to these locals and must not run after
    // this function has returned.
    int code = -1;
    std::string reason;
    LogPlanManager(store, store.userId)
        .writeLogFile(
            platform, store.logText, [&] { code = 0; },
            [&](std::string why) {
                code = 1;
                reason = std::move(why);
            });
    if (code != 0) std::fprintf(stderr, "pellomar-cli: export failed: %s\n", reason.c_str());
    return code == 0 ? 0 : 1;
}

}  // namespace pellomar::cli
