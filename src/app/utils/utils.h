#pragma once

#include <cstdint>
#include <string_view>

#include "utils/body_decode.h"
#include "utils/text_buffer.h"

namespace pellomar {

// What the request flow does with a downloaded body. Thin names over the
// core's body decoding, under the names the rest of the flow knows them by.
struct Utils {
    // The default bound of a decompressed log text (the setting
    // "max-log-text-bytes" replaces it).
    static constexpr std::uint64_t kDefaultMaxLogTextBytes = 4ULL << 30;

    // True when the bytes start with the gzip magic 1F 8B.
    static bool isGzipped(std::string_view bytes) { return pellomar::isGzipped(bytes); }

    // Gunzips gzip data (every member of a concatenation, streaming) and checks
    // that the text is UTF-8; other bytes are only checked. Throws BodyError
    // with the reason when the body cannot become a log text.
    static SharedText gzipDecode(std::string_view bytes, std::uint64_t maxBytes = kDefaultMaxLogTextBytes) {
        return decodeBody(bytes, maxBytes);
    }
    // The same for a body received into a text buffer: a plain body is kept
    // without a copy.
    static SharedText gzipDecode(TextBuffer&& body, std::uint64_t maxBytes = kDefaultMaxLogTextBytes) {
        if (!pellomar::isGzipped(body.view()) && body.size() > maxBytes)
            throw BodyError("log text larger than the allowed size");
        return decodeBody(std::move(body), maxBytes);
    }
};

}  // namespace pellomar
