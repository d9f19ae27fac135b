#pragma once

// The interaction list of one session: pushed over a client-app panel by a
// session card's "回放". A heading, the category buttons, the event cells of
// the selected category and, once an event is tapped, its interaction detail
// under the list. No title bar and no back control: the rail leaves it.

#include <QList>
#include <QWidget>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/views/interact_list_view_state.h"

class QLabel;
class QScrollArea;
class QSplitter;

namespace pellomar {

class InteractChipButton;
class InteractDetailView;
class InteractEventListModel;
class InteractRowListView;

class InteractListView : public QWidget {
    Q_OBJECT

  public:
    // `interData`: `list` grouped by folderName (getInterData).
    InteractListView(std::vector<LogParseIrcEntity> list,
                     std::unordered_map<std::string, std::vector<LogParseIrcEntity>> interData,
                     std::string planId, QWidget* parent = nullptr);

    const InteractListViewState& state() const { return m_state; }

    // What a category button does.
    void selectCategory(const std::string& category);
    // What a tap on the cell of events()[eventIndex] does: opens (or moves)
    // the detail for an event cell; a begin cell does nothing.
    void tapEvent(std::size_t eventIndex);
    // What the detail's "返回" does here: closes the detail.
    void closeDetail();

    // Null while the event list is empty.
    QLabel* heading() const { return m_heading; }
    const QList<InteractChipButton*>& categoryButtons() const { return m_categoryButtons; }
    InteractRowListView* eventList() const { return m_eventList; }
    InteractEventListModel* eventModel() const { return m_model; }
    // Null while no event is selected.
    InteractDetailView* detailView() const { return m_detail; }

  private:
    void applyTheme();
    void styleCategoryButtons();

    InteractListViewState m_state;
    QLabel* m_heading = nullptr;
    QLabel* m_emptyText = nullptr;
    QScrollArea* m_categoryRow = nullptr;
    QList<InteractChipButton*> m_categoryButtons;
    QSplitter* m_splitter = nullptr;
    InteractRowListView* m_eventList = nullptr;
    InteractEventListModel* m_model = nullptr;
    InteractDetailView* m_detail = nullptr;
};

}  // namespace pellomar
