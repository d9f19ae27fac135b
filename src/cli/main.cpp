// pellomar-cli: the decoding engine from the command line.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_args.h"
#include "commands.h"
#include "pellomar_version.h"

namespace {

const char* kHelp =
    "usage: pellomar-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  decode   decode one platform's log text and print the three apps' result stores\n"
    "  analyze  decode, then run the session analyses the session list runs\n"
    "  export   decode, then write one app's whole-log export into a folder\n"
    "  fetch    run the real request flow (log list, downloads, decoding) headless\n"
    "  diagnose what the session analyses find in each session: of one log text, or of many users'\n"
    "           days through the request flow (--users), one JSON line per user\n"
    "\n"
    "Run 'pellomar-cli COMMAND --help' for the options of a command; 'pellomar-cli --version' prints the\n"
    "version.\n";

}  // namespace

// Exit status: 2 for a missing or unknown command or any other UsageError, 1 for another
// exception, otherwise whatever the command's run function returned.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs("pellomar-cli: missing command (see pellomar-cli --help)\n", stderr);
        return 2;
    }
    std::string command = args.front();
    // The command word is dropped, so a run function sees just its own options: "decode --help"
    // reaches runDecode as the single argument "--help".
    args.erase(args.begin());
    int code = 0;
    try {
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kHelp, stdout);
            code = 0;
        } else if (command == "--version") {
            std::printf("pellomar-cli %s (%s)\n", PELLOMAR_VERSION, PELLOMAR_GIT_DESCRIPTION);
            code = 0;
        } else if (command == "decode") {
            code = pellomar::cli::runDecode(args);
        } else if (command == "analyze") {
            code = pellomar::cli::runAnalyze(args);
        } else if (command == "export") {
            code = pellomar::cli::runExport(args);
        } else if (command == "fetch") {
            code = pellomar::cli::runFetch(args);
        } else if (command == "diagnose") {
            code = pellomar::cli::runDiagnose(args, &pellomar::cli::runDiagnoseSweep);
        } else {
            // Thrown inside the try, so an unknown command is reported by the handler below, with
            // the same prefix and exit status as a bad option.
            throw pellomar::cli::UsageError("unknown command '" + command + "'");
        }
    } catch (const pellomar::cli::UsageError& e) {
        // This handler stands before the general one, so a usage mistake ends with 2 and not 1.
        std::fprintf(stderr, "pellomar-cli: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellomar-cli: %s\n", e.what());
        return 1;
    }
    // _Exit does not promise to write out stdio buffers, so text still held there could be lost
    // without these two calls. The early returns above leave through main, which flushes the
    // streams itself.
    std::fflush(stdout);
    std::fflush(stderr);
    // The stores may hold millions of records; the system frees them faster
    // than their destructors would.
    std::_Exit(code);
}
