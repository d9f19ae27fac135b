/*
 * Turns the shared record map into what the detail shows: a private list of record pointers, the
 * indices that pass the event-name filter, the header's labels and the text of a row.
 */
#include "ui/views/interact_detail_view_state.h"

#include <stdexcept>

#include "logparse/entity/interact_data_manager.h"

namespace pellomar {

LogItemArr interactRecordsSnapshot(std::string_view interactId) {
    if (interactId.empty()) return {};
    const LogItemArr* records = InteractDataManager::_singleton().interactDataDic.find(interactId);
    LogItemArr snapshot;
    if (!records) return snapshot;
    snapshot.reserve(records->size());
    for (const LogItemPtr& record : *records)
        if (record) snapshot.push_back(record);
    return snapshot;
}

std::string interactRecordLine(const LogItemEntity& record) {
    std::string line;
    try {
        line = record.timeString();
    } catch (const std::exception&) {
        line = std::to_string(record.clits);
    }
    line.reserve(line.size() + 3 + record.attachmentSource().size());
    line += " : ";
    record.appendAttachment(line);
    return line;
}

// With eventIds a, b, a and "a" selected the result is {0, 2}; null entries are left out under
// "全部" as well.
std::vector<std::size_t> InteractDetailViewState::visibleRecords(const LogItemArr& records) const {
    std::vector<std::size_t> rows;
    rows.reserve(records.size());
    const bool all = m_selectedEventName == kInteractAllEvents;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i] && (all || records[i]->eventId() == m_selectedEventName)) rows.push_back(i);
    return rows;
}

std::vector<std::string> InteractDetailHeaderViewState::buttonLabels(const LogItemArr& records) {
    std::vector<std::string> labels;
    labels.reserve(records.size() + 1);
    labels.emplace_back(kInteractAllEvents);
    // A null record still gets an empty label, so label i + 1 stays with records[i]; skipping it
    // would shift the later buttons.
    for (const LogItemPtr& record : records)
        labels.emplace_back(record ? record->eventId() : std::string_view());
    return labels;
}

}  // namespace pellomar
