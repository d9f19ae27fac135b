// Reads a log file and parses every entry with simdjson's DOM parser, keeping
// nothing: the floor for any decoder of the same text.
//   pellomar-raw-parse android|ios FILE

#include <simdjson.h>

#include <cstdio>
#include <cstring>

#include "entry_walk.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pellomar-raw-parse android|ios FILE\n");
        return 2;
    }
    auto platform =
        std::strcmp(argv[1], "android") == 0 ? pellomar::LogPlatform::Android : pellomar::LogPlatform::iOS;
    simdjson::padded_string text;
    if (simdjson::padded_string::load(argv[2]).get(text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    simdjson::dom::parser parser;
    std::size_t ok = 0, bad = 0;
    pellomar::bench::forEachEntryText(platform, std::string_view(text.data(), text.size()),
                                      [&](std::string_view entry) {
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
