/*
 * Compresses and packs bytes into gzip, tar and zip, wholly in memory except for GzipFileSink,
 * which compresses chunk by chunk into an open file. The compressed formats share one deflate loop
 * and differ in how the zlib stream is set up. Tar and zip headers are laid down byte by byte,
 * with fixed owners and modes, so they do not depend on the machine's files. Failures to set up or
 * run zlib and over-long tar names throw, while failed file writes are remembered and reported by
 * finish().
 */
#include "archive.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "text.hpp"

namespace pellomar::samplegen {
namespace {

void deflate_all(z_stream& zs, std::string_view data, int flush, std::string& out) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    unsigned char buf[1 << 16];
    int rc = Z_OK;
    do {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR) {
            throw std::runtime_error("deflate failed");
        }
        // Only the used part of the buffer is kept. A full buffer may mean that more output is
        // waiting, so the loop goes round again; Z_FINISH also continues until the end of the
        // stream is reported.
        out.append(reinterpret_cast<const char*>(buf), sizeof buf - zs.avail_out);
    } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
}

void init_gzip(z_stream& zs, gz_header& header, int level) {
    std::memset(&zs, 0, sizeof zs);
    // 15 is the largest window, 32 KB, and the added 16 asks zlib for a gzip wrapper.
    if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // A zeroed header carries no file name and no time, so neither varies the output. zlib keeps
    // the pointer given below, so `header` must outlive the writing of the gzip header.
    std::memset(&header, 0, sizeof header);
    header.os = 3;  // Unix, whatever the build machine
    deflateSetHeader(&zs, &header);
}

void put_le16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put_le32(std::string& out, std::uint32_t v) {
    put_le16(out, v & 0xFFFF);
    put_le16(out, v >> 16);
}

// Writes `value` as zero-padded octal into a field of `width` bytes, the
// last byte being NUL.
void octal_field(char* field, std::size_t width, std::uint64_t value) {
    std::memset(field, '0', width - 1);
    field[width - 1] = '\0';
    // Fills from the right: 0644 in a field of 8 becomes "0000644" and a NUL.
    for (std::size_t i = width - 1; i-- > 0 && value != 0;) {
        field[i] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
}

}  // namespace

std::string gzip_bytes(std::string_view data, int level) {
    z_stream zs;
    gz_header header;
    init_gzip(zs, header, level);
    std::string out;
    out.reserve(data.size() / 4 + 64);
    deflate_all(zs, data, Z_FINISH, out);
    deflateEnd(&zs);
    return out;
}

// Keeps stream and header together at a fixed heap address, since zlib holds pointers to both.
struct GzipFileSink::Impl {
    z_stream zs;
    gz_header header;
    std::FILE* file;
    std::string out;
    bool ok = true;
};

GzipFileSink::GzipFileSink(std::FILE* out, int level) : impl_(new Impl) {
    impl_->file = out;
    init_gzip(impl_->zs, impl_->header, level);
}

// Only releases memory. The end of the gzip stream is written by finish(), which must be called
// first, and the file is left open.
GzipFileSink::~GzipFileSink() {
    deflateEnd(&impl_->zs);
    delete impl_;
}

void GzipFileSink::write(std::string_view chunk) {
    impl_->out.clear();
    // Without a flush zlib may hold the input back, so a chunk can produce no output at all.
    deflate_all(impl_->zs, chunk, Z_NO_FLUSH, impl_->out);
    if (!impl_->out.empty() &&
        std::fwrite(impl_->out.data(), 1, impl_->out.size(), impl_->file) != impl_->out.size()) {
        // Stays false once set, so an early failure still shows in the result of finish().
        impl_->ok = false;
    }
}

bool GzipFileSink::finish() {
    impl_->out.clear();
    deflate_all(impl_->zs, {}, Z_FINISH, impl_->out);
    if (!impl_->out.empty() &&
        std::fwrite(impl_->out.data(), 1, impl_->out.size(), impl_->file) != impl_->out.size()) {
        impl_->ok = false;
    }
    return impl_->ok;
}

std::string tar_bytes(const std::vector<ArchiveMember>& members) {
    std::string out;
    for (const auto& m : members) {
        char h[512];
        std::memset(h, 0, sizeof h);
        // At most 99 bytes, so that the zeroed header leaves a NUL after the name.
        if (m.name.size() >= 100) {
            throw std::runtime_error("tar member name too long: " + m.name);
        }
        std::memcpy(h, m.name.data(), m.name.size());
        octal_field(h + 100, 8, 0644);            // mode
        octal_field(h + 108, 8, 501);             // uid
        octal_field(h + 116, 8, 20);              // gid
        octal_field(h + 124, 12, m.data.size());  // size
        // Times before 1970 become 0, as the field has no sign.
        octal_field(h + 136, 12, static_cast<std::uint64_t>(std::max<std::int64_t>(m.mtime, 0)));
        // The checksum covers its own field, so the blanks must be there before the summing.
        std::memset(h + 148, ' ', 8);  // checksum, counted as blanks
        h[156] = '0';                  // regular file
        std::memcpy(h + 257, "ustar", 6);
        std::memcpy(h + 263, "00", 2);
        std::memcpy(h + 265, "mobile", 6);
        std::memcpy(h + 297, "staff", 5);
        unsigned sum = 0;
        for (const char c : h) {
            // Summed as unsigned, or name bytes above 0x7F would count as negative.
            sum += static_cast<unsigned char>(c);
        }
        octal_field(h + 148, 7, sum);  // six digits and NUL, the blank stays
        out.append(h, sizeof h);
        out += m.data;
        // Pads to a full block: 700 bytes need 324 more, and the outer remainder turns 512 into 0
        // for an exact multiple.
        out.append((512 - m.data.size() % 512) % 512, '\0');
    }
    // Two zero blocks mark the end of the archive.
    out.append(1024, '\0');
    // Archives are written in records of 20 blocks.
    out.append((10240 - out.size() % 10240) % 10240, '\0');
    return out;
}

std::string zip_bytes(const std::vector<ArchiveMember>& members) {
    std::string out;
    std::string central;
    for (const auto& m : members) {
        // Raw deflate.
        z_stream zs;
        std::memset(&zs, 0, sizeof zs);
        // A negative window size means no zlib or gzip wrapper, as zip keeps the checksum and
        // sizes in its own headers.
        if (deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflateInit2 failed");
        }
        std::string packed;
        deflate_all(zs, m.data, Z_FINISH, packed);
        deflateEnd(&zs);
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
        const CivilTime t = local_time(m.mtime * 1000);
        // Seconds are stored halved: 13:45:31 gives 26624 + 1440 + 15 = 28079.
        const unsigned dos_time = static_cast<unsigned>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
        const unsigned dos_date = static_cast<unsigned>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
        // Taken before the local header is appended, since the central directory points to that
        // header.
        const auto offset = static_cast<std::uint32_t>(out.size());

        put_le32(out, 0x04034B50);
        put_le16(out, 20);     // version needed
        put_le16(out, 0x800);  // UTF-8 names
        put_le16(out, 8);      // deflate
        put_le16(out, dos_time);
        put_le16(out, dos_date);
        put_le32(out, crc);
        put_le32(out, static_cast<std::uint32_t>(packed.size()));
        put_le32(out, static_cast<std::uint32_t>(m.data.size()));
        put_le16(out, static_cast<unsigned>(m.name.size()));
        put_le16(out, 0);
        out += m.name;
        out += packed;

        // The directory entry repeats the local header's values and is collected aside, because
        // the directory follows after the last member.
        put_le32(central, 0x02014B50);
        put_le16(central, 0x0314);  // made by: Unix, 2.0
        put_le16(central, 20);
        put_le16(central, 0x800);
        put_le16(central, 8);
        put_le16(central, dos_time);
        put_le16(central, dos_date);
        put_le32(central, crc);
        put_le32(central, static_cast<std::uint32_t>(packed.size()));
        put_le32(central, static_cast<std::uint32_t>(m.data.size()));
        put_le16(central, static_cast<unsigned>(m.name.size()));
        put_le16(central, 0);               // extra
        put_le16(central, 0);               // comment
        put_le16(central, 0);               // disk
        put_le16(central, 0);               // internal attributes
        put_le32(central, 0100644u << 16);  // external attributes: regular file, rw-r--r--
        put_le32(central, offset);
        central += m.name;
    }
    // Must be read before the directory is appended, as the end record stores where it starts.
    const auto central_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    put_le32(out, 0x06054B50);
    put_le16(out, 0);
    put_le16(out, 0);
    // The member count is written twice: for this disk and for the whole archive.
    put_le16(out, static_cast<unsigned>(members.size()));
    put_le16(out, static_cast<unsigned>(members.size()));
    put_le32(out, static_cast<std::uint32_t>(central.size()));
    put_le32(out, central_offset);
    put_le16(out, 0);
    return out;
}

}  // namespace pellomar::samplegen
