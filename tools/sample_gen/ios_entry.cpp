// An entry as an element of an iOS line's array: {"userid":...,"data":{...}}.

#include "entry.hpp"

namespace pellomar::samplegen {

// Appends one entry as a JSON object to `o`, field by field in a fixed order. The defect bits drop
// or retype single fields: kClitsText turns the time into a string, and the kNo... bits leave
// their field out. General and Lifecycle bodies end in an attachment, Network bodies in the
// request fields.
void render_ios(const Entry& e, std::string& o) {
    const AppInfo& info = app_info(e.app);
    o += "{\"userid\":\"";
    append_escaped(o, e.user);
    o += "\",\"clientid\":\"";
    o += info.ios_clientid;
    o += '"';
    if (e.defect & kClitsText) {
        o += ",\"clits\":\"";
        append_int(o, e.t);
        o += '"';
    } else {
        o += ",\"clits\":";
        append_int(o, e.t);
    }
    if (!(e.defect & kNoForeground)) {
        o += e.fg ? ",\"isForeground\":true" : ",\"isForeground\":false";
    }
    if (!(e.defect & kNoSessid)) {
        put_str(o, "sessid", e.sessid);
    }
    o += ",\"data\":{";
    bool first = true;
    if (!(e.defect & kNoLabel)) {
        put_key(o, "label");
        o += '"';
        append_escaped(o, e.label);
        o += '"';
        first = false;
    }
    // With kNoLabel set, eventId is the first key in data, and a comma here would break the JSON.
    if (!first) {
        o += ',';
    }
    put_key(o, "eventId");
    o += '"';
    append_escaped(o, e.event);
    o += '"';
    put_str(o, "version", e.dev->app_version);
    put_str(o, "systemname", "iOS");
    put_str(o, "machineinfo", e.dev->model);
    put_str(o, "systemversion", e.dev->os_version);
    if (!e.live.empty()) {
        put_str(o, "kfliveid", e.live);
    }
    switch (e.body) {
        case Body::General:
        case Body::Lifecycle:
            // An object attachment is spliced in unquoted, so `att` must already be valid JSON.
            if (e.att_object) {
                o += ",\"attachment\":";
                o += e.att;
            } else {
                put_str(o, "attachment", e.att);
            }
            break;
        case Body::Network:
            put_str(o, "url", e.url);
            put_str(o, "method", e.method);
            o += ",\"statusCode\":";
            append_int(o, e.status);
            o += ",\"costTime\":";
            append_int(o, e.cost);
            put_str(o, "response", e.response);
            // Headers and params are also copied in raw and must hold complete JSON values.
            o += ",\"reqHeaders\":";
            o += e.headers;
            o += ",\"params\":";
            o += e.params;
            break;
    }
    o += "}}";
}

}  // namespace pellomar::samplegen
