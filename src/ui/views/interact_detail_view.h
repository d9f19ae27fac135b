#pragma once

// The interaction detail under the interaction list: the records the client
// logged about the selected event's interaction, with a filter by event name
// in its header.

#include <QWidget>
#include <functional>
#include <string>

#include "logparse/entity/log_parse_irc_entity.h"
#include "logparse/entity/plan_dic_observer.h"
#include "ui/views/interact_detail_view_state.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;

namespace pellomar {

class InteractChipButton;
class InteractEventNameStrip;
class InteractRecordListModel;
class InteractRowListView;

// "全部" and, scrolling sideways, one button per record labelled with its
// eventId, "--->" between them. The pressed value is highlighted (green) and
// handed to the selection callback.
class InteractDetailHeaderView : public QWidget {
    Q_OBJECT

  public:
    InteractDetailHeaderView(LogItemArr records, std::function<void(const std::string&)> selectBlock,
                             QWidget* parent = nullptr);

    // Another interaction's records; the highlighted value stays.
    void setRecords(LogItemArr records);
    const LogItemArr& records() const { return m_records; }
    const InteractDetailHeaderViewState& state() const { return m_state; }

    // What pressing the button showing `value` does ("全部" or an eventId).
    void press(const std::string& value);

    InteractChipButton* allButton() const { return m_all; }
    InteractEventNameStrip* eventNames() const { return m_names; }
    void applyTheme();

  private:
    LogItemArr m_records;
    std::function<void(const std::string&)> m_selectBlock;
    InteractDetailHeaderViewState m_state;
    InteractChipButton* m_all;
    InteractEventNameStrip* m_names;
};

class InteractDetailView : public QWidget {
    Q_OBJECT

  public:
    // Shows `event`'s records as InteractDataManager holds them now; "返回"
    // runs `closeBlock`.
    InteractDetailView(LogParseIrcEntity event, std::function<void()> closeBlock, QWidget* parent = nullptr);

    // Shows another event, keeping the event-name filter (and the header's
    // highlight) chosen before.
    void setEvent(LogParseIrcEntity event);
    const LogParseIrcEntity& event() const { return m_event; }
    const LogItemArr& records() const { return m_records; }
    const InteractDetailViewState& state() const { return m_state; }
    // Whether the event has no interaction ID (only the notice and "返回").
    bool showsEmptyId() const { return m_event.interactId.empty(); }

    InteractDetailHeaderView* header() const { return m_header; }
    InteractRowListView* recordList() const { return m_list; }
    InteractRecordListModel* recordModel() const { return m_model; }
    QPlainTextEdit* textPane() const { return m_text; }
    InteractChipButton* backButton() const;
    QLabel* emptyIdLabel() const { return m_emptyIdLabel; }
    void applyTheme();

  private:
    void onEventNameSelected(const std::string& name);
    void reloadRecords();
    void showCurrentRecordText();

    LogParseIrcEntity m_event;
    LogItemArr m_records;
    std::function<void()> m_closeBlock;
    InteractDetailViewState m_state;
    QStackedWidget* m_pages;
    QWidget* m_emptyIdPage;
    QLabel* m_emptyIdLabel;
    InteractChipButton* m_emptyIdBack;
    QWidget* m_recordsPage;
    InteractDetailHeaderView* m_header;
    QSplitter* m_splitter;
    InteractRowListView* m_list;
    InteractRecordListModel* m_model;
    QPlainTextEdit* m_text;
    InteractChipButton* m_back;
};

}  // namespace pellomar
