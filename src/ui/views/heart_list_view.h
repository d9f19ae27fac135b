#pragma once

// The heartbeat analysis page of one session: title bar "心跳分析" with the
// back control, five filter buttons with their counts, the painted list of
// the filter's slots and, under it, a selectable pane with the selected row's
// whole text. Pushed by a session card after it has put the session's
// heartbeat list and counters into the store.

#include <QPushButton>
#include <QWidget>
#include <array>

#include "logparse/entity/plan_dic_observer.h"
#include "ui/navigation/navigator.h"
#include "ui/views/heart_list_view_state.h"

class QAction;
class QListView;
class QPlainTextEdit;
class QSplitter;

namespace pellomar {

class AccessibleControl;
class HeartListDelegate;
class HeartListModel;
class SettingsTitleBar;

// A filter of the page: a push button that screen readers see as a radio
// button named by its visible text ("全部 55"), checked when it is the
// selected filter. Each one takes Tab focus (no button group, which would
// keep Tab on the checked one); Space, Enter and Return press it; the outline
// shows keyboard focus.
class HeartFilterButton : public QPushButton {
    Q_OBJECT

  public:
    explicit HeartFilterButton(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AccessibleControl* m_accessible;
    bool m_selected = false;
};

class HeartListView : public QWidget {
    Q_OBJECT

  public:
    // The store's heartArr and counters are read here, once: the page shows
    // them as they were when it opened. `platform` is "iOS" or "Android".
    HeartListView(PlanDicObserver& store, QString platform, Navigator& navigator, QWidget* parent = nullptr);
    ~HeartListView() override;

    const HeartListViewState& state() const { return m_state; }
    // What pressing filter `index` does.
    void selectFilter(int index);
    // The selected rows' whole texts, in list order, to the clipboard.
    void copySelection() const;
    QString selectedText() const;

    SettingsTitleBar* titleBar() const { return m_titleBar; }
    HeartFilterButton* filterButton(int index) const;
    QListView* listView() const { return m_list; }
    HeartListModel* model() const { return m_model; }
    QPlainTextEdit* textPane() const { return m_pane; }
    QAction* copyAction() const { return m_copy; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showRows();
    void showCurrentRow();
    void applyTheme();

    HeartListViewState m_state;
    SettingsTitleBar* m_titleBar = nullptr;
    std::array<HeartFilterButton*, HeartListViewState::kFilterCount> m_filters{};
    QSplitter* m_splitter = nullptr;
    QListView* m_list = nullptr;
    HeartListModel* m_model = nullptr;
    HeartListDelegate* m_delegate = nullptr;
    QPlainTextEdit* m_pane = nullptr;
    QAction* m_copy = nullptr;
};

}  // namespace pellomar
