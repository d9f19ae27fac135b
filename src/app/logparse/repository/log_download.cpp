/*
 * Fetches one address and reads the reply in bounded steps on the event loop, ending in a success
 * or failure block. start() sends the request and arms a stall timer; onReadyRead() moves at most
 * kReadChunk bytes per turn into m_body or to the piece block and schedules itself while more is
 * waiting. onFinished() only marks the reply as ended, so complete() judges status and length
 * after the buffered rest has been read. A null m_reply means nothing is in flight, and late turns
 * then return without effect.
 */
#include "app/logparse/repository/log_download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace pellomar {

LogDownload::LogDownload(QNetworkAccessManager& network, std::string url, bool archive, QObject* parent)
    : QObject(parent), m_network(network), m_url(std::move(url)), m_archive(archive) {
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &LogDownload::onStalled);
}

LogDownload::~LogDownload() {
    cancel();
}

QNetworkRequest LogDownload::makeRequest(const QUrl& url, bool archive) {
    QNetworkRequest request(url);
    if (archive) {
        request.setRawHeader("Accept-encoding", "gzip");
        request.setRawHeader("Accept-Charset", "utf-8");
        request.setRawHeader("Content-Type", "application/json");
    } else {
        request.setRawHeader("Accept-Encoding", "gzip");
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    }
    return request;
}

void LogDownload::start() {
    // A restart detaches the old reply first, so none of its bytes can land in the new buffer.
    cancel();
    m_body = std::make_shared<TextBuffer>();
    m_total = -1;
    m_received = 0;
    m_finished = false;
    QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(m_url), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        // Reported from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this] { fail("unusable address"); });
        return;
    }
    m_reply = m_network.get(makeRequest(url, m_archive));
    connect(m_reply, &QNetworkReply::readyRead, this, &LogDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &LogDownload::onFinished);
    m_stallTimer.start(m_stallTimeoutMs);
}

void LogDownload::cancel() {
    m_stallTimer.stop();
    m_finished = false;
    if (QNetworkReply* reply = m_reply) {
        // Cleared and disconnected before abort(), which emits finished(): otherwise onFinished()
        // would run and report an outcome for a cancelled download.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void LogDownload::onReadyRead() {
    QNetworkReply* reply = m_reply;
    if (reply == nullptr) return;
    m_stallTimer.start(m_stallTimeoutMs);
    if (m_total < 0) {
        QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            m_total = length.toLongLong();
            // The buffer is sized once, before its first byte. An announced length above
            // m_maxBytes reserves nothing; the check on received bytes further down decides.
            if (!pieceBlock && m_total > 0 && static_cast<std::uint64_t>(m_total) <= m_maxBytes &&
                m_body->size() == 0)
                m_body->reserve(static_cast<std::size_t>(m_total));
        }
    }
    // With 600 KiB waiting, successive turns take 256, 256 and 88 KiB.
    qint64 available = std::min(reply->bytesAvailable(), kReadChunk);
    if (available <= 0) {
        if (m_finished) complete();
        return;
    }
    // Tested before reading, and the limit itself is allowed: at 900 of 1000 bytes, 100 more pass
    // and 101 fail.
    if (m_received + static_cast<std::uint64_t>(available) > m_maxBytes) {
        fail("body larger than the allowed size of " + std::to_string(m_maxBytes) + " bytes");
        return;
    }
    if (pieceBlock) {
        QByteArray piece = spareBlock ? spareBlock() : QByteArray();
        piece.resize(available);  // a spare keeps its memory
        const qint64 got = reply->read(piece.data(), available);
        // read() returns -1 on an error, which becomes an empty piece here.
        piece.truncate(std::max<qint64>(got, 0));
        m_received += static_cast<std::uint64_t>(piece.size());
        pieceBlock(std::move(piece));
        if (m_reply != reply) return;  // cancelled by the piece block
    } else {
        std::size_t size = m_body->size();
        std::size_t need = size + static_cast<std::size_t>(available);
        // At least doubles, so a body of unknown length is not copied on every turn: a capacity of
        // 1024 KiB that needs 1280 grows to 2048.
        if (need > m_body->capacity()) m_body->reserve(std::max(need, m_body->capacity() * 2));
        qint64 got = reply->read(m_body->data() + size, available);
        if (got > 0) m_body->setSize(size + static_cast<std::size_t>(got));
        m_received = m_body->size();
    }
    // Called through a copy, which stays alive even if the callback replaces progressBlock.
    if (auto block = progressBlock) block(static_cast<std::int64_t>(m_received), m_total);
    if (m_reply != reply) return;  // cancelled by the progress block
    // More already here (or the reply is done): read on in the next turn.
    if ((reply->bytesAvailable() > 0 || m_finished) && !m_readScheduled) {
        // One pending turn is enough, even if readyRead fires before it runs. After the last bytes
        // of a finished reply this extra turn finds nothing left and calls complete().
        m_readScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_readScheduled = false;
            onReadyRead();
        });
    }
}

void LogDownload::onFinished() {
    if (m_reply == nullptr) return;
    m_finished = true;
    onReadyRead();  // whatever is still buffered, then the outcome
}

void LogDownload::complete() {
    QNetworkReply* reply = m_reply;
    if (reply == nullptr) return;
    m_finished = false;
    // Cleared before the outcome is reported, so a block may call start() again. The reply stays
    // readable below, since deleteLater() acts only once control is back in the event loop.
    m_reply = nullptr;
    m_stallTimer.stop();
    reply->disconnect(this);
    reply->deleteLater();

    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        fail("no reply: " + reply->errorString().toStdString());
        return;
    }
    // Tested before error(), because Qt also reports statuses such as 404 as errors and the status
    // is the clearer reason.
    if (status.toInt() != 200) {
        fail("HTTP status " + std::to_string(status.toInt()));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail("broken off after " + std::to_string(m_received) +
             " bytes: " + reply->errorString().toStdString());
        return;
    }
    if (m_total >= 0 && static_cast<std::int64_t>(m_received) < m_total) {
        fail("broken off after " + std::to_string(m_received) + " of " + std::to_string(m_total) + " bytes");
        return;
    }
    std::shared_ptr<TextBuffer> body;
    if (!pieceBlock) body = std::exchange(m_body, std::make_shared<TextBuffer>());
    if (auto block = successBlock) block(std::move(body));
}

void LogDownload::onStalled() {
    if (m_reply == nullptr) return;
    fail("no data for " + std::to_string(m_stallTimeoutMs) + " ms");
}

void LogDownload::fail(const std::string& reason) {
    // Ends the transfer before the block runs, so the block may start a new one; the partial body
    // is released as well.
    cancel();
    m_body = std::make_shared<TextBuffer>();
    if (auto block = failureBlock) block(reason);
}

}  // namespace pellomar
