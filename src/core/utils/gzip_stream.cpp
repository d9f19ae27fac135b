#include "utils/gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "utils/body_decode.h"

#if PELLOMAR_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace pellomar {
namespace {

// One call of the inflater takes and gives at most this much, which both
// libraries count in 32 bits.
constexpr std::size_t kMaxStep = std::size_t{1} << 30;
// The first buffer of a stream whose size is not known beforehand; it grows
// by doubling (huge blocks grow in place, without a copy).
constexpr std::size_t kFirstBuffer = std::size_t{256} * 1024;

constexpr const char* kCutShort = "gzip: data ends before the end of the stream";
constexpr const char* kTrailing = "gzip: trailing data after the last member";
constexpr const char* kTooLarge = "gzip: text larger than the allowed size";

}  // namespace

// What one call of the inflater did.
struct InflateStep {
    std::size_t consumed = 0;
    std::size_t written = 0;
    bool memberEnd = false;  // the member's trailer was read and checked
};

#if PELLOMAR_HAVE_ISAL

// Reads a member's header as it arrives, byte by byte if need be: the fixed
// ten bytes, then the optional extra field, name, comment and header
// checksum (RFC 1952). ISA-L's own header reader loses the header checksum
// when a header is split between two calls, so the header is read here and
// ISA-L inflates from the first deflate block on.
class GzipHeaderReader {
  public:
    void reset() { *this = GzipHeaderReader(); }
    bool done() const { return m_stage == Stage::Done; }

    // Takes header bytes from the front of `in`; true once the header is
    // complete (the rest of `in` is deflate data).
    bool read(std::string_view& in) {
        while (!in.empty() && m_stage != Stage::Done) {
            const auto c = static_cast<unsigned char>(in.front());
            in.remove_prefix(1);
            if (m_stage != Stage::HeaderCrc) m_crc = static_cast<std::uint32_t>(crc32(m_crc, &c, 1));
            switch (m_stage) {
                case Stage::Fixed:
                    fixedByte(c);
                    break;
                case Stage::ExtraLength:
                    m_count |= std::size_t{c} << (8 * m_got++);
                    if (m_got == 2) {
                        if (m_count == 0) {
                            next(Stage::Name);
                        } else {
                            m_stage = Stage::Extra;  // m_count bytes
                        }
                    }
                    break;
                case Stage::Extra:
                    if (--m_count == 0) next(Stage::Name);
                    break;
                case Stage::Name:
                    if (c == 0) next(Stage::Comment);
                    break;
                case Stage::Comment:
                    if (c == 0) next(Stage::HeaderCrc);
                    break;
                case Stage::HeaderCrc:
                    m_count |= std::size_t{c} << (8 * m_got++);
                    if (m_got == 2) {
                        if (m_count != (m_crcBeforeCheck & 0xFFFF))
                            throw BodyError("gzip: header crc mismatch");
                        m_stage = Stage::Done;
                    }
                    break;
                case Stage::Done:
                    break;
            }
        }
        return m_stage == Stage::Done;
    }

  private:
    enum class Stage { Fixed, ExtraLength, Extra, Name, Comment, HeaderCrc, Done };
    static constexpr unsigned kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10;

    void fixedByte(unsigned char c) {
        if ((m_got == 0 && c != 0x1F) || (m_got == 1 && c != 0x8B))
            throw BodyError("gzip: incorrect header check");
        if (m_got == 2 && c != 8) throw BodyError("gzip: unknown compression method");
        if (m_got == 3) {
            if (c & 0xE0) throw BodyError("gzip: unknown header flags set");
            m_flags = c;
        }
        if (++m_got == 10) next(Stage::ExtraLength);
    }

    // Moves on to `stage`, or past it when the flags leave that field out.
    void next(Stage stage) {
        m_got = 0;
        m_count = 0;
        if (stage == Stage::ExtraLength && !(m_flags & kFlagExtra)) stage = Stage::Name;
        if (stage == Stage::Name && !(m_flags & kFlagName)) stage = Stage::Comment;
        if (stage == Stage::Comment && !(m_flags & kFlagComment)) stage = Stage::HeaderCrc;
        if (stage == Stage::HeaderCrc) {
            m_crcBeforeCheck = m_crc;
            if (!(m_flags & kFlagHeaderCrc)) stage = Stage::Done;
        }
        m_stage = stage;
    }

    Stage m_stage = Stage::Fixed;
    unsigned m_flags = 0;
    std::size_t m_got = 0;    // bytes of the current fixed-size field
    std::size_t m_count = 0;  // a length being read, or the extra bytes left
    std::uint32_t m_crc = 0;
    std::uint32_t m_crcBeforeCheck = 0;
};

// ISA-L inflates each member's deflate data and checks its trailer (CRC-32
// and size) itself (ISAL_GZIP_NO_HDR_VER); bytes it has read ahead but not
// used are given back in avail_in, so the next member starts where the
// trailer ends.
class GzipStream::Inflater {
  public:
    Inflater() { reset(); }
    void reset() {
        m_header.reset();
        isal_inflate_init(&m_isal);
        m_isal.crc_flag = ISAL_GZIP_NO_HDR_VER;
    }
    InflateStep run(const char* in, std::size_t inLen, char* out, std::size_t outLen) {
        std::string_view rest(in, inLen);
        if (!m_header.done() && !m_header.read(rest)) return InflateStep{inLen, 0, false};
        m_isal.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(rest.data()));
        m_isal.avail_in = static_cast<std::uint32_t>(rest.size());
        m_isal.next_out = reinterpret_cast<std::uint8_t*>(out);
        m_isal.avail_out = static_cast<std::uint32_t>(outLen);
        int rc = isal_inflate(&m_isal);
        // What was taken: the header bytes and the deflate data inflated.
        InflateStep step{inLen - m_isal.avail_in, outLen - m_isal.avail_out, false};
        if (rc < 0 || rc == ISAL_NEED_DICT) throw BodyError(std::string("gzip: ") + message(rc));
        step.memberEnd = m_isal.block_state == ISAL_BLOCK_FINISH;
        return step;
    }

  private:
    static const char* message(int rc) {
        switch (rc) {
            case ISAL_INVALID_BLOCK:
                return "invalid block";
            case ISAL_INVALID_SYMBOL:
                return "invalid code";
            case ISAL_INVALID_LOOKBACK:
                return "invalid distance too far back";
            case ISAL_INCORRECT_CHECKSUM:
                return "incorrect data check";
            default:
                return "corrupt data";
        }
    }
    GzipHeaderReader m_header;
    inflate_state m_isal{};
};

#else

// zlib reads the gzip wrapper (window bits 15 + 16: gzip only) and stops
// exactly at the end of each member's trailer.
class GzipStream::Inflater {
  public:
    Inflater() {
        if (inflateInit2(&m_zs, 15 + 16) != Z_OK) throw BodyError("gzip: cannot initialise inflate");
    }
    ~Inflater() { inflateEnd(&m_zs); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    void reset() { inflateReset(&m_zs); }
    InflateStep run(const char* in, std::size_t inLen, char* out, std::size_t outLen) {
        m_zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        m_zs.avail_in = static_cast<uInt>(inLen);
        m_zs.next_out = reinterpret_cast<Bytef*>(out);
        m_zs.avail_out = static_cast<uInt>(outLen);
        int rc = inflate(&m_zs, Z_NO_FLUSH);
        InflateStep step{inLen - m_zs.avail_in, outLen - m_zs.avail_out, rc == Z_STREAM_END};
        // Z_BUF_ERROR: no progress possible with this input and room; the
        // caller tells more input from more room.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw BodyError(std::string("gzip: ") + (m_zs.msg ? m_zs.msg : "corrupt data"));
        return step;
    }

  private:
    z_stream m_zs{};
};

#endif

GzipStream::GzipStream(std::uint64_t maxBytes, std::size_t expectedBytes)
    : m_inflater(std::make_unique<Inflater>()),
      m_maxBytes(maxBytes),
      m_limit(maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1) {
    std::uint64_t first = expectedBytes != 0 ? expectedBytes : kFirstBuffer;
    first = std::min(first, maxBytes);
    m_out = TextBuffer(static_cast<std::size_t>(first) + 1);
}

GzipStream::~GzipStream() = default;

void GzipStream::fail(const char* message) {
    throw BodyError(message);
}

void GzipStream::fail(const std::string& message) {
    throw BodyError(message);
}

void GzipStream::feed(std::string_view chunk) {
    if (m_state == State::Failed) fail(m_error);
    try {
        while (!chunk.empty()) {
            if (m_state == State::InMember) {
                inflateFrom(chunk);
            } else {
                afterMember(chunk);
            }
        }
    } catch (const BodyError& e) {
        m_state = State::Failed;
        m_error = e.what();
        throw;
    }
}

TextBuffer GzipStream::finish() {
    if (m_state == State::Failed) fail(m_error);
    const char* error = m_state == State::InMember     ? kCutShort
                        : m_state == State::MagicStart ? kTrailing
                                                       : nullptr;
    m_state = State::Failed;
    if (error != nullptr) {
        m_error = error;
        fail(m_error);
    }
    m_error = "gzip: the stream was finished already";
    m_out.setSize(static_cast<std::size_t>(m_produced));
    return std::move(m_out);
}

void GzipStream::ensureRoom() {
    if (m_produced < m_out.capacity()) return;
    m_out.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(m_limit, m_produced * 2 + std::size_t{1024} * 1024)));
}

// Inflates from the front of `chunk` until it is used up or the member ends
// (the state is then AfterMember and `chunk` holds what follows).
void GzipStream::inflateFrom(std::string_view& chunk) {
    while (true) {
        ensureRoom();
        std::size_t inLen = std::min(chunk.size(), kMaxStep);
        std::size_t room = static_cast<std::size_t>(
            std::min<std::uint64_t>({m_out.capacity() - m_produced, m_limit - m_produced, kMaxStep}));
        InflateStep step = m_inflater->run(chunk.data(), inLen, m_out.data() + m_produced, room);
        chunk.remove_prefix(step.consumed);
        m_produced += step.written;
        if (m_produced > m_maxBytes) fail(kTooLarge);
        if (step.memberEnd) {
            m_state = State::AfterMember;
            return;
        }
        if (step.written == room) continue;  // the room is full: more may be waiting
        if (chunk.empty()) return;           // wants the next piece
        if (step.consumed == 0 && step.written == 0) fail("gzip: corrupt data");
    }
}

// After a member: another member (its magic bytes, perhaps split between
// two pieces) or zero bytes to the end; nothing else.
void GzipStream::afterMember(std::string_view& chunk) {
    while (!chunk.empty()) {
        const auto c = static_cast<unsigned char>(chunk.front());
        switch (m_state) {
            case State::AfterMember:
                if (c == 0x00) {
                    m_state = State::Zeros;
                } else if (c == 0x1F) {
                    m_state = State::MagicStart;
                    chunk.remove_prefix(1);
                } else {
                    fail(kTrailing);
                }
                break;
            case State::Zeros:
                if (chunk.find_first_not_of('\0') != std::string_view::npos) fail(kTrailing);
                chunk = {};
                break;
            case State::MagicStart: {
                if (c != 0x8B) fail(kTrailing);
                m_inflater->reset();
                m_state = State::InMember;
                std::string_view magic("\x1F", 1);
                inflateFrom(magic);
                return;
            }
            default:
                return;
        }
    }
}

}  // namespace pellomar
