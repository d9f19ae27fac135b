/*
 * Turns a list of events into what the interaction list displays, with no widget involved. The
 * constructor derives the category buttons once from the event list and the grouped map. After
 * that, the selected category and the selected event are the only state that changes. Each query
 * goes back to interactCellKind, whose mapping from folder name to cell kind decides the height,
 * the texts, the visibility and whether a tap selects.
 */
#include "ui/views/interact_list_view_state.h"

#include <algorithm>
#include <unordered_set>

namespace pellomar {

// Events are copied into the groups. A folder name gets a key only once an event carries it, so an
// empty list gives an empty map.
std::unordered_map<std::string, std::vector<LogParseIrcEntity>> getInterData(
    const std::vector<LogParseIrcEntity>& list) {
    std::unordered_map<std::string, std::vector<LogParseIrcEntity>> interData;
    for (const LogParseIrcEntity& event : list) interData[event.folderName].push_back(event);
    return interData;
}

// A folder name not listed here gets a begin-and-end cell, so a new category shows up without a
// change to this function.
InteractCellKind interactCellKind(const LogParseIrcEntity& event) {
    const std::string& folder = event.folderName;
    if (folder == "未来课件" || folder == "同时发言") return InteractCellKind::beginAndEnd;
    if (folder == kInteractUnknownCategory) return InteractCellKind::none;
    if (folder == "切流") return InteractCellKind::begin;
    if (folder == "红包" || folder == "宝箱" || folder == "卡牌") return InteractCellKind::beginAndDetail;
    return InteractCellKind::beginAndEnd;
}

int interactCellHeight(InteractCellKind kind) {
    switch (kind) {
        case InteractCellKind::beginAndEnd:
            return 100;
        case InteractCellKind::beginAndDetail:
        case InteractCellKind::begin:
            return 40;
        case InteractCellKind::none:
            break;
    }
    return 0;
}

InteractCell interactCell(const LogParseIrcEntity& event) {
    InteractCell cell;
    cell.kind = interactCellKind(event);
    switch (cell.kind) {
        case InteractCellKind::beginAndEnd:
            // Reads for example "10:00:00 投票  互动id42", with two blanks before the id.
            cell.firstLine = event.startTimeString + " " + event.folderName + "  互动id" + event.interactId;
            cell.lastLine = event.endTimeString;
            break;
        case InteractCellKind::beginAndDetail: {
            std::string kind = event.folderName;
            if (event.folderName == "红包") kind = event.isRob ? "手速红包" : "普通红包";
            cell.firstLine = event.startTimeString + " " + kind + "  互动id" + event.interactId;
            break;
        }
        case InteractCellKind::begin:
            if (event.folderName == "切流")
                cell.firstLine =
                    event.startTimeString + " 切到" + (event.modeString == "in-class" ? "主讲" : "辅导");
            else
                cell.firstLine = event.startTimeString + " " + event.folderName;
            break;
        case InteractCellKind::none:
            break;
    }
    return cell;
}

InteractListViewState::InteractListViewState(
    std::vector<LogParseIrcEntity> list,
    std::unordered_map<std::string, std::vector<LogParseIrcEntity>> interData, std::string planId)
    : m_list(std::move(list)), m_interData(std::move(interData)), m_planId(std::move(planId)) {
    // The count covers events without a cell. Five events of which two are "未知" give "全部(5)",
    // while visibleEvents() returns three indices.
    m_categories.push_back({kInteractAllCategory, m_list.size()});
    // Seeding the set with "未知" keeps that category out of both passes below.
    std::unordered_set<std::string> seen{kInteractUnknownCategory};
    auto add = [&](const std::string& name) {
        if (!seen.insert(name).second) return;
        const auto found = m_interData.find(name);
        m_categories.push_back({name, found == m_interData.end() ? 0 : found->second.size()});
    };
    for (const LogParseIrcEntity& event : m_list)
        if (m_interData.contains(event.folderName)) add(event.folderName);
    // A grouped map built from another list than the one shown still gets
    // its buttons, after the others and in a fixed order.
    std::vector<std::string> rest;
    // Hash order is not stable, so the leftover names are collected and sorted before add() sees
    // them.
    for (const auto& [name, events] : m_interData)
        if (!seen.contains(name)) rest.push_back(name);
    std::sort(rest.begin(), rest.end());
    for (const std::string& name : rest) add(name);
}

std::vector<std::size_t> InteractListViewState::visibleEvents() const {
    std::vector<std::size_t> rows;
    // Choosing "未知" or a name that no event has gives an empty result, not an error.
    const bool all = m_selectedCategory == kInteractAllCategory;
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        const LogParseIrcEntity& event = m_list[i];
        if (!all && event.folderName != m_selectedCategory) continue;
        if (interactCellKind(event) == InteractCellKind::none) continue;
        rows.push_back(i);
    }
    return rows;
}

bool InteractListViewState::selectEvent(std::size_t index) {
    // A refusal leaves the earlier selection in place. The index counts in events(), not in the
    // result of visibleEvents().
    if (index >= m_list.size()) return false;
    const InteractCellKind kind = interactCellKind(m_list[index]);
    if (kind != InteractCellKind::beginAndEnd && kind != InteractCellKind::beginAndDetail) return false;
    m_selectedEvent = index;
    return true;
}

}  // namespace pellomar
