#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include "app/utils/thread_mailbox.h"
#include "logparse/manager/log_export.h"

namespace pellomar {

// Where exports go on this machine and how a folder is shown: on macOS the
// desktop of the login name that "id -un" prints and "/usr/bin/open"; on other
// systems the desktop folder the desktop environment defines (XDG on Linux)
// and the desktop's standard opener (xdg-open). File work runs on the thread pool; every
// callback comes back on the thread this object lives in.
class QtExportPlatform : public QObject, public ExportPlatform {
    Q_OBJECT
  public:
    // `desktopOverride` replaces the desktop folder (tests, scripted exports);
    // with `openFolders` false nothing is opened.
    explicit QtExportPlatform(QString desktopOverride = {}, bool openFolders = true,
                              QObject* parent = nullptr);

    void desktopFolder(FolderDone done) override;
    void openFolder(const std::string& path, std::function<void()> done) override;
    void runInBackground(std::function<void()> work, std::function<void()> done) override;
    void download(const std::string& url, const std::string& path, Progress progress,
                  DownloadDone done) override;

    // The desktop folder rule of macOS for a login name.
    static QString macDesktopFor(const QString& loginName) { return "/Users/" + loginName + "/Desktop"; }

  private:
    QString m_desktopOverride;
    bool m_openFolders;
    QNetworkAccessManager m_network;
    // Background work reports back through it.
    ThreadMailbox m_mailbox{this};
};

}  // namespace pellomar
