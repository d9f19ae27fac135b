/*
 * Passes body pieces through a mutex-guarded queue to a worker, which feeds them to the decoder in
 * arrival order. take() sleeps on m_wake until push(), close() or cancel() changes the state, and
 * gives used arrays back through m_spares. After close() the queued pieces are still taken in;
 * cancel() overrides both and empties the queue.
 */
#include "app/logparse/repository/streamed_body.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace pellomar {

void StreamedBody::push(QByteArray piece) {
    if (piece.isEmpty()) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_cancelled) return;
        m_pieces.push_back(std::move(piece));
    }
    m_wake.notify_one();
}

QByteArray StreamedBody::spare() {
    std::lock_guard lock(m_mutex);
    if (m_spares.empty()) return {};
    QByteArray piece = std::move(m_spares.back());
    m_spares.pop_back();
    return piece;
}

void StreamedBody::close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_wake.notify_one();
}

void StreamedBody::cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_pieces.clear();
        m_spares.clear();
    }
    m_wake.notify_one();
}

std::size_t StreamedBody::waiting() const {
    std::lock_guard lock(m_mutex);
    return m_pieces.size();
}

SharedText StreamedBody::take() {
    std::optional<std::string> refused;
    while (true) {
        QByteArray piece;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_cancelled || m_closed || !m_pieces.empty(); });
            if (m_cancelled) return nullptr;
            if (m_pieces.empty()) break;  // closed, and every piece taken in
            piece = std::move(m_pieces.front());
            m_pieces.pop_front();
        }
        if (refused) continue;  // the rest of a refused body is dropped
        try {
            // Fed outside the lock, so push() and spare() on the window's thread don't wait for
            // inflating.
            m_stream.feed(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())));
        } catch (const BodyError& e) {
            // The text is copied because the exception ends with this handler, while the refusal
            // is thrown only after the loop.
            refused = e.what();
        }
        std::lock_guard lock(m_mutex);
        // After close() no further piece will be read, so a spare would have no use.
        if (!m_cancelled && !m_closed && m_spares.size() < kSpares) m_spares.push_back(std::move(piece));
    }
    {
        std::lock_guard lock(m_mutex);
        m_spares.clear();
    }
    if (refused) throw BodyError(*refused);
    return m_stream.finish();
}

}  // namespace pellomar
