#pragma once

#include <string>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/log_plan_manager.h"

namespace pellomar::cli {

// What every decoding subcommand shares: which platform, which user, which
// label configuration, which input.
struct DecodeInput {
    LogPlatform platform = LogPlatform::iOS;
    // --platform auto: readInput sets `platform` from the text.
    bool autoPlatform = false;
    std::string userId;
    std::string configDir;
    std::string file;      // "" or "-": standard input
    unsigned threads = 0;  // --threads: 0 uses every core
};

// --platform, --user, --config-dir, --threads and FILE, checked.
DecodeInput decodeInput(const class Args& args);

// readBody with input errors turned into bad usage (exit code 2). With
// --platform auto, also reads the platform from the text; a text with lines
// of both platforms, or of neither, is bad usage too.
SharedText readInput(DecodeInput& input);

// Loads the label configuration (shipped copy unless configDir is set).
void loadConfiguration(const std::string& configDir);

// Reads the input like a downloaded body (gunzip, UTF-8 check). Throws
// std::runtime_error with a one-line reason.
SharedText readBody(const std::string& file);

// Puts the platform's three stores through what the request flow does before
// and during a decode: reset, loading, the user ID, then the decode on
// `threads` threads (0: every core).
void decodeIntoStores(LogParsePlanObserver& holder, LogPlatform platform, const std::string& userId,
                      const SharedText& text, unsigned threads = 0);

}  // namespace pellomar::cli
