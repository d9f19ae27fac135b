/*
 * Turns the raw bytes of a body or file into one shared, UTF-8-checked text. Bytes at hand go
 * through decodeBody, which looks for the gzip magic, inflates if it is there and validates the
 * result. Bytes arriving in pieces go through BodyStream, which settles gzip or plain once two
 * bytes are known, gathers the text and validates it in finish(). A stream gives its text once:
 * m_kind turns to Failed after a refusal and after a successful finish(), and later calls throw
 * the stored message. The file readers at the end fill a TextBuffer that can be moved into
 * decodeBody without a copy.
 */
#include "utils/body_decode.h"

#include <fcntl.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "utils/gzip_stream.h"

namespace pellomar {

bool isGzipped(std::string_view bytes) {
    // The casts matter where char is signed: 0x8B would read as -117 and never match.
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

TextBuffer gzipInflate(std::string_view bytes, std::uint64_t maxBytes) {
    // The trailer of the last member holds the size modulo 2^32: a good first
    // guess for single-member files.
    std::size_t guess = bytes.size() * 4;
    // 18 bytes is the smallest gzip member: a 10-byte header and an 8-byte trailer. The size is
    // little-endian, so 00 00 10 00 gives 0x10 << 16 = 1048576. The last byte is widened before
    // its shift, or a value from 0x80 up would land in the sign bit of an int.
    if (bytes.size() >= 18) {
        const auto* t = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - 4);
        std::size_t isize = t[0] | (t[1] << 8) | (t[2] << 16) | (static_cast<std::size_t>(t[3]) << 24);
        // A size far below the compressed one means that it wrapped or covers just the last of
        // several members, so the fourfold guess stays.
        if (isize >= bytes.size() / 2) guess = isize;
    }
    GzipStream stream(maxBytes, guess);
    stream.feed(bytes);
    return stream.finish();
}

bool isValidUtf8(std::string_view bytes) {
    return simdjson::validate_utf8(bytes.data(), bytes.size());
}

SharedText decodeBody(TextBuffer&& body, std::uint64_t maxBytes) {
    // The view picks the other overload, which does the inflating; body stays alive in the caller
    // until that returns.
    if (isGzipped(body.view())) return decodeBody(body.view(), maxBytes);
    if (!isValidUtf8(body.view())) throw BodyError("the log text is not valid UTF-8");
    return std::make_shared<const TextBuffer>(std::move(body));
}

SharedText decodeBody(std::string_view bytes, std::uint64_t maxBytes) {
    if (!isGzipped(bytes)) {
        if (!isValidUtf8(bytes)) throw BodyError("the log text is not valid UTF-8");
        return makeSharedText(bytes);
    }
    TextBuffer text = gzipInflate(bytes, maxBytes);
    if (!isValidUtf8(text.view())) throw BodyError("the log text is not valid UTF-8");
    return std::make_shared<const TextBuffer>(std::move(text));
}

BodyStream::BodyStream(std::uint64_t maxBytes) : m_maxBytes(maxBytes) {}

BodyStream::~BodyStream() = default;

// Failed is set before the throw, so the catch block in take() can tell a refusal already recorded
// here from one raised by the inflater.
void BodyStream::fail(const std::string& message) {
    m_kind = Kind::Failed;
    m_error = message;
    // What was inflated goes at once: a refused body may be large.
    m_gzip.reset();
    m_plain = TextBuffer();
    throw BodyError(m_error);
}

void BodyStream::feed(std::string_view piece) {
    if (m_kind == Kind::Failed) throw BodyError(m_error);
    if (piece.empty()) return;
    if (m_kind == Kind::Unknown) {
        if (m_head.empty() && piece.size() == 1) {
            m_head.assign(piece);
            return;
        }
        // Joins the held byte, if there is one, with just enough of the piece to make two. After a
        // lone 1F, the piece 8B 08 gives the head 1F 8B and the kind Gzip; the held 1F is then
        // taken first and the whole piece after it, so no byte is lost or doubled.
        std::string head = m_head;
        head.append(piece.substr(0, 2 - head.size()));
        if (isGzipped(head)) {
            m_kind = Kind::Gzip;
            m_gzip.emplace(m_maxBytes);
        } else {
            m_kind = Kind::Plain;
        }
        const std::string held = std::exchange(m_head, std::string());
        take(held);
    }
    take(piece);
}

void BodyStream::take(std::string_view piece) {
    if (piece.empty()) return;
    try {
        if (m_kind == Kind::Gzip) {
            m_gzip->feed(piece);
            return;
        }
        // Checked before the append, so a plain body never grows past the bound.
        if (m_plain.size() + piece.size() > m_maxBytes) fail("log text larger than the allowed size");
        m_plain.append(piece.data(), piece.size());
    } catch (const BodyError& e) {
        if (m_kind != Kind::Failed) fail(e.what());
        throw;
    }
}

SharedText BodyStream::finish() {
    if (m_kind == Kind::Failed) throw BodyError(m_error);
    if (m_kind == Kind::Unknown) {
        // Nothing, or one byte: not gzip data.
        m_kind = Kind::Plain;
        take(std::exchange(m_head, std::string()));
    }
    TextBuffer text;
    try {
        text = m_kind == Kind::Gzip ? m_gzip->finish() : std::move(m_plain);
    } catch (const BodyError& e) {
        fail(e.what());
    }
    m_gzip.reset();
    if (text.capacity() == 0) text = TextBuffer(0);  // the padding after an empty text
    if (!isValidUtf8(text.view())) fail("the log text is not valid UTF-8");
    // The text is about to be moved out, so any later feed() or finish() must throw.
    m_kind = Kind::Failed;
    m_error = "the body was already taken";
    return std::make_shared<const TextBuffer>(std::move(text));
}

TextBuffer readStreamBuffer(int fd) {
    TextBuffer buffer(std::size_t{1024} * 1024);
    std::size_t size = 0;
    while (true) {
        // There must be room before each read: a read of zero bytes returns 0, which would pass
        // for the end of the stream.
        if (size == buffer.capacity()) buffer.reserve(buffer.capacity() * 2);
        ssize_t n = ::read(fd, buffer.data() + size, buffer.capacity() - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::strerror(errno));
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    buffer.setSize(size);
    return buffer;
}

FileRead commandFileRead() {
    const char* env = std::getenv("PELLOMAR_FILE_READ");
    // Any other value, "Copy" with a capital included, means Map.
    return env != nullptr && std::string_view(env) == "copy" ? FileRead::Copy : FileRead::Map;
}

TextBuffer readFileBuffer(const char* path, FileRead how) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::string(path) + ": " + std::strerror(errno));
    // Closes the descriptor on every way out, exceptions included. A mapping outlives the close of
    // its descriptor.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw std::runtime_error(std::string(path) + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw std::runtime_error(std::string(path) + ": is a directory");
    // Pipes and devices report no usable size, so they are read until the end instead.
    if (!S_ISREG(st.st_mode)) return readStreamBuffer(fd);
    const std::size_t total = static_cast<std::size_t>(st.st_size);
    try {
        if (how == FileRead::Map) {
            try {
                return TextBuffer::fromFile(fd, total, true);
            } catch (const std::system_error&) {
                // A file system that cannot map files: read it instead.
            }
        }
        return TextBuffer::fromFile(fd, total, false);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(path) + ": " + e.what());
    }
}

}  // namespace pellomar
