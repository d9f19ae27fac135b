#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "utils/gzip_stream.h"
#include "utils/text_buffer.h"

namespace pellomar {

// A downloaded body that cannot become a log text: not gzip data although it
// says so, larger than the bound, or not UTF-8.
class BodyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::uint64_t kMaxLogTextBytes = 8ULL << 30;  // 8 GiB

bool isGzipped(std::string_view bytes);

// Inflates a whole gzip body (every member of a concatenation) into a text
// buffer with a GzipStream fed once. Throws BodyError on corrupt or truncated
// data, or beyond `maxBytes`.
TextBuffer gzipInflate(std::string_view bytes, std::uint64_t maxBytes = kMaxLogTextBytes);

bool isValidUtf8(std::string_view bytes);

// What happens to every downloaded body: gunzip when it starts with the gzip
// magic, then check that it is UTF-8. The result is the platform's one shared
// log text.
SharedText decodeBody(std::string_view bytes, std::uint64_t maxBytes = kMaxLogTextBytes);
// The same for a body already in a text buffer (a file read from disk); a
// plain UTF-8 body is kept without a copy.
SharedText decodeBody(TextBuffer&& body, std::uint64_t maxBytes = kMaxLogTextBytes);

// Reads a whole file into a padded text buffer. Throws std::runtime_error with
// the reason when it cannot.
TextBuffer readFileBuffer(const char* path);
TextBuffer readStreamBuffer(int fd);

}  // namespace pellomar
