#include "utils/body_decode.h"

#include <fcntl.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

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
    if (guess > maxBytes) guess = static_cast<std::size_t>(maxBytes);
    TextBuffer out(guess + 1);
    // Inflate is given at most one byte beyond the bound: that byte tells a
    // text of exactly maxBytes from a longer one, however the buffer was
    // rounded up.
    const std::uint64_t limit = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;

    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) throw BodyError("gzip: cannot initialise inflate");
    struct Guard {
        z_stream* z;
        ~Guard() { inflateEnd(z); }
    } guard{&zs};

    std::size_t inPos = 0;
    std::size_t produced = 0;
    bool memberDone = false;
    while (true) {
        if (produced > maxBytes) throw BodyError("gzip: text larger than the allowed size");
        if (memberDone) {
            // Further members follow; trailing zero bytes are tolerated.
            std::string_view rest = bytes.substr(inPos);
            bool onlyZeros = rest.find_first_not_of('\0') == std::string_view::npos;
            if (rest.empty() || onlyZeros) break;
            if (!isGzipped(rest)) throw BodyError("gzip: trailing data after the last member");
            inflateReset(&zs);
            memberDone = false;
        }
        if (produced == out.capacity())
            out.reserve(static_cast<std::size_t>(
                std::min<std::uint64_t>(limit, produced * 2 + std::size_t{1024} * 1024)));
        std::size_t inAvail = bytes.size() - inPos;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + inPos));
        zs.avail_in = static_cast<uInt>(std::min<std::size_t>(inAvail, 1U << 30));
        std::size_t room = static_cast<std::size_t>(
            std::min<std::uint64_t>({out.capacity() - produced, limit - produced, 1U << 30}));
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(room);
        uInt inBefore = zs.avail_in;
        int rc = inflate(&zs, Z_NO_FLUSH);
        inPos += inBefore - zs.avail_in;
        produced += room - zs.avail_out;
        if (rc == Z_STREAM_END) {
            memberDone = true;
            continue;
        }
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR) {
            if (zs.avail_out == 0) continue;  // needs more room
            throw BodyError("gzip: data ends before the end of the stream");
        }
        throw BodyError(std::string("gzip: ") + (zs.msg ? zs.msg : "corrupt data"));
    }
    out.setSize(produced);
    return out;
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
