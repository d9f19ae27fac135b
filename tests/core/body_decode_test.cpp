#include "utils/body_decode.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace pellomar {
namespace {

std::string gzip(std::string_view text) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, text.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST(Gzip, MagicBytes) {
    EXPECT_FALSE(isGzipped(""));
    EXPECT_FALSE(isGzipped("\x1f"));
    EXPECT_TRUE(isGzipped("\x1f\x8b"));
    EXPECT_FALSE(isGzipped("{\"a\":1}"));
}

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
    corrupt[20] ^= 0x55;
    corrupt[21] ^= 0x55;
    EXPECT_THROW(decodeBody(corrupt), BodyError);
    EXPECT_THROW(decodeBody(z + "garbage"), BodyError);
    EXPECT_THROW(decodeBody(std::string_view(z), 1000), BodyError);
    EXPECT_NO_THROW(decodeBody(z + std::string(16, '\0')));
}

// The bound holds to the byte whichever way the text buffer was sized: from
// the trailer's size, from the body's size, grown while inflating, or rounded
// up to whole huge pages.
TEST(Gzip, SizeBoundAcceptsExactlyTheBoundAndRefusesOneByteMore) {
    const std::string bigLine(1536 * 1024, 'x');
    const struct Case {
        const char* name;
        std::string body;
        std::size_t textSize;
    } cases[] = {
        {"sized by the trailer", gzip(std::string(1000, 'a')), 1000},
        {"sized by the body (trailing zeros)", gzip("abc\n") + std::string(16, '\0'), 4},
        {"grown to the bound", gzip(bigLine) + gzip("y"), bigLine.size() + 1},
        {"rounded to huge pages", gzip(std::string(3 << 20, 'z')), std::size_t{3} << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedText text;
        EXPECT_NO_THROW(text = decodeBody(std::string_view(c.body), c.textSize));
        EXPECT_EQ(textOf(text).size(), c.textSize);
        EXPECT_THROW(decodeBody(std::string_view(c.body), c.textSize - 1), BodyError);
    }
}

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
    SharedText same = t;
    EXPECT_EQ(same->view().data(), t->view().data());
    TextBuffer buf(4);
    for (int i = 0; i < 1000; ++i) buf.append("0123456789", 10);
    EXPECT_EQ(buf.size(), 10000u);
    EXPECT_EQ(buf.view().substr(9990), "0123456789");
}

}  // namespace
}  // namespace pellomar
