// Downloaded bodies: gunzip (plain, concatenated members, gzip-compressed tar
// archives, which stay unpacked) and the UTF-8 check. Besides the sanitizers,
// every input is checked against what decodeBody promises:
// - both forms (bytes as they came, a buffer read from a file) agree;
// - a body fed to a BodyStream in pieces, as a download arrives (their
//   lengths taken from the input's own bytes, some pieces empty, the first
//   piece sometimes a single byte), is accepted or refused as the whole body
//   is, and gives the same text;
// - a body that is not gzip is kept byte for byte;
// - a result is UTF-8 with zero padding after its end;
// - the size bound accepts a text of exactly the bound and refuses one byte
//   less.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "utils/body_decode.h"

namespace {

using namespace pellomar;

// Small enough that a gzip bomb from a 64 KiB input stays quick, large
// enough for every seed.
constexpr std::uint64_t kBound = 16ULL << 20;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "body_decode_fuzz: %s\n", what);
    std::abort();
}

std::optional<SharedText> decodeBytes(std::string_view bytes, std::uint64_t bound) {
    try {
        return decodeBody(bytes, bound);
    } catch (const BodyError&) {
        return std::nullopt;
    }
}

std::optional<SharedText> decodeBuffer(std::string_view bytes, std::uint64_t bound) {
    TextBuffer body(bytes.size());
    if (!bytes.empty()) std::memcpy(body.data(), bytes.data(), bytes.size());
    body.setSize(bytes.size());
    try {
        return decodeBody(std::move(body), bound);
    } catch (const BodyError&) {
        return std::nullopt;
    }
}

// Feeds a body to a stream in pieces whose lengths come from the body's own
// bytes (read from its end).
std::optional<SharedText> decodeInPieces(std::string_view bytes, std::uint64_t bound) {
    BodyStream stream(bound);
    try {
        std::size_t at = 0;
        for (std::size_t k = 0; at < bytes.size(); ++k) {
            const auto b = static_cast<unsigned char>(bytes[bytes.size() - 1 - k % bytes.size()]);
            if (b & 0x80) stream.feed({});
            // Mostly short pieces, now and then a long one.
            std::size_t n = 1 + (b & 0x3F) * ((b & 0x40) != 0 ? 37 : 1);
            n = std::min(n, bytes.size() - at);
            stream.feed(bytes.substr(at, n));
            at += n;
        }
        return stream.finish();
    } catch (const BodyError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<SharedText> text = decodeBytes(bytes, kBound);
    std::optional<SharedText> fromBuffer = decodeBuffer(bytes, kBound);
    if (text.has_value() != fromBuffer.has_value()) fail("the two forms disagree on success");
    std::optional<SharedText> pieces = decodeInPieces(bytes, kBound);
    if (pieces.has_value() != text.has_value())
        fail("the body in pieces and the whole body disagree on success");
    if (!text) return 0;
    if ((*pieces)->view() != (*text)->view()) fail("the body in pieces gives a different text");
    for (std::size_t i = 0; i < kTextPadding; ++i)
        if ((*pieces)->view().data()[(*pieces)->size() + i] != '\0')
            fail("the padding after the text in pieces is not zero");
    std::string_view out = (*text)->view();
    if ((*fromBuffer)->view() != out) fail("the two forms give different texts");
    if (!isValidUtf8(out)) fail("the result is not UTF-8");
    for (std::size_t i = 0; i < kTextPadding; ++i)
        if (out.data()[out.size() + i] != '\0') fail("the padding after the text is not zero");
    if (!isGzipped(bytes)) {
        if (out != bytes) fail("a plain body was changed");
        return 0;
    }
    if (out.size() > kBound) fail("the text is beyond the size bound");
    std::optional<SharedText> exact = decodeBytes(bytes, out.size());
    if (!exact || (*exact)->view() != out) fail("a text of exactly the bound is refused");
    if (!out.empty() && decodeBytes(bytes, out.size() - 1)) fail("a text beyond the bound is accepted");
    return 0;
}
