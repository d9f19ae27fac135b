// An entry as a part of an Android line: {"appid":...,"data":{...}}.

#include "entry.hpp"

namespace pellomar::samplegen {

// Appends to `o` without clearing it, so several entries can be gathered in one string. Fields go
// out in a fixed order, and the defect bits of the entry choose deliberate departures from the
// normal shape.
void render_android(const Entry& e, std::string& o) {
    const AppInfo& info = app_info(e.app);
    o += "{\"appid\":\"";
    o += info.android_appid;
    o += "\",\"userid\":\"";
    append_escaped(o, e.user);
    o += '"';
    // With this bit the time is quoted: a `t` of 5 becomes "5" and not 5.
    if (e.defect & kClitsText) {
        o += ",\"clits\":\"";
        append_int(o, e.t);
        o += '"';
    } else {
        o += ",\"clits\":";
        append_int(o, e.t);
    }
    // The key is left out altogether, not written with an empty value.
    if (!(e.defect & kNoSessid)) {
        put_str(o, "sessid", e.sessid);
    }
    put_str(o, "pageid", e.label);
    put_str(o, "devicename", e.dev->model);
    o += ",\"data\":{";
    // The first field after the opening brace must have no comma before it, so it is put together
    // by hand.
    put_key(o, "devicename");
    o += '"';
    append_escaped(o, e.dev->model);
    o += '"';
    put_str(o, "systemVersion", e.dev->os_version);
    put_str(o, "version", e.dev->app_version);
    put_str(o, "subversion", e.dev->subversion);
    put_str(o, "eventid", e.event);
    if (!e.live.empty()) {
        put_str(o, "liveid", e.live);
    }
    switch (e.body) {
        case Body::General:
            o += ",\"";
            o += e.att_key;
            o += "\":";
            // An object is inserted as it stands and must already be valid JSON; other text is
            // quoted and escaped.
            if (e.att_object) {
                o += e.att;
            } else {
                o += '"';
                append_escaped(o, e.att);
                o += '"';
            }
            // Negative means that the key is absent; 0 gives "0" and a positive value "1", both as
            // strings.
            if (e.suspend >= 0) {
                o += e.suspend ? ",\"isSuspend\":\"1\"" : ",\"isSuspend\":\"0\"";
            }
            if (e.logtype) {
                put_str(o, "logtype", e.logtype);
            }
            break;
        case Body::Network:
            // Written a second time, now inside `data`; the earlier one belongs to the outer
            // object.
            put_str(o, "pageid", e.label);
            put_str(o, "url", e.url);
            put_str(o, "method", e.method);
            o += ",\"code\":";
            append_int(o, e.status);
            o += ",\"costTime\":";
            append_int(o, e.cost);
            put_str(o, "logtype", e.ok ? "pmSuccess" : "pmFail");
            put_str(o, "result", e.response);
            put_str(o, "rq_hr_param", e.headers);
            // The form flag changes only the key, so exactly one of the two appears.
            put_str(o, e.form ? "rq_param" : "rq_param_json", e.params);
            break;
        case Body::Lifecycle:
            put_str(o, "attachment", e.att);
            break;
    }
    o += "}}";
}

}  // namespace pellomar::samplegen
