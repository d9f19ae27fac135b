// Reads a log file and parses every entry with simdjson's DOM parser, keeping
// nothing: the floor for any decoder of the same text.
//   pellomar-raw-parse [--read padded|cli] android|ios FILE
// --read padded (default): simdjson's own padded_string::load.
// --read cli: the command line's own reading (the same buffer, pages and
//   UTF-8 check as pellomar-cli decode), so that a ratio against the command
//   line measures decoding and nothing else.

#include <simdjson.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "entry_walk.h"
#include "utils/body_decode.h"

namespace {

int parseAll(pellomar::LogPlatform platform, std::string_view text) {
    simdjson::dom::parser parser;
    std::size_t ok = 0, bad = 0;
    pellomar::bench::forEachEntryText(platform, text, [&](std::string_view entry) {
        simdjson::dom::element doc;
        if (parser.parse(entry.data(), entry.size(), true).get(doc)) {
            ++bad;
        } else {
            ++ok;
        }
    });
    std::printf("{\"parsed\":%zu,\"failed\":%zu}\n", ok, bad);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string read = "padded";
    int first = 1;
    if (argc == 5 && std::strcmp(argv[1], "--read") == 0) {
        read = argv[2];
        first = 3;
    }
    if (argc - first != 2 || (read != "padded" && read != "cli")) {
        std::fprintf(stderr, "usage: pellomar-raw-parse [--read padded|cli] android|ios FILE\n");
        return 2;
    }
    const auto platform = std::strcmp(argv[first], "android") == 0 ? pellomar::LogPlatform::Android
                                                                   : pellomar::LogPlatform::iOS;
    const char* path = argv[first + 1];
    if (read == "cli") {
        pellomar::SharedText text;
        try {
            text = pellomar::decodeBody(pellomar::readFileBuffer(path, pellomar::commandFileRead()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot read %s: %s\n", path, e.what());
            return 2;
        }
        return parseAll(platform, pellomar::textOf(text));
    }
    simdjson::padded_string text;
    if (simdjson::padded_string::load(path).get(text)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    return parseAll(platform, std::string_view(text.data(), text.size()));
}
