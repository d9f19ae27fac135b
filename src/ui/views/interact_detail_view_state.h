#pragma once

// What the interaction detail shows, without widgets: the records of one
// interaction, the event-name filter of the detail and the highlighted value
// of its header.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

inline constexpr const char* kInteractAllEvents = "全部";
inline constexpr const char* kInteractEmptyIdText = "互动id为空 无法匹配数据";

// The records InteractDataManager holds for `interactId`, copied when the
// detail opens: a later grouping replaces lists in that map and sorts folders
// in place, so the detail never keeps a reference into it. None for an empty
// ID or an ID without an entry.
LogItemArr interactRecordsSnapshot(std::string_view interactId);

// timeString + " : " + attachment. A time stamp the calendar cannot hold
// shows as its number instead of failing the row.
std::string interactRecordLine(const LogItemEntity& record);

class InteractDetailViewState {
  public:
    const std::string& selectedEventName() const { return m_selectedEventName; }
    void selectEventName(std::string name) { m_selectedEventName = std::move(name); }
    // Indices of the records the list shows: all of them under "全部",
    // otherwise those whose eventId is the selected name.
    std::vector<std::size_t> visibleRecords(const LogItemArr& records) const;

  private:
    std::string m_selectedEventName = kInteractAllEvents;
};

class InteractDetailHeaderViewState {
  public:
    const std::string& selected() const { return m_selected; }
    void select(std::string value) { m_selected = std::move(value); }
    // Whether a button showing `value` is highlighted (several records with
    // the same eventId light up together).
    bool isSelected(std::string_view value) const { return value == m_selected; }
    // The labels of the header's buttons: "全部", then one per record in
    // order (its eventId).
    static std::vector<std::string> buttonLabels(const LogItemArr& records);

  private:
    std::string m_selected = kInteractAllEvents;
};

}  // namespace pellomar
