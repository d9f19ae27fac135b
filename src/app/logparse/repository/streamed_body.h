#pragma once

#include <QByteArray>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "utils/body_decode.h"

namespace pellomar {

// A download's body on its way from the window's thread, where it arrives in
// pieces, to a worker that decodes it (inflates a gzip body) while the rest is
// still downloading. The window's thread only hands pieces over. A piece the
// worker has taken in goes back as a spare for the window's thread to read
// the next piece into (up to kSpares of them): fresh memory is slow to touch
// for the first time on some machines, memory already used is not.
//
// Nothing comes out before the download says the whole body arrived and
// passed its checks (close()); cancel() ends the worker's wait at once and
// drops what was decoded.
class StreamedBody {
  public:
    explicit StreamedBody(std::uint64_t maxBytes) : m_stream(maxBytes) {}

    // Spares kept for reuse at most; beyond that a piece is freed.
    static constexpr std::size_t kSpares = 16;

    // Window's thread.
    void push(QByteArray piece);
    // A piece the worker is done with, to read the next one into (its
    // capacity kept, its contents stale), or an empty array when none is
    // spare.
    QByteArray spare();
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
    std::vector<QByteArray> m_spares;
    bool m_closed = false;
    bool m_cancelled = false;
    // Only the worker touches the stream.
    BodyStream m_stream;
};

}  // namespace pellomar
