// A body handed over piece by piece from one thread and decoded on another:
// the text comes out only once the body is closed, a refused body is reported
// only then and keeps none of what was inflated, and cancelling ends a
// worker's wait at once.

#include "app/logparse/repository/streamed_body.h"

#include <QtTest>
#include <algorithm>
#include <cstring>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "sample_log_service.h"

using namespace pellomar;

namespace {

QByteArray lines(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) text += "line " + QByteArray::number(i) + " 你好\n";
    return text;
}

// Cuts at random places (fixed seed), the first piece a single byte.
std::vector<QByteArray> pieces(const QByteArray& body) {
    std::vector<QByteArray> out;
    std::mt19937 random(17);
    std::uniform_int_distribution<qsizetype> length(1, 5000);
    for (qsizetype at = 0; at < body.size();) {
        const qsizetype n = at == 0 ? 1 : std::min(length(random), body.size() - at);
        out.push_back(body.mid(at, n));
        at += n;
    }
    return out;
}

struct Outcome {
    std::string text;
    std::string error;
    bool cancelled = false;
};

std::future<Outcome> takeOnWorker(StreamedBody& body) {
    return std::async(std::launch::async, [&body] {
        Outcome o;
        try {
            SharedText text = body.take();
            if (text)
                o.text = std::string(textOf(text));
            else
                o.cancelled = true;
        } catch (const BodyError& e) {
            o.error = e.what();
        }
        return o;
    });
}

bool readyWithin(std::future<Outcome>& f, int ms) {
    return f.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

}  // namespace

class StreamedBodyTest : public QObject {
    Q_OBJECT

  private slots:
    void bodiesInPieces_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const QByteArray many = lines(20000);
        const QByteArray z = gzipped(many);
        QByteArray damaged = z;
        damaged[z.size() / 2] = static_cast<char>(damaged[z.size() / 2] ^ 0x5A);
        damaged[z.size() / 2 + 1] = static_cast<char>(damaged[z.size() / 2 + 1] ^ 0x5A);
        QTest::newRow("gzip, two members") << gzipped("first\n") + z << "first\n" + many << QString();
        QTest::newRow("plain text") << many << many << QString();
        QTest::newRow("cut stream") << z.left(z.size() / 2) << QByteArray()
                                    << "gzip: data ends before the end of the stream";
        QTest::newRow("damaged mid-stream") << damaged << QByteArray() << "gzip: ";
        QTest::newRow("trailing garbage")
            << z + "garbage" << QByteArray() << "gzip: trailing data after the last member";
        QTest::newRow("over the bound")
            << gzipped(many + "xxxxxxx") << QByteArray() << "gzip: text larger than the allowed size";
        QTest::newRow("not UTF-8") << gzipped(many + "\xff") << QByteArray()
                                   << "the log text is not valid UTF-8";
    }

    // The bound is that of the first row, exactly. Whatever the body, nothing
    // comes out while it is open, even when every
    // piece has been taken in or the body has already been refused; after
    // close() the outcome is the whole body's.
    void bodiesInPieces() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        StreamedBody streamed(static_cast<std::uint64_t>(lines(20000).size() + 6));
        std::future<Outcome> outcome = takeOnWorker(streamed);
        for (QByteArray& piece : pieces(body)) streamed.push(std::move(piece));
        QTRY_COMPARE(streamed.waiting(), std::size_t(0));
        QVERIFY2(!readyWithin(outcome, 100), "an outcome before the body was closed");
        streamed.close();
        QVERIFY(readyWithin(outcome, 20000));
        const Outcome o = outcome.get();
        QVERIFY(!o.cancelled);
        QVERIFY2(o.text == text.toStdString(), qPrintable(QString::number(o.text.size())));
        if (error.isEmpty())
            QCOMPARE(QString::fromStdString(o.error), QString());
        else
            QVERIFY2(QString::fromStdString(o.error).startsWith(error), o.error.c_str());
    }

    // As a download hands pieces over: each read into a spare when there is
    // one. Spares are pieces the worker is done with (their memory reused,
    // never more than kSpares kept), their stale bytes never reach the text,
    // and none are kept once the body is closed and taken, or cancelled.
    void piecesReadIntoSpares() {
        const QByteArray body = gzipped(lines(20000)) + gzipped("last\n");
        for (bool cancel : {false, true}) {
            StreamedBody streamed(1 << 24);
            std::future<Outcome> outcome = takeOnWorker(streamed);
            std::vector<const char*> handed;
            int reused = 0;
            for (const QByteArray& cut : pieces(body)) {
                QByteArray piece = streamed.spare();
                if (!piece.isEmpty()) {
                    QVERIFY(std::find(handed.begin(), handed.end(), piece.constData()) != handed.end());
                    ++reused;
                }
                piece.fill('#', std::max(piece.size(), cut.size() + 7));  // stale bytes beyond the piece
                piece.resize(cut.size());
                std::memcpy(piece.data(), cut.constData(), static_cast<std::size_t>(cut.size()));
                handed.push_back(piece.constData());
                streamed.push(std::move(piece));
                // Every other piece, the worker catches up first.
                if (handed.size() % 2 == 0) QTRY_COMPARE(streamed.waiting(), std::size_t(0));
            }
            QVERIFY2(reused > 10, qPrintable(QString::number(reused)));
            QTRY_COMPARE(streamed.waiting(), std::size_t(0));
            // More pieces than spares are kept, none of them read into a
            // spare (empty gzip members change nothing): kSpares are kept.
            for (std::size_t i = 0; i < StreamedBody::kSpares + 5; ++i) streamed.push(gzipped(""));
            QTRY_COMPARE(streamed.waiting(), std::size_t(0));
            std::size_t spares = 0;
            while (!streamed.spare().isEmpty()) ++spares;
            QCOMPARE(spares, StreamedBody::kSpares);
            if (cancel) {
                streamed.cancel();
                QVERIFY(readyWithin(outcome, 20000));
                QVERIFY(outcome.get().cancelled);
            } else {
                streamed.close();
                QVERIFY(readyWithin(outcome, 20000));
                const Outcome o = outcome.get();
                QCOMPARE(QString::fromStdString(o.error), QString());
                QVERIFY(o.text == (lines(20000) + "last\n").toStdString());
            }
            QVERIFY(streamed.spare().isEmpty());
        }
    }

    // A newer request cancels: a worker waiting for pieces, or one still
    // holding pieces, returns at once with nothing; pieces that arrive later
    // are dropped.
    void cancelEndsTheWait() {
        for (bool withPieces : {false, true}) {
            StreamedBody streamed(1 << 20);
            std::future<Outcome> outcome = takeOnWorker(streamed);
            if (withPieces) streamed.push(gzipped(lines(100)).left(50));
            QVERIFY(!readyWithin(outcome, 50));
            streamed.cancel();
            QVERIFY(readyWithin(outcome, 20000));
            QVERIFY(outcome.get().cancelled);
            streamed.push("more");
            QCOMPARE(streamed.waiting(), std::size_t(0));
        }
    }

    // A download that fails after its pieces were handed on is cancelled, not
    // closed: the pieces, whole as they were, give no text.
    void cancelAfterEveryPieceGivesNothing() {
        StreamedBody streamed(1 << 20);
        std::future<Outcome> outcome = takeOnWorker(streamed);
        streamed.push(gzipped(lines(100)));
        QTRY_COMPARE(streamed.waiting(), std::size_t(0));
        streamed.cancel();
        QVERIFY(readyWithin(outcome, 20000));
        const Outcome o = outcome.get();
        QVERIFY(o.cancelled);
        QVERIFY(o.text.empty());
    }
};

QTEST_GUILESS_MAIN(StreamedBodyTest)
#include "streamed_body_test.moc"
