/*
 * Turns a log text into filled result stores and prints them as JSON, and supplies the steps that
 * analyze and diagnose share with it. A run checks the options in decodeInput, loads the label
 * configuration, gets the text from readInput and passes it to decodeIntoStores. The order
 * matters: readInput may still change the platform, so the stores can be picked only after it.
 * Unusable options and input surface as UsageError.
 */
#include "decode_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "cli_args.h"
#include "commands.h"
#include "logparse/manager/log_text_kind.h"
#include "logparse/manager/register_log_manager.h"
#include "store_json.h"
#include "utils/body_decode.h"
#include "utils/work_pool.h"

namespace pellomar::cli {

namespace {

const char* kDecodeHelp =
    "usage: pellomar-cli decode --platform android|ios|auto --user USER_ID [--config-dir DIR] [--summary]\n"
    "                           [--threads N] [FILE]\n"
    "\n"
    "Decodes one platform's log text (FILE, or standard input when absent or \"-\") for the\n"
    "three client apps and prints their result stores as JSON: {\"dv\": ..., \"sl\": ..., \"bk\": ...}.\n"
    "The input is handled like a downloaded body: gunzipped when it is gzip data, then read as UTF-8.\n"
    "\n"
    "  --platform android|ios|auto  which decoders to run; auto reads the platform from the text\n"
    "  --user USER_ID          the requested user\n"
    "  --config-dir DIR        folder with the five label-configuration files (default: shipped copy)\n"
    "  --summary               per app only tipStatus, sessions, records and devices\n"
    "  --threads N             decode on N threads (default: one per core); the result is the same\n"
    "\n"
    "Local times use the TZ time zone. Debug lines go to stderr when PELLOMAR_DEBUG=1.\n"
    "Exit codes: 0 success (also when nothing matched), 2 bad usage or unreadable input.\n";

}  // namespace

void loadConfiguration(const std::string& configDir) {
    RegisterLogManager::registerManager().registerAll(configDir);
}

SharedText readBody(const std::string& file) {
    TextBuffer raw =
        (file.empty() || file == "-") ? readStreamBuffer(0) : readFileBuffer(file.c_str(), commandFileRead());
    // Moved in so that a body that is already plain text can be kept without a copy.
    return decodeBody(std::move(raw));
}

void decodeIntoStores(LogParsePlanObserver& holder, LogPlatform platform, const std::string& userId,
                      const SharedText& text, unsigned threads) {
    auto stores = holder.storesOf(platform);
    // Each step is finished for all three stores before the next begins; the user ID comes last,
    // so the reset cannot undo it.
    for (auto* s : stores) s->resetObserverInfo();
    for (auto* s : stores) s->showObserverLoading();
    for (auto* s : stores) s->userId = userId;
    DecodeSplit split;
    // Declared outside the if because split.pool points into it and has to stay valid until the
    // decode returns.
    std::optional<WorkPool> pool;
    if (threads != 0) {
        // The pool is one smaller than the split: 4 gives WorkPool(3) with split.threads at 4. The
        // test above keeps 0 out, where the unsigned subtraction would wrap to a huge count.
        pool.emplace(threads - 1);
        split.threads = threads;
        split.pool = &*pool;
    }
    decodePlatformInto(platform, text, userId, *stores[0], *stores[1], *stores[2], split);
}

DecodeInput decodeInput(const Args& args) {
    DecodeInput input;
    std::string platform = args.required("platform");
    if (platform == "android") {
        input.platform = LogPlatform::Android;
    } else if (platform == "ios") {
        input.platform = LogPlatform::iOS;
    } else if (platform == "auto") {
        // The platform field keeps its default, iOS, until readInput has looked at the text, so it
        // means nothing before that.
        input.autoPlatform = true;
    } else {
        throw UsageError("--platform must be android, ios or auto");
    }
    input.userId = args.required("user");
    input.configDir = args.value("config-dir").value_or("");
    if (auto threads = args.value("threads")) {
        char* end = nullptr;
        errno = 0;
        const unsigned long n = std::strtoul(threads->c_str(), &end, 10);
        // "8x" fails because end stops at the x, and an overflow shows in errno. A leading minus
        // has its own test since strtoul accepts the sign and wraps the value. 0 is refused
        // because inside DecodeInput it stands for every core.
        if (threads->empty() || *end != '\0' || errno != 0 || n == 0 || n > 256 || (*threads)[0] == '-')
            throw UsageError("--threads must be a whole number from 1 to 256");
        input.threads = static_cast<unsigned>(n);
    }
    if (args.positional().size() > 1) throw UsageError("at most one FILE");
    if (!args.positional().empty()) input.file = args.positional().front();
    return input;
}

SharedText readInput(DecodeInput& input) {
    SharedText text;
    try {
        text = readBody(input.file);
    } catch (const std::exception& e) {
        // A std::exception from reading or decoding becomes bad usage with its message kept;
        // runDiagnose catches it again to return 1 instead.
        throw UsageError(e.what());
    }
    // A platform given by name is taken as it is; the text is not examined to confirm it.
    if (!input.autoPlatform) return text;
    const std::string name = input.file.empty() || input.file == "-" ? "standard input" : input.file;
    switch (detectLogTextKind(textOf(text))) {
        case LogTextKind::iOS:
            input.platform = LogPlatform::iOS;
            break;
        case LogTextKind::android:
            input.platform = LogPlatform::Android;
            break;
        case LogTextKind::ambiguous:
            throw UsageError("cannot tell the platform of " + name +
                             ": it holds both iOS and Android lines; pass --platform ios or android");
        case LogTextKind::neither:
            throw UsageError(name + " is neither an iOS nor an Android log text");
    }
    return text;
}

int runDecode(const std::vector<std::string>& argv) {
    Args args(argv, {"platform", "user", "config-dir", "threads"}, {"summary"});
    if (args.help()) {
        std::fputs(kDecodeHelp, stdout);
        return 0;
    }
    DecodeInput input = decodeInput(args);
    loadConfiguration(input.configDir);
    SharedText text = readInput(input);

    static LogParsePlanObserver holder;  // lives to the end of the process, as in the window
    decodeIntoStores(holder, input.platform, input.userId, text, input.threads);

    JsonOut out(stdout);
    std::string& o = out.buf();
    const char* keys[3] = {"dv", "sl", "bk"};
    // The keys are matched to the stores by index alone, so both have to stay in the same order.
    auto stores = holder.storesOf(input.platform);
    o += '{';
    for (int i = 0; i < 3; ++i) {
        if (i) o += ',';
        o += '"';
        o += keys[i];
        o += "\":";
        if (args.flag("summary")) {
            writeStoreSummary(out, *stores[static_cast<std::size_t>(i)]);
        } else {
            writeStore(out, *stores[static_cast<std::size_t>(i)]);
        }
    }
    o += "}\n";
    out.flush();
    return 0;
}

}  // namespace pellomar::cli
