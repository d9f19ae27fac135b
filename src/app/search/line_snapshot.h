#pragma once

// The one-line texts of a record list, taken once when a page opens: one
// UTF-8 buffer and the start of each line, so a list of a million records
// costs its texts and eight bytes a line, and a search walks one block of
// memory. The records themselves are not kept.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

class LineSnapshot {
  public:
    // Each record's one-line text (LogItemEntity::appendText). A record whose
    // time cannot be shown as a date shows its raw milliseconds instead.
    static std::shared_ptr<const LineSnapshot> ofRecords(const LogItemArr& records);
    // Lines as given (tests, device lines).
    static std::shared_ptr<const LineSnapshot> ofLines(const std::vector<std::string>& lines);

    std::size_t size() const { return m_starts.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view line(std::size_t i) const {
        return std::string_view(m_text).substr(m_starts[i], m_starts[i + 1] - m_starts[i]);
    }
    // Where line i starts in text(); lineStart(size()) is the text's end.
    std::size_t lineStart(std::size_t i) const { return m_starts[i]; }
    const std::string& text() const { return m_text; }
    // True when the line holds a character whose lower case is not the
    // character itself or a plain ASCII fold (anything beyond ASCII other
    // than the caseless CJK blocks): a case-blind match needs full Unicode
    // lower-casing there.
    bool needsUnicodeFolding(std::size_t i) const;
    // Those lines, ascending.
    const std::vector<std::size_t>& unicodeFoldingLines() const { return m_unicodeLines; }
    std::size_t bytes() const { return m_text.size(); }

  private:
    LineSnapshot() = default;
    void finishLine();

    std::string m_text;
    std::vector<std::size_t> m_starts{0};
    std::vector<std::size_t> m_unicodeLines;
};

using LineSnapshotPtr = std::shared_ptr<const LineSnapshot>;

}  // namespace pellomar
