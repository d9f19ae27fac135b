/*
 * Checks how a log body becomes text: gzip inflating, the size bound, the UTF-8 rule, the zero
 * padding after the text, and reading files by mapping or copying. The helpers build gzip members
 * and tar archives in memory, cut them into pieces and feed those to a stream, so the same body
 * can be decoded whole and in pieces and the results compared. A stream takes its pieces in order
 * through feed, then gives the text from finish; a refusal arrives as a BodyError from either
 * call. The file tests write into a fresh directory that is removed after each test.
 */
#include "utils/body_decode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace pellomar {
namespace {

// One gzip member of `text` deflated at `level` (0: stored blocks); with
// `name`, its header also holds that file name, a comment, an extra field and
// a header checksum (the optional parts a header can have).
std::string gzipMember(std::string_view text, int level, const char* name) {
    // Window bits of 15 plus 16 make zlib write a gzip header and trailer instead of its own
    // wrapper.
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Two id bytes, a little-endian length of 4 and the four data bytes make 8 in total; the
    // literal's closing NUL is left out of extra_len below.
    static char extra[] =
        "PL\x04\0"
        "abcd";  // one subfield of 4 bytes
    gz_header header{};
    if (name != nullptr) {
        header.name = reinterpret_cast<Bytef*>(const_cast<char*>(name));
        header.comment = reinterpret_cast<Bytef*>(const_cast<char*>("day log"));
        header.extra = reinterpret_cast<Bytef*>(extra);
        header.extra_len = sizeof extra - 1;
        header.hcrc = 1;
        // zlib keeps the pointer and reads the header while deflating, so the struct has to live
        // until deflate is done. The call belongs after deflateInit2 and before the first deflate.
        deflateSetHeader(&zs, &header);
    }
    // One deflate call with Z_FINISH has to write the complete member, so the output gets zlib's
    // worst-case size plus some room and is cut to the bytes really written afterwards.
    std::string out(deflateBound(&zs, text.size()) + 256, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string gzip(std::string_view text) {
    return gzipMember(text, Z_BEST_SPEED, nullptr);
}

// A tar archive (ustar) of the given files, end blocks included.
std::string tarOf(std::initializer_list<std::pair<std::string_view, std::string_view>> files) {
    std::string tar;
    for (const auto& [name, data] : files) {
        // A header is one 512-byte block. It starts as zeros, so fields shorter than their slot
        // are NUL-terminated without further work.
        std::string header(512, '\0');
        auto put = [&header](std::size_t at, std::string_view field) {
            header.replace(at, field.size(), field);
        };
        // Fills the digits from the right and keeps leading zeros: 8 in 11 digits gives
        // 00000000010. A value too big for the digits would lose its upper part.
        auto octal = [](std::uint64_t value, int digits) {
            std::string text(static_cast<std::size_t>(digits), '0');
            for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 3)
                text[static_cast<std::size_t>(i)] = static_cast<char>('0' + (value & 7));
            return text;
        };
        put(0, name);
        put(100, "0000644");
        put(108, "0001750");
        put(116, "0001750");
        put(124, octal(data.size(), 11));
        put(136, octal(1710460800, 11));  // 2024-03-15
        // The checksum is defined over a header whose own checksum field holds eight spaces, so
        // these must be in place before the sum is taken.
        put(148, "        ");
        put(156, "0");
        // The literal is split because "\000" would be read as one octal escape. The explicit
        // length keeps the NUL inside the field, where a plain C string would end at it.
        put(257, std::string_view("ustar\0"
                                  "00",
                                  8));
        put(265, "pellomar");
        put(297, "pellomar");
        unsigned sum = 0;
        for (char c : header) sum += static_cast<unsigned char>(c);
        // Six octal digits replace the first six spaces, a NUL the seventh, and the eighth stays a
        // space, as the format has it.
        put(148, octal(sum, 6));
        header[154] = '\0';
        tar += header;
        tar += data;
        // Data is padded to a whole block: 300 bytes get 212 zeros. The outer remainder makes the
        // padding 0, not 512, when the data already fills its last block.
        tar.append((512 - data.size() % 512) % 512, '\0');
    }
    // Two zero blocks mark the end of the archive.
    tar.append(1024, '\0');
    return tar;
}

// The pieces a body arrives in: of one size, or cut at random (seeded, some
// pieces empty).
struct Pieces {
    const char* name;
    std::size_t size;  // 0: random cuts
};
constexpr Pieces kPieces[] = {
    {"1-byte pieces", 1}, {"7-byte pieces", 7}, {"4096-byte pieces", 4096}, {"random cuts", 0}};

// The pieces are views into the body, which must outlive them. Joined in order they give the body
// again, and an empty body gives no pieces at all. The fixed seed makes a failing cut repeatable.
std::vector<std::string_view> cut(std::string_view body, const Pieces& pieces, std::uint32_t seed) {
    std::vector<std::string_view> out;
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> length(0, 3000);
    for (std::size_t at = 0; at < body.size();) {
        std::size_t n = pieces.size != 0 ? pieces.size : length(random);
        // Lengths from 2001 to 3000 turn into 0, so about a third of the random pieces are empty.
        // They do not move the position; the loop ends because later draws do.
        if (pieces.size == 0 && n > 2000) n = 0;  // an empty piece now and then
        n = std::min(n, body.size() - at);
        out.push_back(body.substr(at, n));
        at += n;
    }
    return out;
}

// Feeds the pieces to a stream and finishes it: the text, or the message of
// the BodyError. A stream that failed keeps failing with the same message.
struct Streamed {
    std::string text;
    std::string error;
};
// On failure the text stays empty, since it is set only after finish has returned; callers rely on
// that when they compare it with "".
Streamed inflateStreamed(const std::vector<std::string_view>& pieces, std::uint64_t maxBytes) {
    GzipStream stream(maxBytes);
    Streamed result;
    try {
        for (std::string_view piece : pieces) stream.feed(piece);
        TextBuffer text = stream.finish();
        result.text = std::string(text.view());
        // Reads one byte past the view on purpose: the buffer must own zeroed bytes behind the
        // text.
        EXPECT_EQ(text.view().data()[text.size()], '\0') << "padding after the text";
    } catch (const BodyError& e) {
        result.error = e.what();
        // The first error may come from feed or from finish. In both cases one more feed must
        // throw again, with the same words.
        try {
            stream.feed("x");
            ADD_FAILURE() << "a failed stream took more data";
        } catch (const BodyError& again) {
            EXPECT_EQ(again.what(), result.error);
        }
    }
    return result;
}

// Numbered lines compress well yet differ from each other, so lost or repeated output shows. The
// non-ASCII characters take three bytes each, so small pieces cut through them.
std::string lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + " 你好\n";
    return text;
}

// Both magic bytes are needed and they are enough; the first one alone is not taken for gzip.
TEST(Gzip, MagicBytes) {
    EXPECT_FALSE(isGzipped(""));
    EXPECT_FALSE(isGzipped("\x1f"));
    EXPECT_TRUE(isGzipped("\x1f\x8b"));
    EXPECT_FALSE(isGzipped("{\"a\":1}"));
}

// Members that follow each other inflate to their texts joined with nothing between them. A body
// without the magic passes through unchanged, and a member of no text gives an empty text, not an
// error.
TEST(Gzip, SingleAndConcatenatedMembersInflate) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + " 你好\n";
    EXPECT_EQ(textOf(decodeBody(gzip(big))), big);
    EXPECT_EQ(textOf(decodeBody(gzip("first\n") + gzip("second\n"))), "first\nsecond\n");
    EXPECT_EQ(textOf(decodeBody("plain text")), "plain text");
    EXPECT_EQ(textOf(decodeBody(gzip(""))), "");
}

TEST(Gzip, CorruptTruncatedOrOversizedBodiesAreRefused) {
    std::string z = gzip(std::string(100000, 'x'));
    EXPECT_THROW(decodeBody(z.substr(0, z.size() / 2)), BodyError);
    std::string corrupt = z;
    // A header without optional fields is 10 bytes long, so these two bytes lie in the deflated
    // data behind it.
    corrupt[20] ^= 0x55;
    corrupt[21] ^= 0x55;
    EXPECT_THROW(decodeBody(corrupt), BodyError);
    EXPECT_THROW(decodeBody(z + "garbage"), BodyError);
    EXPECT_THROW(decodeBody(std::string_view(z), 1000), BodyError);
    // Zeros after the last member count as padding and are accepted, unlike the other trailing
    // bytes above.
    EXPECT_NO_THROW(decodeBody(z + std::string(16, '\0')));
}

// The bound holds to the byte whichever way the text buffer was sized: from
// the trailer's size, from the body's size, grown while inflating, or rounded
// up to whole huge pages.
TEST(Gzip, SizeBoundAcceptsExactlyTheBoundAndRefusesOneByteMore) {
    const std::string bigLine(1536 * 1024, 'x');
    const std::string tar =
        tarOf({{"ios/20240315.log", "{\"a\":1}\n"}, {"android/20240315.log", lines(300)}});
    // A gzip trailer ends with the length of its own member only. In the grown case it says 1
    // although the text is 1.5 MiB longer, and with trailing zeros the last four bytes read as 0,
    // so neither can be relied on for the buffer size. With 2 MiB huge pages a text of 3 MiB gets
    // room for 4, and that spare room must not loosen the bound.
    const struct Case {
        const char* name;
        std::string body;
        std::string text;
    } cases[] = {
        {"sized by the trailer", gzip(std::string(1000, 'a')), std::string(1000, 'a')},
        {"sized by the body (trailing zeros)", gzip("abc\n") + std::string(16, '\0'), "abc\n"},
        {"grown to the bound", gzip(bigLine) + gzip("y"), bigLine + "y"},
        {"rounded to huge pages", gzip(std::string(3 << 20, 'z')), std::string(3 << 20, 'z')},
        // A gzip-compressed tar archive is not unpacked: the text is the tar
        // stream, headers and end blocks included.
        {"a tar archive stays packed", gzip(tar), tar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedText text;
        EXPECT_NO_THROW(text = decodeBody(std::string_view(c.body), c.text.size()));
        // Comparing inside EXPECT_TRUE keeps megabytes of text out of a failure message.
        EXPECT_TRUE(textOf(text) == c.text);
        // The texts here must not be empty: a size of 0 minus 1 would wrap to the largest bound
        // and nothing would be refused.
        EXPECT_THROW(decodeBody(std::string_view(c.body), c.text.size() - 1), BodyError);
    }
}

// A body fed in pieces gives the text the whole body gives, however it is
// cut: inside headers (names, comments, header checksum), inside trailers,
// between the two magic bytes of the next member, inside trailing zeros.
TEST(GzipStream, PiecesGiveTheTextOfTheWholeBody) {
    const std::string many = lines(20000);
    const std::string tar = tarOf({{"ios/20240315.log", many.substr(0, 5000)}});
    const struct Case {
        const char* name;
        std::string body;
        std::string text;
    } cases[] = {
        {"one member", gzip(many), many},
        {"three members", gzip("first\n") + gzip("") + gzip("third\n"), "first\nthird\n"},
        {"named member, stored blocks", gzipMember(many.substr(0, 200000), 0, "day.log"),
         many.substr(0, 200000)},
        {"named members, best compression", gzipMember("a\n", 9, "a.log") + gzipMember(many, 9, "b.log"),
         "a\n" + many},
        {"an empty member", gzip(""), ""},
        {"trailing zeros", gzip("abc\n") + gzip("def\n") + std::string(5000, '\0'), "abc\ndef\n"},
        {"a tar archive", gzip(tar), tar},
        {"highly compressed", gzip(std::string(3 << 20, 'z')), std::string(3 << 20, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole body is inflated first, so a wrong result there stops the test before the
        // pieces are blamed for it.
        TextBuffer whole = gzipInflate(c.body);
        ASSERT_TRUE(whole.view() == c.text);
        for (const Pieces& pieces : kPieces) {
            SCOPED_TRACE(pieces.name);
            Streamed streamed = inflateStreamed(cut(c.body, pieces, 7), kMaxLogTextBytes);
            EXPECT_EQ(streamed.error, "");
            EXPECT_TRUE(streamed.text == c.text)
                << streamed.text.size() << " bytes instead of " << c.text.size();
        }
    }
}

// Whole or in pieces, a bad body is refused with the same message. Where the
// two inflaters word a damaged block differently, the message is checked up
// to its prefix.
TEST(GzipStream, BadBodiesAreRefusedWithTheirMessage) {
    const std::string text = lines(3000);
    const std::string z = gzip(text);
    const std::string stored = gzipMember(text, 0, "day.log");
    // Takes the body by value, so the original stays intact. The mask is not zero, so the byte
    // surely changes, but damaging the same place twice would restore it.
    auto damaged = [](std::string body, std::size_t at) {
        body[at] = static_cast<char>(body[at] ^ 0x5A);
        return body;
    };
    // Byte 2 of a gzip header is the compression method, where 8 means deflate, and byte 3 holds
    // the flags, of which 0x20 is reserved.
    std::string badMethod = gzip("abc");
    badMethod[2] = 9;
    std::string badFlags = gzip("abc");
    badFlags[3] = static_cast<char>(badFlags[3] | 0x20);
    const std::string cutShort = "gzip: data ends before the end of the stream";
    const std::string trailing = "gzip: trailing data after the last member";
    const std::string tooLarge = "gzip: text larger than the allowed size";
    const std::string badCheck = "gzip: incorrect data check";
    // Several places are counted from the format. The trailer is a 4-byte checksum and a 4-byte
    // length, so size - 6 hits the checksum and cutting 3 bytes leaves the length incomplete. In
    // the named member 10 fixed bytes, 2 of extra length and 8 of extra field put the name at 20,
    // so byte 24 is the "l" of "day.log". A stored block holds the text as it is, so a line can be
    // found and changed without breaking the block, and just the checksum notices.
    const struct Case {
        const char* name;
        std::string body;
        std::uint64_t maxBytes;
        std::string message;
        bool prefixOnly;
    } cases[] = {
        {"cut in the data", z.substr(0, z.size() / 2), kMaxLogTextBytes, cutShort, false},
        {"cut in the trailer", z.substr(0, z.size() - 3), kMaxLogTextBytes, cutShort, false},
        {"cut in the next header", z + gzipMember("b", 1, "b.log").substr(0, 12), kMaxLogTextBytes, cutShort,
         false},
        {"only the magic bytes", "\x1f\x8b", kMaxLogTextBytes, cutShort, false},
        {"trailing garbage", z + "garbage", kMaxLogTextBytes, trailing, false},
        {"one magic byte after the last member", z + "\x1f", kMaxLogTextBytes, trailing, false},
        {"wrong second magic byte", z + "\x1f\x8c" + z.substr(2), kMaxLogTextBytes, trailing, false},
        {"zeros, then data", z + std::string(8, '\0') + "x", kMaxLogTextBytes, trailing, false},
        {"zeros, then a member", z + std::string(1, '\0') + z, kMaxLogTextBytes, trailing, false},
        {"damaged checksum", damaged(z, z.size() - 6), kMaxLogTextBytes, badCheck, false},
        {"damaged text in a stored block", damaged(stored, stored.find("line 1500 ")), kMaxLogTextBytes,
         badCheck, false},
        {"damaged data mid-stream", damaged(damaged(z, z.size() / 2), z.size() / 2 + 1), kMaxLogTextBytes,
         "gzip: ", true},
        {"unknown compression method", badMethod, kMaxLogTextBytes, "gzip: unknown compression method",
         false},
        {"unknown header flags", badFlags, kMaxLogTextBytes, "gzip: unknown header flags set", false},
        {"damaged name under a header checksum", damaged(stored, 24), kMaxLogTextBytes,
         "gzip: header crc mismatch", false},
        {"one byte over the bound", z, text.size() - 1, tooLarge, false},
        {"far over the bound", gzip(std::string(1 << 20, 'q')), 4096, tooLarge, false},
        {"over the bound in the second member", gzip("abc") + z, text.size() + 2, tooLarge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeBody(std::string_view(c.body), c.maxBytes);
            ADD_FAILURE() << "the whole body was accepted";
        } catch (const BodyError& e) {
            std::string_view message = e.what();
            EXPECT_EQ(c.prefixOnly ? message.substr(0, c.message.size()) : message, c.message) << message;
            // A damaged block may be worded in different ways, but it must not pass for one of
            // these three other refusals.
            if (c.prefixOnly) {
                EXPECT_NE(message, cutShort);
                EXPECT_NE(message, trailing);
                EXPECT_NE(message, tooLarge);
            }
        }
        for (const Pieces& pieces : kPieces) {
            SCOPED_TRACE(pieces.name);
            Streamed streamed = inflateStreamed(cut(c.body, pieces, 11), c.maxBytes);
            // No partial text may come out along with an error, even when whole members were
            // inflated before it.
            EXPECT_EQ(streamed.text, "");
            std::string_view message = streamed.error;
            EXPECT_EQ(c.prefixOnly ? message.substr(0, c.message.size()) : message, c.message) << message;
        }
    }
}

// The bound holds to the byte in pieces too, across members.
TEST(GzipStream, BoundHoldsToTheByteInPieces) {
    // The members hold 4 and 5000 bytes, so 5004 fits exactly. With 5003 the first member still
    // fits and the second one goes over, which shows that the bound counts the sum and does not
    // restart per member.
    const std::string body = gzip("abc\n") + gzip(std::string(5000, 'd'));
    for (const Pieces& pieces : kPieces) {
        SCOPED_TRACE(pieces.name);
        Streamed exact = inflateStreamed(cut(body, pieces, 3), 5004);
        EXPECT_EQ(exact.error, "");
        EXPECT_EQ(exact.text.size(), 5004u);
        EXPECT_EQ(inflateStreamed(cut(body, pieces, 3), 5003).error,
                  "gzip: text larger than the allowed size");
    }
}

// A download fed in pieces as it arrives gives what the whole body gives:
// the same text, or the same refusal. The first piece may be a single byte,
// so the gzip magic itself can be cut in two.
TEST(BodyStreamTest, PiecesGiveWhatTheWholeBodyGives) {
    const std::string many = lines(5000);
    const std::string z = gzip(many);
    const std::string tar = tarOf({{"ios/20240315.log", many.substr(0, 3000)}});
    const std::string tooLarge = "gzip: text larger than the allowed size";
    const std::string notUtf8 = "the log text is not valid UTF-8";
    // Accepted cases leave the error empty and refused ones leave the text empty, so both can be
    // compared in every case. Plain text over the bound has a message of its own. The two UTF-8
    // cases end in a lead byte without its continuation and in a three-byte character cut after
    // two bytes.
    const struct Case {
        const char* name;
        std::string body;
        std::uint64_t maxBytes;
        std::string text;   // when accepted
        std::string error;  // when refused (a prefix for damaged data)
    } cases[] = {
        {"gzip, several members", gzip("first\n") + z + std::string(9, '\0'), kMaxLogTextBytes,
         "first\n" + many, ""},
        {"a tar archive stays packed", gzip(tar), kMaxLogTextBytes, tar, ""},
        {"an empty member", gzip(""), kMaxLogTextBytes, "", ""},
        {"plain text", many, kMaxLogTextBytes, many, ""},
        {"an empty body", "", kMaxLogTextBytes, "", ""},
        {"one byte, the first of the magic", "\x1f", kMaxLogTextBytes, "\x1f", ""},
        {"plain text of exactly the bound", many, many.size(), many, ""},
        {"plain text one byte over the bound", many, many.size() - 1, "",
         "log text larger than the allowed size"},
        {"gzip of exactly the bound", z, many.size(), many, ""},
        {"gzip one byte over the bound", z, many.size() - 1, "", tooLarge},
        {"cut stream", z.substr(0, z.size() / 3), kMaxLogTextBytes, "",
         "gzip: data ends before the end of the stream"},
        {"trailing garbage", z + "garbage", kMaxLogTextBytes, "",
         "gzip: trailing data after the last member"},
        {"damaged mid-stream",
         [&] {
             // Two neighbouring bytes near the middle are changed, well away from header and
             // trailer, so the damage falls in the deflated data.
             std::string d = z;
             d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x5A);
             d[d.size() / 2 + 1] = static_cast<char>(d[d.size() / 2 + 1] ^ 0x5A);
             return d;
         }(),
         kMaxLogTextBytes, "", "gzip: "},
        {"plain, not UTF-8", "abc\xc3(", kMaxLogTextBytes, "", notUtf8},
        {"gzip, not UTF-8", gzip(many + "\xe4\xbd"), kMaxLogTextBytes, "", notUtf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string_view>> ways;
        // The uncut body comes first, so way w uses kPieces[w - 1] for its name. For the empty
        // body this way feeds one empty piece, while the cut ways feed nothing and go straight to
        // finish.
        ways.push_back({c.body});
        for (const Pieces& pieces : kPieces) ways.push_back(cut(c.body, pieces, 5));
        for (std::size_t w = 0; w < ways.size(); ++w) {
            SCOPED_TRACE(w == 0 ? "whole" : kPieces[w - 1].name);
            BodyStream stream(c.maxBytes);
            std::string text, error;
            try {
                for (std::string_view piece : ways[w]) stream.feed(piece);
                SharedText got = stream.finish();
                text = std::string(textOf(got));
                EXPECT_EQ(got->view().data()[got->size()], '\0') << "padding after the text";
            } catch (const BodyError& e) {
                error = e.what();
                // Once refused, finish must throw too, whichever call reported the error first;
                // otherwise a caller could still collect a text from a bad body.
                EXPECT_THROW(stream.finish(), BodyError) << "a refused body stays refused";
            }
            EXPECT_TRUE(text == c.text) << text.size() << " bytes instead of " << c.text.size();
            // The expected error is compared as a prefix, which an empty string would match
            // whatever happened, so acceptance is checked separately.
            if (c.error.empty())
                EXPECT_EQ(error, "");
            else
                EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        }
    }
}

// The byte 0xff occurs nowhere in UTF-8, and 0xe4 0xbd is a character missing its last byte. The
// rule applies to the inflated text, not to the compressed bytes, which are seldom valid UTF-8
// themselves.
TEST(Utf8, InvalidTextIsRefusedEvenAfterInflating) {
    EXPECT_THROW(decodeBody("abc\xff"), BodyError);
    EXPECT_THROW(decodeBody("\xe4\xbd"), BodyError);
    EXPECT_THROW(decodeBody(gzip("abc\xc3(")), BodyError);
    EXPECT_NO_THROW(decodeBody("中文 text"));
}

TEST(TextBufferTest, PaddingIsZeroAndTextsShareOneCopy) {
    SharedText t = makeSharedText("abc");
    EXPECT_EQ(t->view(), "abc");
    EXPECT_EQ(t->view().data()[3], '\0');
    // Copying the handle must not copy the text, so both point at the same bytes.
    SharedText same = t;
    EXPECT_EQ(same->view().data(), t->view().data());
    // Room for 4 bytes and 10000 appended force the buffer to grow; the last ten bytes show that
    // growth kept the order.
    TextBuffer buf(4);
    for (int i = 0; i < 1000; ++i) buf.append("0123456789", 10);
    EXPECT_EQ(buf.size(), 10000u);
    EXPECT_EQ(buf.view().substr(9990), "0123456789");
}

// A file read as a text: mapped from the file cache or copied, the text and
// the zero padding after it are the same, for sizes around the page size.
class FileTextTest : public ::testing::Test {
  protected:
    void SetUp() override { m_dir = test::freshTestDir("pellomar-file-text"); }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (m_dir / name).string();
        // The temporary stream is closed at the end of the statement, so the bytes are written out
        // before the path is returned and read.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static void append(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
    }

    // Reads kTextPadding bytes past the end of the text, which the buffer must own and keep at
    // zero.
    static void expectPadded(const TextBuffer& text) {
        const char* end = text.view().data() + text.size();
        EXPECT_TRUE(std::all_of(end, end + kTextPadding, [](char c) { return c == '\0'; }));
    }

    std::filesystem::path m_dir;
};

// The page term shifts the pattern, so bytes from a wrong offset stand out: index 0 gives "a", 1
// gives "h" and 4096 gives "v". The result is plain ASCII and so passes the UTF-8 check.
std::string patterned(std::size_t size) {
    std::string s(size, 'x');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return s;
}

TEST_F(FileTextTest, MappedAndCopiedFilesGiveTheSameTextAndPadding) {
    const std::size_t page = MemoryBlock::pageSize();
    // The sizes lie where mapping changes. Whole pages leave no room for the padding in the file's
    // last page, and 5 pages less half the padding makes it straddle the page end.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, page - 1, page, page + 1, 3 * page + 100,
                             5 * page - kTextPadding / 2, 8 * page}) {
        SCOPED_TRACE(size);
        const std::string bytes = patterned(size);
        const std::string path = write("f" + std::to_string(size), bytes);
        const TextBuffer mapped = readFileBuffer(path.c_str(), FileRead::Map);
        const TextBuffer copied = readFileBuffer(path.c_str(), FileRead::Copy);
        EXPECT_EQ(mapped.view(), bytes);
        EXPECT_EQ(copied.view(), bytes);
        // A file smaller than one page is copied even when mapping is asked for.
        EXPECT_EQ(mapped.fileBacked(), size >= page);
        EXPECT_FALSE(copied.fileBacked());
        // A mapped file starts on a 2 MiB boundary, as it does in the file
        // cache, so that 2 MiB pages there can be mapped whole.
        if (mapped.fileBacked()) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mapped.view().data()) % (std::size_t{2} << 20), 0u);
        }
        expectPadded(mapped);
        expectPadded(copied);
    }
}

// Appending to a file whose text is mapped changes neither the text nor the
// zeros after it; filling such a text makes it a copy of its own and leaves
// the file alone.
TEST_F(FileTextTest, AMappedTextStaysAsItWasWhenTheFileGrowsAndCopiesItselfWhenFilled) {
    const std::size_t page = MemoryBlock::pageSize();
    const std::string bytes = patterned(2 * page + 10);
    const std::string path = write("growing", bytes);
    TextBuffer text = readFileBuffer(path.c_str(), FileRead::Map);
    ASSERT_TRUE(text.fileBacked());
    // The text ends 10 bytes into its third page, so the new bytes land in the file exactly where
    // the padding follows the text. They must not show through there.
    append(path, std::string(3 * page, 'Z'));
    EXPECT_EQ(text.view(), bytes);
    expectPadded(text);

    text.append("tail", 4);
    EXPECT_FALSE(text.fileBacked());
    EXPECT_EQ(text.view(), bytes + "tail");
    expectPadded(text);
    // Reading the file again finds the appended bytes but not "tail", so filling the buffer did
    // not write through to the file.
    EXPECT_EQ(readFileBuffer(path.c_str()).view(), bytes + std::string(3 * page, 'Z'));
}

// A mapped gzip file inflates as a copied one does, and the decode's rules
// hold for it (a plain text that is not UTF-8 is refused).
TEST_F(FileTextTest, MappedBodiesDecodeUnderTheSameRules) {
    const std::string text = patterned(3 * MemoryBlock::pageSize() + 5);
    const std::string gz = write("day.gz", gzip(text) + gzip("second member"));
    EXPECT_EQ(decodeBody(readFileBuffer(gz.c_str(), FileRead::Map))->view(), text + "second member");
    const std::string plain = write("day.txt", text);
    const SharedText kept = decodeBody(readFileBuffer(plain.c_str(), FileRead::Map));
    EXPECT_EQ(kept->view(), text);
    // Plain text needs no inflating, so the decoded text goes on using the mapping instead of a
    // copy.
    EXPECT_TRUE(kept->fileBacked());
    std::string bad = text;
    // The bad byte lies in the second page, so checking just the start of the text would miss it.
    bad[MemoryBlock::pageSize() + 3] = '\xff';
    const std::string badPath = write("bad.txt", bad);
    EXPECT_THROW(decodeBody(readFileBuffer(badPath.c_str(), FileRead::Map)), BodyError);
    // A missing file and a directory are read errors, reported as std::runtime_error before any
    // decoding starts.
    EXPECT_THROW(readFileBuffer((m_dir / "missing").string().c_str(), FileRead::Map), std::runtime_error);
    EXPECT_THROW(readFileBuffer(m_dir.string().c_str(), FileRead::Map), std::runtime_error);
}

}  // namespace
}  // namespace pellomar
