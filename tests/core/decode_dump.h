/*
 * Flattens a PlatformDecodeResult into one string, so a test can compare two decodes with a plain
 * string comparison. dumpResult walks the apps and writes their flags and counts, device lines and
 * session devices, then hands each record to appendRecord, which adds one line.
 */
#pragma once

// Everything a decode hands out, as text, for comparing two decodes.

#include <string>

#include "logparse/manager/log_plan_manager.h"
#include "utils/json_text.h"

namespace pellomar::test {

inline void appendRecord(std::string& out, const LogItemEntity& r) {
    out += "  ";
    // Named strings keep the bytes alive while the string_views in the list below refer to them.
    const std::string attachment = r.attachment();
    const std::string response = r.response();
    for (std::string_view field :
         {r.label(), r.eventId(), std::string_view(attachment), r.attachmentTemp(), r.deviceMode(),
          r.sessionId(), r.folderName(), r.deviceType(), r.logtype(), r.url(), std::string_view(response)}) {
        out += field;
        out += '|';
    }
    out += r.isForeground ? "fg|" : "bg|";
    out += r.isPlayback ? "pb|" : "live|";
    out += std::to_string(r.clits);
    out += '|';
    appendJson(out, r.params().object());
    out += '\n';
}

// Everything a decode hands out, in order.
inline std::string dumpResult(const PlatformDecodeResult& result) {
    std::string out;
    // An app that is off still gets its header line, so a changed flag shows up too.
    for (ClientApp app : kClientApps) {
        const AppDecodeResult& a = result.app(app);
        out += "app " + std::to_string(static_cast<int>(app)) + (a.enabled ? " on" : " off") +
               (a.matched ? " matched" : "") + " count " + std::to_string(a.count) + " records " +
               std::to_string(a.records) + "\n";
        for (const auto& line : a.deviceInfoArr) out += " device " + line + "\n";
        for (const auto& [session, devices] : a.planDevices) {
            out += " session devices " + session + ":";
            for (const auto& d : devices) out += " [" + d + "]";
            out += "\n";
        }
        // Nothing is sorted here: sessions, folders and records appear in container order, so a
        // changed order counts as a difference.
        for (const auto& [session, folders] : a.planDic)
            for (const auto& [folder, list] : folders) {
                out += " " + session + "/" + folder + "\n";
                for (const auto& r : list) appendRecord(out, *r);
            }
    }
    return out;
}

}  // namespace pellomar::test
