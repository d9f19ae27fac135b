#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "utils/text_buffer.h"

namespace pellomar {

// Inflates gzip data fed in pieces, in order, as they arrive: every member of
// a concatenation, then zero bytes only (any other data after the last member
// is refused). The text grows in one text buffer that finish() hands over
// without a copy. ISA-L inflates where the build found it, zlib otherwise;
// both refuse the same bodies with the same messages for a cut stream,
// trailing data, a text beyond the bound and a wrong checksum.
//
// feed() and finish() throw BodyError (body_decode.h) on corrupt data, on
// data after the last member, on a text larger than maxBytes (exactly
// maxBytes is allowed) and, at finish(), on a stream that was cut short.
// After a throw the stream is spent: feed() and finish() throw again.
class GzipStream {
  public:
    // expectedBytes, when known (the trailer's size of a whole body), sizes
    // the first buffer; the buffer grows as needed either way.
    explicit GzipStream(std::uint64_t maxBytes, std::size_t expectedBytes = 0);
    ~GzipStream();
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    void feed(std::string_view chunk);
    TextBuffer finish();

    // Bytes of text inflated so far.
    std::uint64_t size() const { return m_produced; }

  private:
    class Inflater;
    // Where the stream stands between the bytes fed.
    enum class State {
        InMember,     // inside a member (from its first byte)
        AfterMember,  // a member ended; nothing after it yet
        MagicStart,   // a member ended and 0x1F followed
        Zeros,        // a member ended and zero bytes follow
        Failed,
    };

    void inflateFrom(std::string_view& chunk);
    void afterMember(std::string_view& chunk);
    void ensureRoom();
    [[noreturn]] void fail(const char* message);
    [[noreturn]] void fail(const std::string& message);

    std::unique_ptr<Inflater> m_inflater;
    TextBuffer m_out;
    std::uint64_t m_maxBytes;
    // Inflate is given at most one byte beyond the bound: that byte tells a
    // text of exactly maxBytes from a longer one, however the buffer was
    // rounded up.
    std::uint64_t m_limit;
    std::uint64_t m_produced = 0;
    State m_state = State::InMember;
    std::string m_error;  // why the stream failed
};

}  // namespace pellomar
