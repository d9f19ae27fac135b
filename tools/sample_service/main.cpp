// pellomar-sample-service: the sample log-list service on 127.0.0.1, for the
// README run command, demos and the tests. See README.md.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <string>

#include "sample_log_service.h"

namespace {

// The defaults are plain text here, while main() takes the port from kDefaultPort and the wait
// from SampleServiceOptions, so a change there must be repeated here.
const char* kHelp =
    "usage: pellomar-sample-service [--port N] [--samples DIR] [--files all|archive|gzip|text] [--slow-ms "
    "N]\n"
    "\n"
    "Answers /api/v1/log_file_list for the sample users and days and serves the sample files on\n"
    "127.0.0.1, plus the fault cases of README.md. Prints the port it listens on as the first line of\n"
    "standard output.\n"
    "\n"
    "  --port N       port on 127.0.0.1 (default 18640; 0 picks a free port)\n"
    "  --samples DIR  the bundle of pellomar-sample-gen (default: the build's samples folder)\n"
    "  --files FORM   which log forms a day lists: all (default), archive, gzip or text\n"
    "  --slow-ms N    how long the faultSlow list reply waits (default 12000)\n";

// Returns the exit code, so that main() can report and leave in one statement. It writes to
// standard error because standard output is kept for the port line.
int usage(const std::string& message) {
    std::fprintf(stderr, "pellomar-sample-service: %s\n", message.c_str());
    return 2;
}

}  // namespace

// Reads the options, starts listening, reports the port and then runs the event loop, in which all
// requests are answered. When an option is repeated, the last value wins.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pellomar::SampleServiceOptions options;
    options.samplesDir = QStringLiteral(PELLOMAR_DEFAULT_SAMPLES_DIR);
    long port = pellomar::SampleLogService::kDefaultPort;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        // All options but help take a value. An unknown option in last place therefore ends here,
        // and one followed by another argument ends in the final else branch.
        if (i + 1 >= argc) return usage("unknown option or missing value: " + a);
        std::string v = argv[++i];
        if (a == "--port") {
            char* end = nullptr;
            port = std::strtol(v.c_str(), &end, 10);
            // A leftover character, as in "80x", is refused. A number too big for long is clamped
            // by strtol and then fails the range check.
            if (*end != '\0' || port < 0 || port > 65535)
                return usage("--port needs a number from 0 to 65535");
        } else if (a == "--samples") {
            options.samplesDir = QString::fromStdString(v);
        } else if (a == "--files") {
            if (v == "all") {
                options.listing = pellomar::SampleListing::All;
            } else if (v == "archive") {
                options.listing = pellomar::SampleListing::Archive;
            } else if (v == "gzip") {
                options.listing = pellomar::SampleListing::Gzip;
            } else if (v == "text") {
                options.listing = pellomar::SampleListing::Text;
            } else {
                return usage("--files must be all, archive, gzip or text");
            }
        } else if (a == "--slow-ms") {
            char* end = nullptr;
            long ms = std::strtol(v.c_str(), &end, 10);
            // The limit is one hour, which also fits the int it is stored in.
            if (*end != '\0' || ms < 0 || ms > 3600000)
                return usage("--slow-ms needs a number of milliseconds");
            options.slowReplyMs = static_cast<int>(ms);
        } else {
            return usage("unknown option " + a);
        }
    }
    // Made absolute so that the messages below show the full folder.
    options.samplesDir = QDir(options.samplesDir).absolutePath();
    // Only a warning, since the fault downloads are made in memory and need no bundle.
    if (!QFileInfo(options.samplesDir + "/manifest.json").isFile())
        std::fprintf(stderr,
                     "pellomar-sample-service: warning: no sample bundle in %s (only the fault cases work)\n",
                     qPrintable(options.samplesDir));

    pellomar::SampleLogService service(options);
    // Must come before the port is printed: with port 0 the real number is known only once the
    // socket is bound.
    if (!service.listen(static_cast<quint16>(port)))
        return usage("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                     service.errorString().toStdString());
    std::printf("%u\n", static_cast<unsigned>(service.port()));
    // Standard output to a pipe is buffered, and exec() keeps running, so without the flush a
    // program waiting for the port line could wait without end.
    std::fflush(stdout);
    std::fprintf(stderr, "pellomar-sample-service: serving %s on %s\n", qPrintable(options.samplesDir),
                 qPrintable(service.baseUrl()));
    return app.exec();
}
