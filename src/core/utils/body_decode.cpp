#include "utils/body_decode.h"

#include <fcntl.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "utils/gzip_stream.h"

namespace pellomar {

bool isGzipped(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

TextBuffer gzipInflate(std::string_view bytes, std::uint64_t maxBytes) {
    // The trailer of the last member holds the size modulo 2^32: a good first
    // guess for single-member files.
    std::size_t guess = bytes.size() * 4;
    if (bytes.size() >= 18) {
        const auto* t = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - 4);
        std::size_t isize = t[0] | (t[1] << 8) | (t[2] << 16) | (static_cast<std::size_t>(t[3]) << 24);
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

TextBuffer readStreamBuffer(int fd) {
    TextBuffer buffer(std::size_t{1024} * 1024);
    std::size_t size = 0;
    while (true) {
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

TextBuffer readFileBuffer(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::string(path) + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw std::runtime_error(std::string(path) + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw std::runtime_error(std::string(path) + ": is a directory");
    if (!S_ISREG(st.st_mode)) return readStreamBuffer(fd);
    std::size_t total = static_cast<std::size_t>(st.st_size);
    TextBuffer buffer(total);
    std::size_t size = 0;
    while (size < total) {
        ssize_t n = ::read(fd, buffer.data() + size, total - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string(path) + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    buffer.setSize(size);
    return buffer;
}

}  // namespace pellomar
