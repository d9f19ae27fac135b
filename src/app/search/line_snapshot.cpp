#include "app/search/line_snapshot.h"

#include "utils/time_text.h"

namespace pellomar {

namespace {

// Lead bytes of UTF-8 sequences whose characters never change under
// lower-casing and are not ASCII-like: U+3000 to U+9FFF (CJK symbols, kana,
// CJK ideographs), lead bytes 0xE3 to 0xE9.
bool caselessLead(unsigned char c) {
    return c >= 0xE3 && c <= 0xE9;
}

bool needsFolding(std::string_view line) {
    for (unsigned char c : line) {
        if (c < 0x80 || c < 0xC0) continue;  // ASCII, or a continuation byte
        if (!caselessLead(c)) return true;
    }
    return false;
}

}  // namespace

void LineSnapshot::finishLine() {
    const std::size_t start = m_starts.back();
    if (needsFolding(std::string_view(m_text).substr(start))) m_unicodeLines.push_back(m_starts.size() - 1);
    m_starts.push_back(m_text.size());
}

bool LineSnapshot::needsUnicodeFolding(std::size_t i) const {
    return std::binary_search(m_unicodeLines.begin(), m_unicodeLines.end(), i);
}

std::shared_ptr<const LineSnapshot> LineSnapshot::ofRecords(const LogItemArr& records) {
    std::shared_ptr<LineSnapshot> s(new LineSnapshot);
    std::size_t estimate = 0;
    for (const LogItemPtr& r : records)
        estimate += 60 + r->sessionId().size() + r->deviceType().size() + r->eventId().size() +
                    r->attachmentSource().size();
    s->m_text.reserve(estimate);
    s->m_starts.reserve(records.size() + 1);
    for (const LogItemPtr& r : records) {
        const std::size_t start = s->m_text.size();
        try {
            r->appendText(s->m_text);
        } catch (const TimeRangeError&) {
            // The time is out of the calendar's range: the rest of the line
            // still matters more than a refusal.
            s->m_text.resize(start);
            LogItemEntity shown = *r;
            shown.clits = 0;
            shown.appendText(s->m_text);
            const std::size_t dateLength = s->m_text.find('|', start) - start;
            s->m_text.replace(start, dateLength, std::to_string(r->clits));
        }
        s->finishLine();
    }
    return s;
}

std::shared_ptr<const LineSnapshot> LineSnapshot::ofLines(const std::vector<std::string>& lines) {
    std::shared_ptr<LineSnapshot> s(new LineSnapshot);
    for (const std::string& line : lines) {
        s->m_text += line;
        s->finishLine();
    }
    return s;
}

}  // namespace pellomar
