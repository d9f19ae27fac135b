#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "utils/text_buffer.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace pellomar {

// One log file download. The body is read into a text buffer as it arrives, so
// the network layer never holds a second copy, or, with a piece block, handed
// on piece by piece as it arrives; the result is exactly one of the two
// outcome blocks.
class LogDownload : public QObject {
    Q_OBJECT
  public:
    // No data for this long counts as a failed download.
    static constexpr int kDefaultStallTimeoutMs = 60000;
    // At most this much of the body is copied in one turn of the event loop;
    // the rest follows in the next turns, so a body that arrived at once
    // (a fast link) never holds the window for the whole copy. Each piece is
    // fresh memory, whose first touch is slow on some machines (2 MiB took
    // 20-25 ms on a 2-core virtual machine); 256 KiB keeps a turn to a few ms.
    static constexpr qint64 kReadChunk = 256 << 10;

    LogDownload(QNetworkAccessManager& network, std::string url, bool archive, QObject* parent = nullptr);
    // Cancels a download in flight; no block is called for it any more.
    ~LogDownload() override;

    // Bytes received so far and the announced total (-1 when unknown).
    std::function<void(std::int64_t received, std::int64_t total)> progressBlock;
    // When set, each piece of the body goes here as it is read, and the
    // download keeps none of it. The outcome still comes only once the whole
    // body has arrived: pieces of a body that then fails (status, length,
    // broken connection) were handed on all the same and are for the
    // receiver to drop.
    std::function<void(QByteArray piece)> pieceBlock;
    // When set with the piece block, gives the array the next piece is read
    // into (a spare one, whose capacity is reused, or an empty one).
    std::function<QByteArray()> spareBlock;
    // Status 200 and the whole body arrived: the body, or nullptr when it
    // went to the piece block.
    std::function<void(std::shared_ptr<TextBuffer> body)> successBlock;
    // Anything else, with the reason for the debug line.
    std::function<void(const std::string& reason)> failureBlock;

    void setStallTimeoutMs(int ms) { m_stallTimeoutMs = ms; }
    // Bodies larger than this are refused while they arrive.
    void setMaxBytes(std::uint64_t bytes) { m_maxBytes = bytes; }

    const std::string& url() const { return m_url; }
    void start();
    void cancel();

    // The request with the headers the log servers expect: for an archive
    // "Accept-encoding: gzip", "Accept-Charset: utf-8", "Content-Type:
    // application/json"; for a text file "Accept-Encoding: gzip",
    // "Content-Type: application/x-www-form-urlencoded; charset=UTF-8".
    // Setting Accept-Encoding ourselves also keeps Qt from inflating the body:
    // we get the bytes as sent and gunzip them on the worker.
    static QNetworkRequest makeRequest(const QUrl& url, bool archive);

  private:
    void onReadyRead();
    void onFinished();
    // The reply is finished and every byte read: the outcome.
    void complete();
    void onStalled();
    void fail(const std::string& reason);

    QNetworkAccessManager& m_network;
    std::string m_url;
    bool m_archive;
    int m_stallTimeoutMs = kDefaultStallTimeoutMs;
    std::uint64_t m_maxBytes = 4ULL << 30;
    QPointer<QNetworkReply> m_reply;
    QTimer m_stallTimer;
    std::shared_ptr<TextBuffer> m_body;
    std::int64_t m_total = -1;
    std::uint64_t m_received = 0;
    bool m_finished = false;       // the reply has finished; bytes may remain to be read
    bool m_readScheduled = false;  // a later turn reads on
};

}  // namespace pellomar
