#include "app/search/line_snapshot.h"

#include <cstring>
#include <string>

#include "app/search/run_parts.h"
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
    const char* p = line.data();
    const char* const end = p + line.size();
    // Eight ASCII bytes at a time: most of a line is ASCII.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & kHighBits) == 0) {
                p += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(*p++);
        if (c < 0xC0) continue;  // ASCII, or a continuation byte
        if (!caselessLead(c)) return true;
    }
    return false;
}

// Lists of at least this many lines are made in blocks of big pages (in
// parts side by side when there are threads for it): on these machines
// first use of fresh memory costs a page fault per page, and a list's text
// is a hundred megabytes or more.
constexpr std::size_t kBlockLines = 8192;
// Lines are made in a small buffer that stays in the cache and moved to the
// block this many bytes at a time.
constexpr std::size_t kFlushBytes = std::size_t(256) << 10;

void appendLine(std::string& out, const LogItemEntity& r) {
    const std::size_t start = out.size();
    try {
        r.appendText(out);
    } catch (const TimeRangeError&) {
        // The time is out of the calendar's range: the rest of the line
        // still matters more than a refusal.
        out.resize(start);
        LogItemEntity shown = r;
        shown.clits = 0;
        shown.appendText(out);
        const std::size_t dateLength = out.find('|', start) - start;
        out.replace(start, dateLength, std::to_string(r.clits));
    }
}

// A record's share of the text, about: what the block starts with.
std::size_t guessBytes(std::span<const LogItemEntity* const> records) {
    std::size_t sampled = 0, bytes = 0;
    for (std::size_t i = 0; i < records.size(); i += 61, ++sampled) {
        const LogItemEntity& r = *records[i];
        bytes += 60 + r.sessionId().size() + r.deviceType().size() + r.eventId().size() +
                 r.attachmentSource().size();
    }
    return sampled == 0 ? 0 : bytes / sampled * records.size() / 8 * 9;
}

// The lines of a run of records in a block: where each starts (from 0, and
// the text's end last) and which need Unicode folding (from 0).
struct Part {
    MemoryBlock block;
    std::size_t size = 0;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> unicodeLines;

    void append(std::string_view bytes) {
        if (size + bytes.size() > block.size()) block.grow(std::max(block.size() * 2, size + bytes.size()));
        std::memcpy(block.data() + size, bytes.data(), bytes.size());
        size += bytes.size();
    }
};

void makePart(std::span<const LogItemEntity* const> records, Part& part) {
    part.block = MemoryBlock(std::max<std::size_t>(guessBytes(records), 4096));
    part.starts.reserve(records.size() + 1);
    part.starts.push_back(0);
    std::string pending;
    pending.reserve(kFlushBytes * 2);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t start = pending.size();
        appendLine(pending, *records[i]);
        if (needsFolding(std::string_view(pending).substr(start))) part.unicodeLines.push_back(i);
        part.starts.push_back(part.size + pending.size());
        if (pending.size() >= kFlushBytes) {
            part.append(pending);
            pending.clear();
        }
    }
    part.append(pending);
}

}  // namespace

HeldRecords::HeldRecords(const LogItemArr& records) {
    m_items.reserve(records.size());
    const LogItemPtr* last = nullptr;
    for (const LogItemPtr& r : records) {
        m_items.push_back(r.get());
        // Runs of records with one owner keep it once.
        if (last == nullptr || r.owner_before(*last) || last->owner_before(r)) {
            m_owners.emplace_back(r);
            last = &r;
        }
    }
}

bool LineSnapshot::needsUnicodeFolding(std::size_t i) const {
    return std::binary_search(m_unicodeLines.begin(), m_unicodeLines.end(), i);
}

std::shared_ptr<const LineSnapshot> LineSnapshot::ofRecords(const LogItemArr& records, int threads) {
    std::vector<const LogItemEntity*> items;
    items.reserve(records.size());
    for (const LogItemPtr& r : records) items.push_back(r.get());
    return ofRecords(std::span<const LogItemEntity* const>(items), threads);
}

std::shared_ptr<const LineSnapshot> LineSnapshot::ofRecords(std::span<const LogItemEntity* const> records,
                                                            int threads) {
    std::shared_ptr<LineSnapshot> s(new LineSnapshot);
    const std::size_t n = records.size();
    if (n < kBlockLines) {
        std::string& text = s->m_string;
        std::size_t estimate = 0;
        for (const LogItemEntity* r : records)
            estimate += 60 + r->sessionId().size() + r->deviceType().size() + r->eventId().size() +
                        r->attachmentSource().size();
        text.reserve(estimate);
        s->m_starts.reserve(n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t start = text.size();
            appendLine(text, *records[i]);
            if (needsFolding(std::string_view(text).substr(start))) s->m_unicodeLines.push_back(i);
            s->m_starts.push_back(text.size());
        }
        s->m_text = text.data();
        return s;
    }

    // Parts side by side; the first part's block then takes the others' texts
    // after its own, copied side by side as well.
    const std::size_t parts =
        std::clamp<std::size_t>(n / kBlockLines, 1, static_cast<std::size_t>(std::max(threads, 1)));
    const auto firstLine = [n, parts](std::size_t p) { return n * p / parts; };
    std::vector<Part> made(parts);
    runParts(parts, [&](std::size_t p) {
        makePart(records.subspan(firstLine(p), firstLine(p + 1) - firstLine(p)), made[p]);
    });
    std::vector<std::size_t> offsets(parts + 1, 0);
    for (std::size_t p = 0; p < parts; ++p) offsets[p + 1] = offsets[p] + made[p].size;
    const std::size_t total = offsets[parts];
    s->m_block = std::move(made[0].block);
    s->m_block.grow(total);
    s->m_text = s->m_block.data();
    s->m_starts = std::move(made[0].starts);
    s->m_starts.resize(n + 1);
    s->m_unicodeLines = std::move(made[0].unicodeLines);
    if (parts > 1) {
        runParts(parts - 1, [&](std::size_t q) {
            const std::size_t p = q + 1;
            const Part& part = made[p];
            std::memcpy(s->m_block.data() + offsets[p], part.block.data(), part.size);
            std::size_t* starts = s->m_starts.data() + firstLine(p);
            for (std::size_t i = 0; i + 1 < part.starts.size(); ++i) starts[i] = offsets[p] + part.starts[i];
        });
        for (std::size_t p = 1; p < parts; ++p)
            for (std::size_t line : made[p].unicodeLines) s->m_unicodeLines.push_back(firstLine(p) + line);
    }
    s->m_starts[n] = total;
    return s;
}

std::shared_ptr<const LineSnapshot> LineSnapshot::ofLines(const std::vector<std::string>& lines) {
    std::shared_ptr<LineSnapshot> s(new LineSnapshot);
    std::string& text = s->m_string;
    for (const std::string& line : lines) {
        text += line;
        if (needsFolding(line)) s->m_unicodeLines.push_back(s->m_starts.size() - 1);
        s->m_starts.push_back(text.size());
    }
    s->m_text = text.data();
    return s;
}

}  // namespace pellomar
