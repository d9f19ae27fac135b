#pragma once

// The one-line texts of a record list, taken once when a page opens: one
// UTF-8 buffer and the start of each line, so a list of a million records
// costs its texts and eight bytes a line, and a search walks one block of
// memory. The records themselves are not kept.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "utils/text_buffer.h"

namespace pellomar {

// The records of a list as they are at one moment, taken cheaply on the
// window's thread and read on a worker: plain pointers, and the owners that
// keep them (and the texts they point into) alive. The records of one decode
// share one owner, so a million of them cost eight bytes each and no
// reference count; later changes of the list (records added, the list
// sorted or cleared) do not reach this copy.
class HeldRecords {
  public:
    HeldRecords() = default;
    explicit HeldRecords(const LogItemArr& records);

    std::span<const LogItemEntity* const> items() const { return m_items; }
    std::size_t size() const { return m_items.size(); }
    // How many distinct owners keep the records alive.
    std::size_t owners() const { return m_owners.size(); }

  private:
    std::vector<const LogItemEntity*> m_items;
    std::vector<std::shared_ptr<const void>> m_owners;
};

class LineSnapshot {
  public:
    // Each record's one-line text (LogItemEntity::appendText). A record whose
    // time cannot be shown as a date shows its raw milliseconds instead.
    // `threads` > 1 makes that many parts of the lines side by side (long
    // lists only); the lines are the same.
    static std::shared_ptr<const LineSnapshot> ofRecords(const LogItemArr& records, int threads = 1);
    // The same for records the caller keeps alive meanwhile.
    static std::shared_ptr<const LineSnapshot> ofRecords(std::span<const LogItemEntity* const> records,
                                                         int threads = 1);
    // Lines as given (tests, device lines).
    static std::shared_ptr<const LineSnapshot> ofLines(const std::vector<std::string>& lines);

    std::size_t size() const { return m_starts.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view line(std::size_t i) const {
        return std::string_view(m_text + m_starts[i], m_starts[i + 1] - m_starts[i]);
    }
    // Where line i starts in text(); lineStart(size()) is the text's end.
    std::size_t lineStart(std::size_t i) const { return m_starts[i]; }
    std::string_view text() const { return {m_text, m_starts.back()}; }
    // True when the line holds a character whose lower case is not the
    // character itself or a plain ASCII fold (anything beyond ASCII other
    // than the caseless CJK blocks): a case-blind match needs full Unicode
    // lower-casing there.
    bool needsUnicodeFolding(std::size_t i) const;
    // Those lines, ascending.
    const std::vector<std::size_t>& unicodeFoldingLines() const { return m_unicodeLines; }
    std::size_t bytes() const { return m_starts.back(); }

    LineSnapshot(const LineSnapshot&) = delete;
    LineSnapshot& operator=(const LineSnapshot&) = delete;

  private:
    LineSnapshot() = default;

    // The text is kept in one of the two: a string for short lists, a block
    // of big pages for long ones.
    std::string m_string;
    MemoryBlock m_block;
    const char* m_text = "";
    std::vector<std::size_t> m_starts{0};
    std::vector<std::size_t> m_unicodeLines;
};

using LineSnapshotPtr = std::shared_ptr<const LineSnapshot>;

}  // namespace pellomar
