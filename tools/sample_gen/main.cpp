// pellomar-sample-gen: writes synthetic client diagnostic logs for testing,
// benchmarking and demos. See --help.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive.hpp"
#include "log_gen.hpp"
#include "rng.hpp"
#include "text.hpp"

namespace fs = std::filesystem;
using namespace pellomar::samplegen;

namespace {

// Turns the command line into either one log or a whole sample set. main collects the options in a
// GenOptions and hands over to run_single, which streams generate_log through a file or gzip sink,
// or to run_bundle, which calls write_platform twice for each planned day. write_platform keeps
// the text in memory, because the plain, gzip and tar.gz files are all made from it, and returns
// the paths and sizes that manifest_platform puts into the manifest. Bad arguments and failed
// writes end in die with status 2, while exceptions reach main and give status 1.
constexpr const char* kUsage = R"(pellomar-sample-gen - synthetic Dorvane / Strell / Belisk client logs

Usage:
  pellomar-sample-gen --platform android|ios [options] -o FILE
  pellomar-sample-gen --bundle DIR [--seed N]

Single log text:
  --platform P     android: lines of {"s_l1":"<entry>","s_l2":"<entry>",...}
                   ios:     lines holding one JSON array of entries
  --seed N         seed of the generator (default 1); same arguments, same bytes
  --size BYTES     wanted size of the text (default 1M); suffixes K, M, G
                   (powers of 1024). The result is within about 2% of it from
                   100K upward; a smaller size gives about 90-100K (the
                   smallest complete day). 256M takes about a second.
  --user ID        the student's user ID (default 20231234)
  --date yyyyMMdd  the day of the log (default 20240315); times are written
                   as China Standard Time (UTC+8)
  --irc-records N  one class with a busy chat: DV's first class of the day
                   (always a live class) gets exactly N records (3 to
                   20000000) in its "IRC" folder, its own connection and
                   interaction messages included, at ascending times over the
                   class. They come on top of --size, which still sizes the
                   rest of the day: each adds about 450 bytes (iOS) or 500
                   bytes (Android); 1000000 take about 1.5 s. Mostly Chinese
                   chat, a few lines with upper-case words, and one record in
                   a hundred with the word "reconnect" (one in five of those
                   as "RECONNECT"), for trying the search. The summary on
                   standard error names the class.
  --gzip           gzip the output
  -o FILE          output file, "-" for standard output
  -q, --quiet      no summary on standard error

Bundle:
  --bundle DIR     writes the sample set into DIR: for several users and days
                   an iOS and an Android log as text, gzip and tar.gz, the
                   RTC engine archives of both platforms and DIR/manifest.json
                   describing all files (paths relative to DIR). One iOS log
                   also holds a planted DV class whose findings the manifest
                   lists (plantedFindings).

The text holds records of all three apps (Android appid 1305801 / 1005538 /
2201337, iOS clientid quality / strell / read): several live and playback
classes per app with class-entry and playback-metadata replies, heartbeats
every 30 s (some failing, some sent in the background), IRC messages,
interactions, live-room lifecycle events, player and business records, a
device switch, an app update, records of other accounts and without a user,
and a few damaged lines and records.

  -h, --help       this text
  --version        version
)";

// Leaves through std::exit, so destructors of the callers' local objects do not run. Being
// [[noreturn]], it lets callers go on as if the checked condition held.
[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "pellomar-sample-gen: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'pellomar-sample-gen --help'.\n");
    std::exit(2);
}

// Takes decimal digits and nothing else: an empty text, a sign, a space or a suffix gives nullopt,
// as does a number too large.
std::optional<std::uint64_t> parse_u64(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // Tested before the multiplication, with room for a digit of 9, so v cannot wrap. The
        // largest number accepted is 18446744073709551609; the six above it that would still fit
        // in 64 bits are refused too.
        if (v > (UINT64_MAX - 9) / 10) {
            return std::nullopt;
        }
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// Reads a byte count with an optional one-letter binary suffix: "640K" gives 640 * 1024 = 655360.
// Zero is passed on as a value, and main refuses it.
std::optional<std::uint64_t> parse_size(std::string_view text) {
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 'k':
            case 'K':
                unit = 1ull << 10;
                break;
            case 'm':
            case 'M':
                unit = 1ull << 20;
                break;
            case 'g':
            case 'G':
                unit = 1ull << 30;
                break;
            default:
                break;
        }
        // An unknown last letter stays in the text, where parse_u64 refuses it. A lone "K" leaves
        // an empty text, which is refused as well.
        if (unit != 1) {
            text.remove_suffix(1);
        }
    }
    const auto v = parse_u64(text);
    // Caps the result at 2^42 bytes. Dividing the limit, rather than multiplying the value first,
    // keeps the check itself from overflowing: 4096G is just accepted, 4097G is not.
    if (!v || *v > (1ull << 42) / unit) {
        return std::nullopt;
    }
    return *v * unit;
}

// Writes to opt only after every check has passed, so a refused date leaves the earlier one in
// place.
bool parse_date(std::string_view text, GenOptions& opt) {
    // With exactly eight digits made sure of here, the fixed substr positions and atoi below need
    // no error handling.
    if (text.size() != 8 || !parse_u64(text)) {
        return false;
    }
    const int y = std::atoi(std::string(text.substr(0, 4)).c_str());
    const int m = std::atoi(std::string(text.substr(4, 2)).c_str());
    const int d = std::atoi(std::string(text.substr(6, 2)).c_str());
    // February has 29 here; the leap-year test below then refuses the 29th in other years.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before the day because it indexes kDays, and || stops at the first test
    // that holds.
    if (y < 1971 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) {
        return false;
    }
    // 2024 and 2000 are leap years, 1900 is not. So 20240229 is accepted, while 20230229 gets past
    // the table and is refused here.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) {
        return false;
    }
    opt.year = y;
    opt.month = m;
    opt.day = d;
    return true;
}

// Writes to a stream it does not own; the caller closes it. Since write() returns nothing, a short
// write is remembered in ok, which stays false, and generation goes on to its end. Read ok after
// the last write.
class FileSink final : public Sink {
  public:
    explicit FileSink(std::FILE* f) : f_(f) {}
    void write(std::string_view chunk) override {
        if (std::fwrite(chunk.data(), 1, chunk.size(), f_) != chunk.size()) {
            ok = false;
        }
    }
    bool ok = true;

  private:
    std::FILE* f_;
};

// Creates the file or replaces its contents, and ends the program if any part of that fails.
void write_file(const fs::path& path, std::string_view data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        die("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Closing comes first in the condition so that it happens after a short write too. Its result
    // counts because buffered data may reach the disk only now, and a full disk may show up only
    // here.
    if (std::fclose(f) != 0 || !ok) {
        die("cannot write " + path.string());
    }
}

const char* app_code(App app) {
    return app_info(app).code;
}

// append_escaped handles the contents only; the quotes around them are added here.
void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    append_escaped(out, text);
    out += '"';
}

// --- single text ----------------------------------------------------------

int run_single(const GenOptions& opt, const std::string& output, bool gzip, bool quiet) {
    // The time in the summary covers generating, compressing and writing, since the clock is read
    // again only after the file is closed.
    const auto t0 = std::chrono::steady_clock::now();
    std::FILE* f = output == "-" ? stdout : std::fopen(output.c_str(), "wb");
    if (!f) {
        die("cannot write " + output + ": " + std::strerror(errno));
    }
    // Static because the stream uses it for as long as it is open, and stdout stays open after
    // this function returns. A local array would be gone by the time stdout is closed at exit.
    static char iobuf[1 << 20];
    // Has to come before the first output on the stream, as the C standard requires of setvbuf.
    std::setvbuf(f, iobuf, _IOFBF, sizeof iobuf);
    GenResult result;
    bool ok = true;
    if (gzip) {
        GzipFileSink sink(f);
        result = generate_log(opt, sink);
        // finish() must follow the last write and come before the flush below, so that what it
        // still puts out is flushed and checked as well.
        ok = sink.finish();
    } else {
        FileSink sink(f);
        result = generate_log(opt, sink);
        ok = sink.ok;
    }
    // stdout is not closed here, so this flush is what brings its late write errors to light.
    if (std::fflush(f) != 0) {
        ok = false;
    }
    if (f != stdout && std::fclose(f) != 0) {
        ok = false;
    }
    if (!ok) {
        die("error while writing " + output);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // The summary goes to standard error, which keeps it out of the log when the output is "-".
    if (!quiet) {
        std::fprintf(stderr, "%s: %llu bytes of text, %llu lines, %llu entries, %zu sessions, %lld ms\n",
                     output.c_str(), static_cast<unsigned long long>(result.bytes),
                     static_cast<unsigned long long>(result.lines),
                     static_cast<unsigned long long>(result.entries), result.sessions.size(),
                     static_cast<long long>(ms));
        for (const auto& s : result.sessions) {
            std::string when;
            append_datetime(when, s.start);
            std::string irc;
            // Zero for every session but the busy class, whose line alone gets this addition.
            if (s.irc_records != 0) {
                irc = ", " + std::to_string(s.irc_records) + " IRC records";
            }
            // Minutes are cut, not rounded: a class of 59 min 50 s is shown as 59.
            std::fprintf(stderr, "  %s %s pattern %d%s%s from %s, %d min, %d interactions%s\n",
                         app_code(s.app), s.plan_id.c_str(), s.pattern, s.playback ? " playback" : "",
                         s.rtc ? " rtc" : "", when.c_str(), static_cast<int>((s.end - s.start) / kMinute),
                         s.interactions, irc.c_str());
        }
    }
    return 0;
}

// --- bundle ---------------------------------------------------------------

struct BundleDay {
    const char* user;
    const char* date;
    bool planted_ios = false;  // the iOS log gets the planted session
};

// The order here is the order of days in the manifest. User and date together name the directory,
// so a repeated pair would overwrite the files of the earlier one. Only the first day asks for the
// planted session.
constexpr BundleDay kBundleDays[] = {
    {"20231234", "20240315", true},
    {"20231234", "20240316"},
    {"20230566", "20240315"},
    {"20239081", "20240316"},
};

// What one platform's log of one day leaves for the manifest. The four strings are paths relative
// to the bundle directory, not contents, and text_bytes is the size before compression.
struct PlatformFiles {
    std::string text, gzip, archive, rtc;
    std::uint64_t text_bytes = 0, gzip_bytes = 0, archive_bytes = 0, rtc_bytes = 0;
    GenResult result;
};

// Generates one log and writes four files from it: the text, its gzip, a tar.gz with the text as
// its one member, and the RTC archive. All randomness comes from the seed derived below, so the
// order in which days and platforms are written does not affect the logs.
PlatformFiles write_platform(const fs::path& root, const BundleDay& bd, Plat plat, std::uint64_t seed) {
    GenOptions opt;
    opt.plat = plat;
    opt.user = bd.user;
    if (!parse_date(bd.date, opt)) {
        die("bad bundle date");
    }
    const bool ios = plat == Plat::Ios;
    // Gives each user, date and platform a seed of its own. The shift keeps equal user and date
    // strings from cancelling out under XOR, and the last constant separates the two platforms,
    // which otherwise share all inputs.
    opt.seed = seed ^ hash_text(bd.user) ^ (hash_text(bd.date) << 1) ^ (ios ? 0x10Full : 0xA7Dull);
    // A few hundred KB, a little different for every file.
    opt.size = (640u << 10) + (opt.seed % (256u << 10));
    // GenOptions allows the planted session on iOS only, so the day's flag is ignored for Android.
    opt.planted_session = ios && bd.planted_ios;

    StringSink sink;
    PlatformFiles pf;
    pf.result = generate_log(opt, sink);

    // Built with plain slashes for the manifest, while dir below is the real path. Both must name
    // the same place, or the manifest would point at files that are not there.
    const std::string rel_dir = std::string(bd.user) + "/" + bd.date + "/";
    const fs::path dir = root / bd.user / bd.date;
    // This overload throws on failure, and main turns the exception into status 1.
    fs::create_directories(dir);
    const std::string stem = std::string(ios ? "dataios_" : "dataandroid_") + bd.user + "_" + bd.date;
    const std::string text_name = stem + (ios ? "_ios.txt" : "_android.txt");
    const std::string gzip_name = text_name + ".gz";
    const std::string archive_name = stem + (ios ? "_ios.tar.gz" : "_android.tar.gz");
    const std::string rtc_name = ios ? std::string("RTCengine_ios_") + bd.user + "_" + bd.date + ".zip"
                                     : std::string("dataandroid_RTC_") + bd.user + "_" + bd.date + ".zip";

    // Upload time of the day's log: shortly after midnight of the next day.
    const std::int64_t upload = (local_midnight(opt.year, opt.month, opt.day) + kDay + 17 * kMinute) / 1000;

    write_file(dir / text_name, sink.text);
    const std::string gz = gzip_bytes(sink.text);
    write_file(dir / gzip_name, gz);
    const std::string tgz = gzip_bytes(tar_bytes({{text_name, sink.text, upload}}));
    write_file(dir / archive_name, tgz);

    // The RTC engine's archive: its text log and a binary audio dump.
    std::vector<ArchiveMember> rtc_members;
    // Takes the same options and result as the client log, so that the engine's log covers the
    // sessions just generated.
    rtc_members.push_back(
        {std::string("rtc_engine_") + bd.date + ".log", rtc_engine_log(opt, pf.result), upload});
    {
        SplitMix64 rng(opt.seed ^ hash_text("rtc-dump"));
        std::string dump = "RTCD";
        dump += '\x01';
        // Appended as a char, which adds a real zero byte; the string literal "\0" would add
        // nothing. The dump comes to 4 + 1 + 1 + 4096 = 4102 bytes.
        dump += '\0';
        for (int i = 0; i < 4096; ++i) {
            dump += static_cast<char>(rng.below(256));
        }
        rtc_members.push_back({"audio_dump_0001.bin", dump, upload});
    }
    const std::string zip = zip_bytes(rtc_members);
    write_file(dir / rtc_name, zip);

    pf.text = rel_dir + text_name;
    pf.gzip = rel_dir + gzip_name;
    pf.archive = rel_dir + archive_name;
    pf.rtc = rel_dir + rtc_name;
    pf.text_bytes = sink.text.size();
    pf.gzip_bytes = gz.size();
    pf.archive_bytes = tgz.size();
    pf.rtc_bytes = zip.size();
    return pf;
}

// Appends one "key": {...} member, indented to sit inside a day object. It ends without a comma,
// so the caller puts the separators between platforms.
void manifest_platform(std::string& m, const char* key, const PlatformFiles& pf) {
    m += "      \"";
    m += key;
    m += "\": {\n        \"text\": ";
    append_json_string(m, pf.text);
    m += ",\n        \"gzip\": ";
    append_json_string(m, pf.gzip);
    m += ",\n        \"archive\": ";
    append_json_string(m, pf.archive);
    m += ",\n        \"rtc\": ";
    append_json_string(m, pf.rtc);
    m += ",\n        \"bytes\": {\"text\": ";
    append_int(m, static_cast<std::int64_t>(pf.text_bytes));
    m += ", \"gzip\": ";
    append_int(m, static_cast<std::int64_t>(pf.gzip_bytes));
    m += ", \"archive\": ";
    append_int(m, static_cast<std::int64_t>(pf.archive_bytes));
    m += ", \"rtc\": ";
    append_int(m, static_cast<std::int64_t>(pf.rtc_bytes));
    m += "},\n        \"sessions\": [";
    bool first = true;
    for (const auto& s : pf.result.sessions) {
        // The separator goes before each item, so the last one has no trailing comma, which JSON
        // forbids. An empty list still closes properly.
        m += first ? "\n" : ",\n";
        first = false;
        m += "          {\"app\": \"";
        m += app_code(s.app);
        m += "\", \"planId\": ";
        append_json_string(m, s.plan_id);
        m += ", \"pattern\": ";
        append_int(m, s.pattern);
        m += ", \"playback\": ";
        m += s.playback ? "true" : "false";
        m += ", \"rtc\": ";
        m += s.rtc ? "true" : "false";
        m += ", \"start\": \"";
        // Session times are written as date and time text, whereas the findings below carry theirs
        // as plain integers.
        append_datetime(m, s.start);
        m += "\", \"end\": \"";
        append_datetime(m, s.end);
        m += "\", \"interactions\": ";
        append_int(m, s.interactions);
        m += '}';
    }
    m += "\n        ]";
    // The key is left out altogether when there are no findings, so a reader must not expect it
    // for every platform.
    if (!pf.result.planted_findings.empty()) {
        // The findings the app's session findings give for the planted session, by start.
        m += ",\n        \"plantedFindings\": [";
        first = true;
        for (const auto& f : pf.result.planted_findings) {
            m += first ? "\n" : ",\n";
            first = false;
            m += "          {\"app\": \"DV\", \"planId\": ";
            append_json_string(m, pf.result.planted_plan_id);
            m += ", \"kind\": ";
            append_json_string(m, f.kind);
            m += ", \"severity\": ";
            append_json_string(m, f.severity);
            m += ", \"start\": ";
            append_int(m, f.start);
            m += ", \"end\": ";
            // A finding without an end keeps the key, with null as its value.
            if (f.end) {
                append_int(m, *f.end);
            } else {
                m += "null";
            }
            m += ", \"count\": ";
            append_int(m, f.count);
            m += ", \"text\": ";
            append_json_string(m, f.text);
            m += '}';
        }
        m += "\n        ]";
    }
    m += "\n      }";
}

// Writes the files of every planned day and builds the manifest text alongside, since paths, sizes
// and sessions are known only once a day is done.
int run_bundle(const fs::path& root, std::uint64_t seed, bool quiet) {
    const auto t0 = std::chrono::steady_clock::now();
    std::error_code ec;
    // The error_code form does not throw, so a bad directory is reported with its name through
    // die.
    fs::create_directories(root, ec);
    if (ec) {
        die("cannot create " + root.string() + ": " + ec.message());
    }
    std::vector<std::string> users;
    std::vector<std::string> dates;
    // Collects each user and date once, in order of first appearance: the four days give three
    // users and two dates.
    for (const auto& bd : kBundleDays) {
        if (std::find(users.begin(), users.end(), bd.user) == users.end()) {
            users.emplace_back(bd.user);
        }
        if (std::find(dates.begin(), dates.end(), bd.date) == dates.end()) {
            dates.emplace_back(bd.date);
        }
    }
    std::string m = "{\n  \"generator\": \"pellomar-sample-gen\",\n  \"seed\": ";
    append_int(m, static_cast<std::int64_t>(seed));
    m += ",\n  \"timezone\": \"+08:00\",\n  \"users\": [";
    for (std::size_t i = 0; i < users.size(); ++i) {
        m += i ? ", " : "";
        append_json_string(m, users[i]);
    }
    m += "],\n  \"dates\": [";
    for (std::size_t i = 0; i < dates.size(); ++i) {
        m += i ? ", " : "";
        append_json_string(m, dates[i]);
    }
    m += "],\n  \"days\": [";
    bool first = true;
    for (const auto& bd : kBundleDays) {
        const PlatformFiles ios = write_platform(root, bd, Plat::Ios, seed);
        const PlatformFiles android = write_platform(root, bd, Plat::Android, seed);
        m += first ? "\n" : ",\n";
        first = false;
        m += "    {\n      \"user\": ";
        append_json_string(m, bd.user);
        m += ",\n      \"date\": ";
        append_json_string(m, bd.date);
        m += ",\n";
        manifest_platform(m, "ios", ios);
        m += ",\n";
        manifest_platform(m, "android", android);
        m += "\n    }";
        if (!quiet) {
            std::fprintf(stderr, "%s %s: ios %llu bytes, android %llu bytes\n", bd.user, bd.date,
                         static_cast<unsigned long long>(ios.text_bytes),
                         static_cast<unsigned long long>(android.text_bytes));
        }
    }
    m += "\n  ]\n}\n";
    // Written last, after all the files it lists. A run into a new directory that stops early
    // therefore leaves no manifest behind.
    write_file(root / "manifest.json", m);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    if (!quiet) {
        std::fprintf(stderr, "bundle written to %s in %lld ms\n", root.c_str(), static_cast<long long>(ms));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    GenOptions opt;
    // Optional because GenOptions already defaults to Android; only this way can a missing
    // --platform be told from a chosen one.
    std::optional<Plat> platform;
    std::string output;
    std::string bundle;
    bool gzip = false;
    bool quiet = false;
    bool seed_given = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves i past the value, so the loop does not read it as an option. The next argument is
        // taken whatever it looks like, which is what lets "-o -" name standard output.
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) {
                die("option " + std::string(arg) + " needs a value");
            }
            return argv[++i];
        };
        // Acts at once, in argument order: a bad option before --help still ends in an error, and
        // one after it is not looked at.
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("pellomar-sample-gen 0.1.0");
            return 0;
        } else if (arg == "--platform") {
            const std::string_view v = value();
            if (v == "android") {
                platform = Plat::Android;
            } else if (v == "ios") {
                platform = Plat::Ios;
            } else {
                die("--platform must be android or ios");
            }
        } else if (arg == "--seed") {
            const auto v = parse_u64(value());
            if (!v) {
                die("--seed needs a non-negative integer");
            }
            opt.seed = *v;
            seed_given = true;
        } else if (arg == "--size") {
            const auto v = parse_size(value());
            if (!v || *v == 0) {
                die("--size needs a positive number of bytes (suffix K, M or G allowed)");
            }
            opt.size = *v;
        } else if (arg == "--user") {
            const std::string_view v = value();
            // Up to 64 bytes, without quotes, slashes, backslashes, line breaks or tabs; other
            // characters pass.
            if (v.empty() || v.size() > 64 || v.find_first_of("\"\\/\n\r\t") != std::string_view::npos) {
                die("--user needs a plain user ID");
            }
            opt.user = v;
        } else if (arg == "--date") {
            if (!parse_date(value(), opt)) {
                die("--date needs a valid date as yyyyMMdd");
            }
        } else if (arg == "-o" || arg == "--output") {
            output = value();
        } else if (arg == "--bundle") {
            bundle = value();
        } else if (arg == "--irc-records") {
            const auto v = parse_u64(value());
            // The lower limit also keeps 0 free to mean "not asked for", which the bundle check
            // below and the generator rely on.
            if (!v || *v < kMinIrcRecords || *v > kMaxIrcRecords) {
                die("--irc-records needs a number of records from " + std::to_string(kMinIrcRecords) +
                    " to " + std::to_string(kMaxIrcRecords));
            }
            opt.irc_records = *v;
        } else if (arg == "--gzip") {
            gzip = true;
        } else if (arg == "-q" || arg == "--quiet") {
            quiet = true;
        } else {
            die("unknown argument " + std::string(arg));
        }
    }

    // Catches what the generator and the file system calls throw, such as an --irc-records number
    // smaller than what the busy class writes by itself. die() does not come through here, as it
    // exits directly.
    try {
        if (!bundle.empty()) {
            // Only these three options are refused. Size, user, date and gzip are not passed on,
            // because the bundle sets its own for each day.
            if (platform || !output.empty() || opt.irc_records != 0) {
                die("--bundle cannot be combined with --platform, --irc-records or -o");
            }
            return run_bundle(bundle, seed_given ? opt.seed : 1, quiet);
        }
        if (!platform) {
            die("--platform is required");
        }
        if (output.empty()) {
            die("-o FILE is required");
        }
        opt.plat = *platform;
        return run_single(opt, output, gzip, quiet);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "pellomar-sample-gen: %s\n", ex.what());
        return 1;
    }
}
