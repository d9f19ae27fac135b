/*
 * Turns a session's diagnosis into the texts the page shows. The constructor builds one row for
 * each finding, in the findings' order, and targetOf relies on that order to lead a row number
 * back to its finding. Titles, header text and summary are not stored but built at each call from
 * the diagnosis, user ID, app and platform kept here.
 */
#include "ui/views/diagnosis_page_state.h"

#include <QStringList>
#include <algorithm>

namespace pellomar {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString moment(std::int64_t millis, std::string_view pattern) {
    return QString::fromStdString(momentText(millis, pattern));
}

}  // namespace

QString findingTimeText(const Finding& finding) {
    const QString start = moment(finding.start, "HH:mm:ss");
    if (!finding.end) return start;
    // A range within one second reads as a moment.
    const QString end = moment(*finding.end, "HH:mm:ss");
    // Compares the formatted texts, which have no milliseconds: 10:55:03.100 to 10:55:03.900 gives
    // just 10:55:03.
    return end == start ? start : start + QStringLiteral("–") + end;
}

QString findingSeverityText(FindingSeverity severity) {
    switch (severity) {
        case FindingSeverity::alert:
            return QStringLiteral("严重");
        case FindingSeverity::warning:
            return QStringLiteral("警告");
        case FindingSeverity::note:
            return QStringLiteral("提示");
    }
    // Reached only for a value outside the enum; the row's mark then has no word.
    return {};
}

DiagnosisPageState::DiagnosisPageState(SessionDiagnosis diagnosis, std::string userId, ClientApp app,
                                       LogPlatform platform)
    : m_diagnosis(std::move(diagnosis)), m_userId(std::move(userId)), m_app(app), m_platform(platform) {
    // Reads the member, since the parameter of nearly the same name has already been moved from.
    m_rows.reserve(m_diagnosis.findings.size());
    for (const Finding& f : m_diagnosis.findings) {
        DiagnosisRow row;
        row.time = findingTimeText(f);
        row.severity = f.severity;
        row.severityText = findingSeverityText(f.severity);
        row.text = QString::fromStdString(f.text);
        row.accessibleName = row.time + QLatin1Char(' ') + row.severityText + QLatin1Char(' ') + row.text;
        m_rows.push_back(std::move(row));
    }
}

DiagnosisPageState DiagnosisPageState::forSession(const PlanDicObserver& store, const std::string& planId,
                                                  ClientApp app, LogPlatform platform) {
    return DiagnosisPageState(diagnoseSession(store, planId, platform), store.userId, app, platform);
}

QString DiagnosisPageState::title() const {
    return QStringLiteral("场次") + QString::fromStdString(planId()) + QStringLiteral("诊断");
}

QString DiagnosisPageState::timelineTitle() const {
    return QStringLiteral("场次") + QString::fromStdString(planId()) + QStringLiteral("全部日志");
}

QString DiagnosisPageState::headerText() const {
    const SessionDiagnosis& d = m_diagnosis;
    QStringList lines;
    // All four values go in with one call, so a percent sign and digit inside the user ID are not
    // taken for a place to fill.
    lines << QStringLiteral("用户 %1 · %2 %3 · 场次 %4")
                 .arg(QString::fromStdString(m_userId), qs(clientAppName(m_app)),
                      qs(logPlatformName(m_platform)), QString::fromStdString(d.planId));
    QString window = QStringLiteral("课时：");
    // Class time names its day once, as in 05/12 19:00-20:30. A window taken from the first and
    // last records gives both dates in full and says where it comes from.
    if (!d.window)
        window += QStringLiteral("无记录");
    else if (d.window->fromClassTime)
        window += moment(d.window->start, "MM/dd HH:mm") + QLatin1Char('-') + moment(d.window->end, "HH:mm");
    else
        window += moment(d.window->start, "yyyy-MM-dd HH:mm:ss") + QStringLiteral("–") +
                  moment(d.window->end, "yyyy-MM-dd HH:mm:ss") + QStringLiteral("（首末条记录）");
    lines << window;
    QStringList devices;
    for (const std::string& device : d.devices) devices << QString::fromStdString(device);
    lines << QStringLiteral("设备：") +
                 (devices.isEmpty() ? QStringLiteral("未知") : devices.join(QStringLiteral("、")));
    const HeartCounts& c = d.heartCounts;
    // Each call fills the lowest number still open, so the calls must keep the order of %1 to %5.
    lines << QStringLiteral("心跳：共 %1，前台成功 %2，前台失败 %3，后台成功 %4，后台失败 %5")
                 .arg(c.total())
                 .arg(c.foregroundSuccess)
                 .arg(c.foregroundFailure)
                 .arg(c.backgroundSuccess)
                 .arg(c.backgroundFailure);
    const auto reported =
        std::count_if(d.findings.begin(), d.findings.end(), [](const Finding& f) { return f.reported(); });
    // Whatever reported() rejects counts as a note. Of 5 findings with 3 reported, the line names
    // 3 problems and adds 2 notes; with none reported it says so and still adds the notes.
    const auto notes = static_cast<qsizetype>(d.findings.size()) - reported;
    QString found =
        reported == 0 ? QStringLiteral("未发现异常") : QStringLiteral("发现 %1 处异常").arg(reported);
    if (notes > 0) found += QStringLiteral("（另有 %1 条提示）").arg(notes);
    lines << found;
    return lines.join(QLatin1Char('\n'));
}

QString DiagnosisPageState::summary() const {
    return QString::fromStdString(diagnosisSummary(m_diagnosis, m_userId, m_app, m_platform));
}

TimelineTarget DiagnosisPageState::targetOf(int row) const {
    // A row outside the findings gives a default target instead of reading past the vector.
    if (row < 0 || row >= static_cast<int>(m_diagnosis.findings.size())) return {};
    const Finding& f = m_diagnosis.findings[static_cast<std::size_t>(row)];
    return {.record = f.record, .at = f.start};
}

}  // namespace pellomar
