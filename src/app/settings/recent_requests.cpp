/*
 * Keeps two newest-first histories, user requests and file sets, and mirrors them as one JSON
 * record in the key-value store. The add methods and clear change the lists and m_lastIsFiles
 * first and then call save, which writes the record and notifies. load goes the other way through
 * fromJsonText and replaces whatever is in memory. m_lastIsFiles remembers which history was added
 * to last, since the lists carry no times to compare.
 */
#include "app/settings/recent_requests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "app/settings/app_config.h"

namespace pellomar {

namespace {

// Removing before prepending moves a repeated entry to the front: adding C to A, B, C gives C, A,
// B. File sets are equal only with the same paths in the same order.
template <typename T>
void putFirst(QList<T>& list, const T& entry) {
    list.removeAll(entry);
    list.prepend(entry);
    while (list.size() > RecentRequests::kMaxEntries) list.removeLast();
}

}  // namespace

RecentRequests::RecentRequests(std::function<QSettings*()> store) : m_store(std::move(store)) {
    // The store is looked up anew on each load and save, not held, so one opened after
    // construction is still found.
    if (!m_store) m_store = [] { return SpStorage::instance().store(); };
}

void RecentRequests::load() {
    QSettings* store = m_store();
    fromJsonText(store ? store->value(QString::fromLatin1(kKey)).toByteArray() : QByteArray());
    notifyListeners();
}

// Broken text parses to a null document whose object is empty, so the lists stay cleared. Unusable
// entries are skipped one by one and do not spoil the rest.
void RecentRequests::fromJsonText(const QByteArray& text) {
    m_requests.clear();
    m_fileSets.clear();
    m_lastIsFiles = false;
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    // Const arrays: their elements are read in place, neither converted nor
    // detached.
    const QJsonArray requests = root.value(QStringLiteral("requests")).toArray();
    for (const auto& v : requests) {
        const QJsonObject o = v.toObject();
        const QString userId = o.value(QStringLiteral("userId")).toString();
        const QString date = o.value(QStringLiteral("date")).toString();
        // The record is newest first, so the entries beyond the limit that are skipped are the
        // oldest. An empty date is accepted.
        if (userId.isEmpty() || m_requests.size() >= kMaxEntries) continue;
        m_requests.append({userId, date});
    }
    const QJsonArray fileSets = root.value(QStringLiteral("files")).toArray();
    for (const auto& v : fileSets) {
        QStringList paths;
        const QJsonArray files = v.toArray();
        for (const auto& p : files)
            if (!p.toString().isEmpty()) paths << p.toString();
        if (paths.isEmpty() || m_fileSets.size() >= kMaxEntries) continue;
        m_fileSets.append(paths);
    }
    // Set after the file sets are read: "files" counts only if at least one set was kept.
    m_lastIsFiles =
        root.value(QStringLiteral("last")).toString() == QStringLiteral("files") && !m_fileSets.isEmpty();
}

QByteArray RecentRequests::toJsonText() const {
    QJsonArray requests;
    for (const RecentRequest& r : m_requests)
        requests.append(QJsonObject{{QStringLiteral("userId"), r.userId}, {QStringLiteral("date"), r.date}});
    QJsonArray files;
    for (const QStringList& set : m_fileSets) files.append(QJsonArray::fromStringList(set));
    QJsonObject root{
        {QStringLiteral("requests"), requests},
        {QStringLiteral("files"), files},
        {QStringLiteral("last"), m_lastIsFiles ? QStringLiteral("files") : QStringLiteral("request")}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void RecentRequests::save() {
    if (QSettings* store = m_store()) {
        // Stored as a string, which stays readable in an INI file; load turns it back into UTF-8
        // bytes.
        store->setValue(QString::fromLatin1(kKey), QString::fromUtf8(toJsonText()));
        store->sync();
    }
    notifyListeners();
}

void RecentRequests::addRequest(const QString& userId, const QString& date) {
    if (userId.isEmpty()) return;
    putFirst(m_requests, RecentRequest{userId, date});
    // The flag is part of the record, so it has to be set before save.
    m_lastIsFiles = false;
    save();
}

void RecentRequests::addFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    putFirst(m_fileSets, paths);
    m_lastIsFiles = true;
    save();
}

void RecentRequests::clear() {
    m_requests.clear();
    m_fileSets.clear();
    m_lastIsFiles = false;
    save();
}

// The flag picks the kind; the later tests cover a kind that is empty, such as a record with
// "last" as "request" but only file sets.
std::optional<RecentEntry> RecentRequests::last() const {
    if (m_lastIsFiles && !m_fileSets.isEmpty()) return RecentEntry{m_fileSets.front()};
    if (!m_requests.isEmpty()) return RecentEntry{m_requests.front()};
    if (!m_fileSets.isEmpty()) return RecentEntry{m_fileSets.front()};
    return std::nullopt;
}

}  // namespace pellomar
