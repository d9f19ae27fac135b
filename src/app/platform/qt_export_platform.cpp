/*
 * Finds the folder that exports go to, opens folders, runs file work on a pool and streams
 * downloads to disk, reporting each outcome through a callback. Answers known at once go through a
 * zero timer, while the others arrive with process signals, reply signals or the mailbox. Each
 * operation keeps its own state in the captures of its lambdas, so several can be under way
 * together. This object is the context of those connections, so their callbacks are dropped once
 * it is gone.
 */
#include "app/platform/qt_export_platform.h"

#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "app/utils/pool_job.h"
#include "utils/debug_log.h"

namespace pellomar {

QtExportPlatform::QtExportPlatform(QString desktopOverride, bool openFolders, QObject* parent)
    : QObject(parent), m_desktopOverride(std::move(desktopOverride)), m_openFolders(openFolders) {}

// Answers with a folder and an empty reason, or with nullopt and a reason. An override wins before
// any lookup and is passed on without testing that the folder exists.
void QtExportPlatform::desktopFolder(FolderDone done) {
    if (!m_desktopOverride.isEmpty()) {
        QTimer::singleShot(0, this, [done, folder = m_desktopOverride.toStdString()] { done(folder, {}); });
        return;
    }
#ifdef Q_OS_MACOS
    auto* process = new QProcess(this);
    connect(process, &QProcess::finished, this, [process, done](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        // The output ends with a newline; untrimmed, "dev\n" would put a line break inside
        // /Users/dev/Desktop.
        const QString name = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
        if (status != QProcess::NormalExit || exitCode != 0 || name.isEmpty()) {
            done(std::nullopt, "id -un failed");
            return;
        }
        done(macDesktopFor(name).toStdString(), {});
    });
    connect(process, &QProcess::errorOccurred, this, [process, done](QProcess::ProcessError error) {
        // A process that never started emits no finished(), so this handler must clean up and
        // answer itself.
        if (error != QProcess::FailedToStart) return;  // the others end in finished()
        process->deleteLater();
        done(std::nullopt, "id -un could not be started");
    });
    process->start("id", {"-un"});
#else
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QTimer::singleShot(0, this, [done, desktop] {
        if (desktop.isEmpty()) {
            done(std::nullopt, "no desktop folder");
        } else {
            done(desktop.toStdString(), {});
        }
    });
#endif
}

// `done` tells that the opener has ended or could not start, not that a folder is visible: the
// exit code is not looked at.
void QtExportPlatform::openFolder(const std::string& path, std::function<void()> done) {
    if (!m_openFolders) {
        QTimer::singleShot(0, this, [done] { done(); });
        return;
    }
#ifdef Q_OS_MACOS
    const QString opener = "/usr/bin/open";
#else
    // The desktop's standard opener (freedesktop.org); it hands folders to the
    // file manager.
    const QString opener = "xdg-open";
#endif
    auto* process = new QProcess(this);
    // Both handlers share this one callback, and the exchange empties it before the call, so it
    // runs at most once.
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    connect(process, &QProcess::finished, this, [process, finish] {
        process->deleteLater();
        if (*finish) std::exchange(*finish, nullptr)();
    });
    connect(process, &QProcess::errorOccurred, this, [process, finish, opener](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // the others end in finished()
        debugLog({"cannot start ", opener.toStdString()});
        process->deleteLater();
        if (*finish) std::exchange(*finish, nullptr)();
    });
    // The path is one argument and passes through no shell, so spaces in it need no quoting.
    process->start(opener, {QString::fromStdString(path)});
}

void QtExportPlatform::runInBackground(std::function<void()> work, std::function<void()> done) {
    // The sender drops `done` when this object is gone by the time the work
    // ends.
    startPoolJob(*QThreadPool::globalInstance(),
                 [sender = m_mailbox.sender(), work = std::move(work), done = std::move(done)]() mutable {
                     // Posting only after work has returned lets `done` use its results.
                     work();
                     sender.post(std::move(done));
                 });
}

// Writes the body piece by piece instead of holding it whole in memory. The file is opened before
// the request starts, so an older file at the path is emptied even if the download then fails, and
// a partial body stays on disk.
void QtExportPlatform::download(const std::string& url, const std::string& path, Progress progress,
                                DownloadDone done) {
    auto file = std::make_shared<QFile>(QString::fromStdString(path));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTimer::singleShot(0, this, [done, why = file->errorString().toStdString()] { done(0, why); });
        return;
    }
    QNetworkRequest request{QUrl(QString::fromStdString(url))};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    // Flag and reason in one: once it is non-empty, later chunks are read but no longer written.
    auto writeFailed = std::make_shared<QString>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, writeFailed] {
        const QByteArray chunk = reply->readAll();
        if (writeFailed->isEmpty() && file->write(chunk) != chunk.size()) {
            *writeFailed = file->errorString();
            // Aborting ends the reply with a cancel error; the finished handler tests the write
            // error first, so the disk's reason is the one reported.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [progress](qint64 received, qint64 total) { progress(received, total > 0 ? total : -1); });
    connect(reply, &QNetworkReply::finished, this, [reply, file, writeFailed, done] {
        reply->deleteLater();
        const QByteArray rest = reply->readAll();
        if (writeFailed->isEmpty() && file->write(rest) != rest.size()) *writeFailed = file->errorString();
        file->close();
        // Gives 0 when no HTTP response came, as after a refused connection.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!writeFailed->isEmpty()) {
            done(0, writeFailed->toStdString());
        } else if (reply->error() != QNetworkReply::NoError) {
            // A connection cut in mid-body still carries status 200, so 0 is passed to keep it
            // from looking like success. A 404 stays 404.
            done(status == 200 ? 0 : status, reply->errorString().toStdString());
        } else {
            done(status, {});
        }
    });
}

}  // namespace pellomar
