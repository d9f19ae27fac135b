// The request side of network records: headers, URL, outcome, and the
// replies of failed requests.

#include "entry.hpp"

namespace pellomar::samplegen {

// Reads app, form, dev and user from the entry, so these must be set first; network() sets form
// just before its call. Takes one draw, for the trace ID.
void Scribe::headers(Entry& e) {
    const AppInfo& info = app_info(e.app);
    Obj h(e.headers);
    h.s("Content-Type", e.form ? "application/x-www-form-urlencoded" : "application/json");
    if (ios()) {
        std::string ua = info.ua_name;
        ua += '/';
        ua += e.dev->app_version;
        // rfind with position 0 can match only at the start, so this is a prefix test on the
        // model.
        ua += e.dev->model.rfind("iPad", 0) == 0 ? " (iPad; iOS " : " (iPhone; iOS ";
        ua += e.dev->os_version;
        ua += "; Scale/3.00)";
        h.s("User-Agent", ua).s("X-Client-Id", info.ios_clientid);
    } else {
        std::string ua = "okhttp/4.9.3 ";
        ua += info.android_package;
        ua += '/';
        ua += e.dev->app_version;
        h.s("User-Agent", ua).s("X-App-Id", info.android_appid);
    }
    h.s("X-App-Version", e.dev->app_version).s("X-Platform", ios() ? "ios" : "android");
    h.s("X-User-Id", e.user);
    std::string trace;
    // Sixteen digits hold all 64 bits, with leading zeros kept.
    append_hex(trace, rng_.next(), 16);
    h.s("X-Trace-Id", trace);
    h.done();
}

// Fills in the request side of the entry. The draws come in a fixed order, cost, then status on
// failure, then the trace ID in headers(); changing it changes every later record from this
// stream.
void Scribe::network(Entry& e, const char* page, std::string_view path, bool ok, bool slow, bool form,
                     const char* method) {
    e.body = Body::Network;
    e.ok = ok;
    e.form = form;
    e.method = method;
    e.url = app_info(e.app).api_host;
    e.url += path;
    e.cost = static_cast<int>(slow ? rng_.range(3200, 9000) : rng_.range(35, 420));
    // A failed request has status 502 or 0 with equal chance. A successful one skips the draw.
    e.status = ok ? 200 : (rng_.permille(500) ? 502 : 0);
    // On iOS the label and event tell the outcome and `page` is unused; on Android the label is
    // the page and the event is the same for success and failure.
    if (ios()) {
        e.label = ok ? (slow ? kHttpSlowLabel : kHttpSuccessLabel) : kHttpFailureLabel;
        e.event = ok ? kHttpSuccessEvent : kHttpFailureEvent;
    } else {
        e.label = page;
        e.event = kAndroidHttpEvent;
    }
    headers(e);
}

// One draw picks one of four replies with equal chance. The platform changes only message texts,
// never the number of draws.
void Scribe::failure_reply(std::string& out) {
    Obj r(out);
    switch (rng_.below(4)) {
        case 0:
            r.i("code", -1001).s("msg", ios() ? "请求超时。" : "java.net.SocketTimeoutException: timeout");
            break;
        case 1:
            r.i("code", -1009).s("msg", ios() ? "似乎已断开与互联网的连接。" : "Unable to resolve host");
            break;
        case 2:
            r.i("code", 502).s("msg", "Bad Gateway");
            break;
        default:
            r.i("code", 50010).s("msg", "服务繁忙，请稍后重试").null("data");
            break;
    }
    r.done();
}

}  // namespace pellomar::samplegen
