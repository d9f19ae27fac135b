#pragma once

#include <QByteArray>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "utils/body_decode.h"

namespace pellomar {

// A download's body on its way from the window's thread, where it arrives in
// pieces, to a worker that decodes it (inflates a gzip body) while the rest is
// still downloading. The window's thread only hands pieces over; each piece is
// freed as soon as the worker has taken it in.
//
// Nothing comes out before the download says the whole body arrived and
// passed its checks (close()); cancel() ends the worker's wait at once and
// drops what was decoded.
class StreamedBody {
  public:
    explicit StreamedBody(std::uint64_t maxBytes) : m_stream(maxBytes) {}

    // Window's thread.
    void push(QByteArray piece);
    void close();
    void cancel();

    // Worker: decodes the pieces as they come. Returns the text once the body
    // is closed; nullptr when it was cancelled. Throws BodyError when the
    // body is refused, and only once it is closed: what a refused body's
    // remaining pieces bring is dropped unread.
    SharedText take();

    // Pieces handed over and not yet taken in (tests).
    std::size_t waiting() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_pieces;
    bool m_closed = false;
    bool m_cancelled = false;
    // Only the worker touches the stream.
    BodyStream m_stream;
};

}  // namespace pellomar
