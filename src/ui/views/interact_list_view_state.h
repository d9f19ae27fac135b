#pragma once

// What the interaction list shows, without widgets: the category buttons and
// their counts, which events the selected category lists, the cell kind and
// texts of each event, and the selected event.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "logparse/entity/log_parse_irc_entity.h"

namespace pellomar {

inline constexpr const char* kInteractAllCategory = "全部";
inline constexpr const char* kInteractUnknownCategory = "未知";

// The events grouped by category (folderName), each list in the order of
// `list`.
std::unordered_map<std::string, std::vector<LogParseIrcEntity>> getInterData(
    const std::vector<LogParseIrcEntity>& list);

enum class InteractCellKind {
    none,            // "未知": the slot stays empty
    beginAndEnd,     // InteractListBeginAndEndCell
    beginAndDetail,  // InteractListBeginAndDetailCell
    begin,           // InteractListBeginCell
};

InteractCellKind interactCellKind(const LogParseIrcEntity& event);
// Height of a cell in logical pixels (0 for none).
int interactCellHeight(InteractCellKind kind);

// The texts of one event's cell. Only the begin-and-end cell has a last line
// (the end time, empty while the interaction has not ended).
struct InteractCell {
    InteractCellKind kind = InteractCellKind::none;
    std::string firstLine;
    std::string lastLine;
    // Whether a tap selects the event.
    bool selectable() const {
        return kind == InteractCellKind::beginAndEnd || kind == InteractCellKind::beginAndDetail;
    }
    bool operator==(const InteractCell&) const = default;
};

InteractCell interactCell(const LogParseIrcEntity& event);

// One category button: the category and its number of events.
struct InteractCategory {
    std::string name;
    std::size_t count = 0;
    // "投票(3)"
    std::string label() const { return name + "(" + std::to_string(count) + ")"; }
    bool operator==(const InteractCategory&) const = default;
};

class InteractListViewState {
  public:
    InteractListViewState(std::vector<LogParseIrcEntity> list,
                          std::unordered_map<std::string, std::vector<LogParseIrcEntity>> interData,
                          std::string planId);

    const std::vector<LogParseIrcEntity>& events() const { return m_list; }
    const std::string& planId() const { return m_planId; }
    bool isEmpty() const { return m_list.empty(); }
    // "场次" + the session ID.
    std::string heading() const { return "场次" + m_planId; }

    // "全部" with every event (those of "未知" too), then each category but
    // "未知" in the order it first appears in the event list (categories only
    // the grouped map knows follow in name order). The grouped map's hash
    // order would move the buttons from one visit to the next.
    const std::vector<InteractCategory>& categories() const { return m_categories; }

    const std::string& selectedCategory() const { return m_selectedCategory; }
    void selectCategory(const std::string& category) { m_selectedCategory = category; }

    // Indices into events() of the cells shown under the selected category,
    // in list order. Events of another category and events without a cell
    // ("未知") take no space.
    std::vector<std::size_t> visibleEvents() const;

    // Selects the event at `index` when its cell takes taps (not a begin
    // cell); returns whether it did.
    bool selectEvent(std::size_t index);
    void clearSelectedEvent() { m_selectedEvent.reset(); }
    std::optional<std::size_t> selectedEventIndex() const { return m_selectedEvent; }
    const LogParseIrcEntity* selectedEvent() const {
        return m_selectedEvent ? &m_list[*m_selectedEvent] : nullptr;
    }

  private:
    std::vector<LogParseIrcEntity> m_list;
    std::unordered_map<std::string, std::vector<LogParseIrcEntity>> m_interData;
    std::string m_planId;
    std::vector<InteractCategory> m_categories;
    std::string m_selectedCategory = kInteractAllCategory;
    std::optional<std::size_t> m_selectedEvent;
};

}  // namespace pellomar
