#include <algorithm>
#include <iterator>
#include <optional>

#include "logparse/manager/decode_parts.h"
#include "logparse/manager/log_plan_manager.h"
#include "utils/debug_log.h"
#include "utils/work_pool.h"

// The decode of a text in parts: the text is cut at line breaks, the parts
// are decoded on a work pool, each by one pass of its own (PassContext), and
// joined in log order; a part whose start proved different from what it was
// decoded from is decoded again.

namespace pellomar {

std::vector<std::string_view> splitAtLineBreaks(std::string_view text, std::size_t partBytes) {
    std::vector<std::string_view> parts;
    if (partBytes == 0) partBytes = 1;
    std::size_t begin = 0;
    while (text.size() - begin > partBytes) {
        const std::size_t nl = text.find('\n', begin + partBytes - 1);
        if (nl == std::string_view::npos) break;
        parts.push_back(text.substr(begin, nl - begin));
        begin = nl + 1;
    }
    parts.push_back(text.substr(begin));
    return parts;
}

namespace detail {

namespace {

constexpr std::size_t kSmallestPart = 1 << 20;

void decodePart(LogPlatform platform, std::string_view text, PartResult& part,
                const std::shared_ptr<DecodeStorage>& storage, DecodeMemory& memory, std::string_view userId,
                AppSelection apps, const std::array<bool, 3>& matched,
                const std::array<std::string, 3>* startLines) {
    PassContext pass(platform, part, storage, memory, userId, apps, matched, startLines);
    if (platform == LogPlatform::Android) {
        pass.runAndroid(text);
    } else {
        pass.runIOS(text);
    }
}

// Appends a later part's result for one app to what the parts before it gave.
void joinApp(AppDecodeResult& into, std::string& lastDeviceLine, AppDecodeResult& part,
             const AppState& facts) {
    into.matched = into.matched || part.matched;
    into.records += part.records;
    if (!part.deviceInfoArr.empty()) {
        // A part starts without a last device line; its first line repeats the
        // previous part's last one when the device did not change in between.
        auto from = part.deviceInfoArr.begin();
        if (!facts.undatedFirstLine && facts.firstDeviceLine == lastDeviceLine) ++from;
        into.deviceInfoArr.insert(into.deviceInfoArr.end(), std::make_move_iterator(from),
                                  std::make_move_iterator(part.deviceInfoArr.end()));
        lastDeviceLine = facts.lastDeviceLine;
    }
    for (auto& [sessionId, descriptions] : part.planDevices) {
        auto& list = into.planDevices[sessionId];
        for (auto& d : descriptions)
            if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(std::move(d));
    }
    for (auto& [sessionId, folders] : part.planDic) {
        FolderDic& intoFolders = into.planDic[sessionId];
        for (auto& [folder, list] : folders) {
            LogItemArr& intoList = intoFolders[folder];
            if (intoList.empty()) {
                intoList = std::move(list);
            } else {
                intoList.insert(intoList.end(), std::make_move_iterator(list.begin()),
                                std::make_move_iterator(list.end()));
            }
        }
    }
}

}  // namespace

std::size_t partBytesFor(std::size_t textBytes, unsigned threads, std::size_t wanted) {
    if (wanted != 0) return wanted;
    if (threads <= 1) return textBytes + 1;
    // A few parts per thread, so that a slow part does not leave a core idle.
    return std::max(kSmallestPart, textBytes / (std::size_t{threads} * 4) + 1);
}

// Decodes the parts on the pool. A part after the first cannot know whether
// the requested user appeared before it, and that decides whether its entries
// without a user are taken. It starts from a guess (the user's ID appears in
// the text before it); a part whose guess proves wrong for an app that had
// such entries is decoded again from the right start.
void decodeParts(LogPlatform platform, PlatformDecodeResult& result,
                 const std::vector<std::string_view>& texts, std::string_view userId, AppSelection apps,
                 WorkPool& pool) {
    const std::size_t n = texts.size();
    while (result.storage->memory.size() < n) result.storage->memory.emplace_back();
    std::vector<PartResult> parts(n);
    std::vector<std::array<bool, 3>> start(n, {false, false, false});

    const std::string_view all = textOf(result.text);
    std::size_t firstUser = std::string_view::npos;
    if (n > 1 && !userId.empty()) {
        std::string quoted;
        quoted.reserve(userId.size() + 2);
        quoted += '"';
        quoted += userId;
        quoted += '"';
        firstUser = all.find(quoted);
    }
    for (std::size_t k = 1; k < n; ++k) {
        const bool seen = firstUser != std::string_view::npos &&
                          firstUser < static_cast<std::size_t>(texts[k].data() - all.data());
        start[k] = {seen, seen, seen};
    }

    // One part writes its debug lines as it goes.
    const bool holdDebug = n > 1 && debugEnabled();
    static const std::array<std::string, 3> kNoLines;
    auto runFrom = [&](std::size_t k, const std::array<std::string, 3>* startLines) {
        std::optional<HeldDebugLines> held;
        if (holdDebug) held.emplace();
        decodePart(platform, texts[k], parts[k], result.storage, result.storage->memory[k], userId, apps,
                   start[k], startLines);
        if (held) parts[k].debugLines = std::move(held->lines);
    };
    auto run = [&](std::size_t k) { runFrom(k, k == 0 ? &kNoLines : nullptr); };
    pool.run(n, run);

    // Which parts started from a wrong guess where it mattered.
    std::vector<std::size_t> again;
    std::array<bool, 3> seenBefore = {false, false, false};
    for (std::size_t k = 0; k < n; ++k) {
        bool wrong = false;
        for (std::size_t a = 0; a < 3; ++a) {
            if (start[k][a] != seenBefore[a] && parts[k].states[a].emptyBeforeRequested) wrong = true;
            start[k][a] = seenBefore[a];
            seenBefore[a] = seenBefore[a] || parts[k].states[a].sawRequested;
        }
        if (wrong) again.push_back(k);
    }
    if (!again.empty()) {
        for (std::size_t k : again) {
            parts[k] = PartResult();
            result.storage->memory[k].arena.release();
        }
        pool.run(again.size(), [&](std::size_t i) { run(again[i]); });
    }

    std::array<std::string, 3> lastDeviceLine;
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // A part that left out its first device line because its time cannot
        // be shown is right only if the part before ended on that device;
        // otherwise it is decoded again from the device line now known.
        bool redo = false;
        for (std::size_t a = 0; a < 3; ++a) {
            const AppState& st = parts[k].states[a];
            if (st.undatedFirstLine && st.firstDeviceLine != lastDeviceLine[a]) redo = true;
        }
        if (redo) {
            parts[k] = PartResult();
            result.storage->memory[k].arena.release();
            runFrom(k, &lastDeviceLine);
        }
        PartResult& part = parts[k];
        for (const auto& line : part.debugLines) debugLog(std::string_view(line));
        count += part.count;
        for (std::size_t a = 0; a < 3; ++a) {
            if (k == 0) {
                result.apps[a] = std::move(part.apps[a]);
                lastDeviceLine[a] = part.states[a].lastDeviceLine;
            } else {
                joinApp(result.apps[a], lastDeviceLine[a], part.apps[a], part.states[a]);
            }
        }
        part = PartResult();  // let go of the part's lists as soon as they are joined
    }
    if (platform == LogPlatform::Android)
        for (auto& app : result.apps) app.count = count;
    // Nothing more is kept in the parts' memory.
    for (DecodeMemory& memory : result.storage->memory) memory.arena.trim();
}

}  // namespace detail
}  // namespace pellomar
