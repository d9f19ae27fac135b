#pragma once

// The recently used inputs: the last (user ID, day) pairs requested and the
// last sets of log files opened, newest first, kept under "recent-requests"
// of the key-value store (beside "app-config", which they leave alone).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

#include "logparse/entity/observable.h"

class QSettings;

namespace pellomar {

struct RecentRequest {
    QString userId;
    QString date;  // yyyyMMdd
    bool operator==(const RecentRequest&) const = default;
};

// The most recent thing to repeat: a request or a set of files.
using RecentEntry = std::variant<RecentRequest, QStringList>;

class RecentRequests : public Observable {
  public:
    static constexpr const char* kKey = "recent-requests";
    static constexpr int kMaxEntries = 20;

    // `store` gives the opened key-value store, or null when there is none
    // (the history then lives in memory only). The process's store by
    // default.
    explicit RecentRequests(std::function<QSettings*()> store = {});

    // Reads the stored history; a missing or broken record reads as empty.
    void load();

    // Each puts the entry first (dropping an equal older one), keeps at most
    // kMaxEntries of its kind, writes the record and notifies.
    void addRequest(const QString& userId, const QString& date);
    void addFiles(const QStringList& paths);
    // Forgets everything, writes the empty record and notifies.
    void clear();

    const QList<RecentRequest>& requests() const { return m_requests; }
    const QList<QStringList>& fileSets() const { return m_fileSets; }
    // The newest entry of either kind.
    std::optional<RecentEntry> last() const;
    bool isEmpty() const { return m_requests.isEmpty() && m_fileSets.isEmpty(); }

    // The stored text of the record (compact JSON), and reading it back.
    QByteArray toJsonText() const;
    void fromJsonText(const QByteArray& text);

  private:
    void save();

    std::function<QSettings*()> m_store;
    QList<RecentRequest> m_requests;
    QList<QStringList> m_fileSets;
    bool m_lastIsFiles = false;
};

}  // namespace pellomar
