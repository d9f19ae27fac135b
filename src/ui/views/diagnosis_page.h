#pragma once

// A session's diagnosis page ("场次{plan ID}诊断"): under the title bar a
// header card (selectable text: the class window, the devices, the heartbeat
// counts) with "复制摘要" and "全部日志", then the findings, notes included,
// in a list (time, a severity mark in the severity's colour, the text). Enter
// or a double click on a finding opens the session's timeline at the
// finding's record; "全部日志" opens it at its start.

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>
#include <string>

#include "logparse/entity/plan_dic_observer.h"
#include "ui/navigation/navigator.h"
#include "ui/views/diagnosis_page_state.h"

class QLabel;
class QListView;
class QPushButton;

namespace pellomar {

class CopyToast;
class PageTitleBar;
class SessionTimelinePage;

// The rows of the findings list.
class DiagnosisFindingModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role { TimeRole = Qt::UserRole + 1, SeverityRole, SeverityTextRole, TextRole };

    // The rows are the model's own: the page's state goes before its child
    // objects do.
    explicit DiagnosisFindingModel(std::vector<DiagnosisRow> rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::vector<DiagnosisRow> m_rows;
};

// Paints a finding as a card: its time, its severity as a small mark in the
// severity's colour, its text.
class DiagnosisFindingDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kMarginH = 10;
    static constexpr int kMarginV = 4;
    static constexpr int kPadding = 10;
    static constexpr int kTextPixelSize = 14;
    static constexpr int kMarkPixelSize = 12;

    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Where the severity mark of a row in `rect` lies (after the time).
    static QRect markRect(const QRect& rect);
    // Width kept for the time ("10:55:03–10:58:03").
    static int timeWidth();
};

// The severity's colour in the theme in force.
QColor severityColor(FindingSeverity severity);

class DiagnosisPage : public QWidget {
    Q_OBJECT

  public:
    // `path` is the page's own path; the timeline is pushed under it.
    DiagnosisPage(const PlanDicObserver& store, const std::string& planId, ClientApp app,
                  LogPlatform platform, Navigator& navigator, QString path, QWidget* parent = nullptr);
    ~DiagnosisPage() override;

    const DiagnosisPageState& state() const { return m_state; }
    PageTitleBar* titleBar() const { return m_titleBar; }
    QLabel* header() const { return m_header; }
    QListView* findingList() const { return m_list; }
    DiagnosisFindingModel* model() const { return m_model; }
    QPushButton* copyButton() const { return m_copyButton; }
    QPushButton* timelineButton() const { return m_timelineButton; }
    QLabel* emptyLabel() const { return m_empty; }
    CopyToast* toast() const { return m_toast; }

    // "复制摘要": the summary to the clipboard, and "复制成功".
    void copySummary();
    // Pushes the timeline: at the finding of `row`, or at its start.
    void openTimeline(std::optional<int> row);

  signals:
    // The timeline page just pushed (tests follow it).
    void timelineOpened(SessionTimelinePage* page);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyTheme();

    const PlanDicObserver& m_store;
    Navigator& m_navigator;
    QString m_path;
    DiagnosisPageState m_state;
    PageTitleBar* m_titleBar = nullptr;
    QWidget* m_headerCard = nullptr;
    QLabel* m_header = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_timelineButton = nullptr;
    QLabel* m_caption = nullptr;
    QListView* m_list = nullptr;
    DiagnosisFindingModel* m_model = nullptr;
    DiagnosisFindingDelegate* m_delegate = nullptr;
    QLabel* m_empty = nullptr;
    CopyToast* m_toast = nullptr;
};

}  // namespace pellomar
