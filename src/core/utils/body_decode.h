#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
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

// A downloaded body fed in pieces as they arrive, under the rules of
// decodeBody: a body that starts with the gzip magic is inflated piece by
// piece (GzipStream, no size guess: the trailer is not at hand yet), any
// other body is kept as it is; finish() checks that the text is UTF-8 and
// gives the shared text. feed() and finish() throw BodyError when the body is
// refused (a plain body beyond `maxBytes` included); after that the stream is
// spent and what was inflated is freed.
class BodyStream {
  public:
    explicit BodyStream(std::uint64_t maxBytes = kMaxLogTextBytes);
    ~BodyStream();
    BodyStream(const BodyStream&) = delete;
    BodyStream& operator=(const BodyStream&) = delete;

    void feed(std::string_view piece);
    SharedText finish();

  private:
    void take(std::string_view piece);
    [[noreturn]] void fail(const std::string& message);

    std::uint64_t m_maxBytes;
    // The first byte, while it alone has arrived: one byte does not tell a
    // gzip body from a plain one.
    std::string m_head;
    enum class Kind { Unknown, Gzip, Plain, Failed } m_kind = Kind::Unknown;
    std::optional<GzipStream> m_gzip;
    TextBuffer m_plain;
    std::string m_error;
};

// How a regular file becomes a text. Copy reads it into memory of its own.
// Map takes its whole pages from the system's file cache (TextBuffer::fromFile):
// no copy and no fresh memory, but the text is the file's pages for as long
// as it lives, so the file must not be cut short meanwhile (the process would
// be stopped by a bus error); appending to it is harmless. Short-lived
// commands map; the window, which keeps its texts for hours, copies.
enum class FileRead { Copy, Map };

// How short-lived commands read files: Map, unless the environment variable
// PELLOMAR_FILE_READ says "copy" (a measuring aid).
FileRead commandFileRead();

// Reads a whole file into a padded text buffer. Throws std::runtime_error with
// the reason when it cannot.
TextBuffer readFileBuffer(const char* path, FileRead how = FileRead::Copy);
TextBuffer readStreamBuffer(int fd);

}  // namespace pellomar
