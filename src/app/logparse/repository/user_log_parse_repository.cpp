/*
 * Turns a user's listed logs, or local files, into the contents of an observer's stores. Each
 * observer has at most one current Request: getLogData() asks for the list, parsePlatform()
 * downloads one file while a pool worker inflates and decodes it, and finishDecode() applies the
 * result on the stores' thread. Callbacks carry their request's generation and check isCurrent()
 * before touching stores, because a newer request may have replaced theirs. Notifying listeners
 * can itself start such a request, so the check is repeated after notifications that are followed
 * by more work.
 */
#include "app/logparse/repository/user_log_parse_repository.h"

#include <QElapsedTimer>
#include <algorithm>
#include <exception>

#include "app/logparse/repository/log_link_classifier.h"
#include "app/utils/pool_job.h"
#include "utils/debug_log.h"

namespace pellomar {

namespace {

// Slot of the platform in the two-element arrays of Request.
std::size_t index(LogPlatform platform) {
    return platform == LogPlatform::iOS ? 0 : 1;
}
const char* platformName(LogPlatform platform) {
    return platform == LogPlatform::iOS ? "iOS" : "Android";
}

}  // namespace

// Keeps the order of storesOf(), which finishDecode() relies on when it indexes the result by
// ClientApp.
std::vector<PlanDicObserver*> storesOfPlatform(LogParsePlanObserver& observer, LogPlatform platform) {
    const auto stores = observer.storesOf(platform);
    return {stores.begin(), stores.end()};
}

// One getLogData: its generation and the network work in flight for it. The
// list client and the downloads are its children, so retiring it ends them.
class UserLogParseRepository::Request : public QObject {
  public:
    Request(std::uint64_t generation, LogParsePlanObserver& observer, std::string userId, QObject* parent)
        : QObject(parent), generation(generation), observer(observer), userId(std::move(userId)) {}

    // Any of these may still be null: a request for local files sets none of them. The bodies need
    // their own cancel() because a cancelled download calls no block, and a worker waiting in
    // take() would otherwise hold its pool thread for good.
    void cancelNetwork() {
        if (http) http->abandon();
        for (auto* d : downloads)
            if (d) d->cancel();
        // Ends the workers' inflating of these bodies.
        for (auto& b : bodies)
            if (b) b->cancel();
    }

    const std::uint64_t generation;
    LogParsePlanObserver& observer;
    const std::string userId;
    ParseHttpManager* http = nullptr;
    LogDownload* downloads[2] = {nullptr, nullptr};
    // Shared with the download's blocks and the worker, so a body may outlive this request. The
    // raw pointers above don't own; the QObject parent does.
    std::shared_ptr<StreamedBody> bodies[2];
    // Time since the last progress notification per platform; invalid until the first one.
    QElapsedTimer progressClock[2];
};

// Either a result, or an empty result with the reason in error. A cancelled decode posts no
// outcome at all.
struct UserLogParseRepository::DecodeOutcome {
    std::shared_ptr<PlatformDecodeResult> result;
    std::string error;
};

UserLogParseRepository::UserLogParseRepository(LogFetchOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    // One worker per platform: the iOS and Android bodies inflate as they
    // arrive and their texts decode side by side. Two more let a newer
    // request's bodies inflate while decodes of an older one finish.
    m_pool.setMaxThreadCount(4);
}

UserLogParseRepository::~UserLogParseRepository() {
    // With the map empty, isCurrent() is false for whatever still calls back during the teardown.
    m_requests.clear();
    // Current and retired requests, while the network manager they use still
    // exists.
    const QObjectList children = this->children();
    // Walks a copy, since deleting a child removes it from the real list. Going through the
    // children also finds retired requests whose deferred deletion has not run yet.
    for (QObject* child : children)
        if (auto* request = dynamic_cast<Request*>(child)) {
            request->cancelNetwork();
            delete request;
        }
    // Comes after the bodies were cancelled; a worker still waiting in take() would make this wait
    // endless.
    m_pool.waitForDone();
}

void UserLogParseRepository::retire(Request* request) {
    request->cancelNetwork();
    // Not deleted here: we may be inside one of its own callbacks.
    request->deleteLater();
}

UserLogParseRepository::Request& UserLogParseRepository::beginRequest(LogParsePlanObserver& observer,
                                                                      const std::string& userId) {
    auto* request = new Request(++m_nextGeneration, observer, userId, this);
    // try_emplace leaves an existing entry as it is, so the old request can still be reached and
    // retired before its slot is overwritten.
    auto [it, inserted] = m_requests.try_emplace(&observer, request);
    if (!inserted) {
        retire(it->second);
        it->second = request;
    }
    return *request;
}

// Lets an iOS and an Android call for the same user share one request and generation, so the
// second does not cancel the first. Another user id starts a new request and retires the old one.
UserLogParseRepository::Request& UserLogParseRepository::currentRequest(LogParsePlanObserver& observer,
                                                                        const std::string& userId) {
    auto it = m_requests.find(&observer);
    if (it != m_requests.end() && it->second->userId == userId) return *it->second;
    return beginRequest(observer, userId);
}

// The observer serves only as a lookup key and is not dereferenced. False both after a cancel and
// when a newer request has taken its place.
bool UserLogParseRepository::isCurrent(const LogParsePlanObserver* observer, std::uint64_t generation) const {
    auto it = m_requests.find(observer);
    return it != m_requests.end() && it->second->generation == generation;
}

// Shows no tip and leaves the stores as they are. A decode already past its body may still post a
// result, which finishDecode() then drops.
void UserLogParseRepository::cancel(LogParsePlanObserver& observer) {
    auto it = m_requests.find(&observer);
    if (it == m_requests.end()) return;
    retire(it->second);
    m_requests.erase(it);
}

std::uint64_t UserLogParseRepository::generation(const LogParsePlanObserver& observer) const {
    auto it = m_requests.find(&observer);
    return it == m_requests.end() ? 0 : it->second->generation;
}

void UserLogParseRepository::waitForDecodes() {
    m_pool.waitForDone();
}

void UserLogParseRepository::getLogData(LogParsePlanObserver& observer, const std::string& userId,
                                        const std::string& date) {
    Request& request = beginRequest(observer, userId);
    const std::uint64_t generation = request.generation;
    // On false a listener has replaced or cancelled this request, and no network work may be
    // started on it.
    if (!resetForRequest(observer, generation)) return;

    auto* http = new ParseHttpManager(m_network, m_options.serviceUrl, &request);
    http->setTimeoutMs(m_options.listTimeoutMs);
    request.http = http;
    LogParsePlanObserver* target = &observer;
    http->failureBlock = [this, target, generation](const std::string& message) {
        if (!isCurrent(target, generation)) return;
        onListFailure(*target, generation, message);
    };
    http->successBlock = [this, target, generation](const std::vector<std::string>& linkArr) {
        if (!isCurrent(target, generation)) return;
        // Looked up again rather than captured by reference, since a Request can be deleted before
        // the reply comes. The check above ensures that at() finds it.
        Request& current = *m_requests.at(target);
        LogLinkSplit split = splitLogLinks(linkArr);
        // A platform without addresses gets its final message from
        // parsePlatform too, instead of loading forever.
        parsePlatform(current, LogPlatform::iOS, split.iosLinkArr);
        // The iOS step notifies listeners, and one of them may have started a newer request;
        // Android must not go on with the retired one.
        if (!isCurrent(target, generation)) return;
        parsePlatform(current, LogPlatform::Android, split.androidLinkArr);
    };
    http->getDVLogs(userId, date);
}

// Clears the stores, then shows them as loading, and notifies after each stage. Returns false once
// the generation is no longer current, and the caller then has to stop.
bool UserLogParseRepository::resetForRequest(LogParsePlanObserver& observer, std::uint64_t generation) {
    const std::vector<PlanDicObserver*> stores = observer.allStores();
    // A decode of an older request may still run on the worker; it no longer
    // counts as working on these stores (its result will be dropped).
    for (auto* s : stores) s->isParsing = false;
    for (auto* s : stores) s->resetObserverInfo();
    observer.notifyListeners();
    // A listener may have started another request meanwhile.
    if (!isCurrent(&observer, generation)) return false;
    for (auto* s : stores) s->showObserverLoading();
    observer.notifyListeners();
    return isCurrent(&observer, generation);
}

// Runs the same request, decode and result path without a network. The first file of a platform
// counts, and a platform without one gets its final message at once.
void UserLogParseRepository::openLocalLogs(LogParsePlanObserver& observer, const std::string& userId,
                                           const std::vector<LocalLogText>& files) {
    Request& request = beginRequest(observer, userId);
    const std::uint64_t generation = request.generation;
    if (!resetForRequest(observer, generation)) return;
    for (LogPlatform platform : kLogPlatforms) {
        const std::vector<PlanDicObserver*> stores = storesOfPlatform(observer, platform);
        const auto file = std::find_if(files.begin(), files.end(),
                                       [platform](const LocalLogText& f) { return f.platform == platform; });
        if (file == files.end()) {
            showFinalTip(stores, observer, generation, std::string(kNoLogMessage));
        } else {
            // The file was read whole: its "download" is complete.
            const auto size = static_cast<std::int64_t>(file->fileBytes);
            // Both numbers are set to the file size, so a file of 5000 bytes shows as 5000 of 5000
            // received.
            for (auto* s : stores) {
                s->downloadReceived = size;
                s->downloadTotal = size;
            }
            // Copied into the job because the worker may run after this call has returned, when
            // files need not exist any more.
            SharedText text = file->text;
            startDecode(request, platform, file->path, [text] { return text; });
        }
        if (!isCurrent(&observer, generation)) return;
    }
}

void UserLogParseRepository::showFinalTip(const std::vector<PlanDicObserver*>& stores,
                                          LogParsePlanObserver& observer, std::uint64_t generation,
                                          const std::string& tip, const std::string& rtcLogUrl) {
    for (auto* s : stores) {
        s->isParsing = false;
        s->showObserverTipString(tip, TipStatus::message);
        // Showing the tip may lead a listener to start another request; the remaining stores then
        // belong to that one and must keep its state.
        if (!isCurrent(&observer, generation)) return;
        // Overwrites whatever the store held, so parsePlatform() has to pass along the RTC address
        // it has already set.
        s->rtcLogUrl = rtcLogUrl;
    }
    observer.notifyListeners();
}

void UserLogParseRepository::onListFailure(LogParsePlanObserver& observer, std::uint64_t generation,
                                           const std::string& message) {
    debugLog({"errorString", message});
    // Without a list neither platform can go on, so the stores of both get the message.
    showFinalTip(observer.allStores(), observer, generation, message);
}

void UserLogParseRepository::parseIOSLogWithLinkArr(LogParsePlanObserver& observer,
                                                    const std::vector<std::string>& linkArr,
                                                    const std::string& userId) {
    parsePlatform(currentRequest(observer, userId), LogPlatform::iOS, linkArr);
}

void UserLogParseRepository::parseAndroidLogWithLinkArr(LogParsePlanObserver& observer,
                                                        const std::vector<std::string>& linkArr,
                                                        const std::string& userId) {
    parsePlatform(currentRequest(observer, userId), LogPlatform::Android, linkArr);
}

// Chooses the platform's file, replaces any earlier download of it in this request, and starts
// worker and download together. For a download the worker stays in take() until the body is closed
// or cancelled, so it occupies one pool thread for that whole time.
void UserLogParseRepository::parsePlatform(Request& request, LogPlatform platform,
                                           const std::vector<std::string>& linkArr) {
    LogParsePlanObserver& observer = request.observer;
    const std::uint64_t generation = request.generation;
    const std::vector<PlanDicObserver*> stores = storesOfPlatform(observer, platform);
    const PlatformLogLinks links = classifyLogLinks(platform, linkArr);
    if (!links.rtcLogUrl.empty())
        for (auto* s : stores) s->rtcLogUrl = links.rtcLogUrl;

    const std::string url = links.downloadUrl();
    if (url.empty()) {
        // Nothing to download: say so rather than load forever. The RTC
        // archive, if listed, stays reachable for the export.
        debugLog({"no log file listed for ", platformName(platform)});
        showFinalTip(stores, observer, generation, std::string(kNoLogMessage), links.rtcLogUrl);
        return;
    }

    const std::size_t i = index(platform);
    // Old and new download share a generation, so isCurrent() could not tell them apart.
    // Cancelling the old one silences its blocks, and cancelling its body frees the worker waiting
    // on it.
    if (LogDownload* old = request.downloads[i]) {
        old->cancel();
        old->deleteLater();
    }
    if (request.bodies[i]) request.bodies[i]->cancel();
    auto* download = new LogDownload(m_network, url, links.downloadIsArchive(), &request);
    // The body is inflated on a worker while it downloads; the worker goes on
    // to decode the text once the download has passed its checks.
    auto body = std::make_shared<StreamedBody>(m_options.maxLogTextBytes);
    request.downloads[i] = download;
    request.bodies[i] = body;
    // Makes the first progress report of the new download notify at once, whatever the previous
    // one left on the clock.
    request.progressClock[i].invalidate();
    download->setStallTimeoutMs(m_options.stallTimeoutMs);
    download->setMaxBytes(m_options.maxLogTextBytes);
    LogParsePlanObserver* target = &observer;
    download->progressBlock = [this, target, generation, platform](std::int64_t received,
                                                                   std::int64_t total) {
        if (!isCurrent(target, generation)) return;
        onProgress(*m_requests.at(target), platform, received, total);
    };
    download->pieceBlock = [body](QByteArray piece) { body->push(std::move(piece)); };
    download->spareBlock = [body] { return body->spare(); };
    download->failureBlock = [this, target, generation, platform, url, body](const std::string& reason) {
        // Comes before the isCurrent() check, so the waiting worker is released even when the
        // request has been replaced.
        body->cancel();
        if (!isCurrent(target, generation)) return;
        onDownloadFailure(*target, generation, platform, url, reason);
    };
    download->successBlock = [this, target, generation, platform, body](const std::shared_ptr<TextBuffer>&) {
        // showParsing() notifies listeners and can lose the request in doing so; the body is then
        // cancelled instead of closed. Until close() the worker may inflate but cannot return from
        // take(), so decoding starts only after the panels show it.
        if (!isCurrent(target, generation) || !showParsing(*m_requests.at(target), platform)) {
            body->cancel();
            return;
        }
        body->close();
    };
    // Queued before the transfer starts, so inflating can begin with the first piece. If the pool
    // is busy, the pieces wait in the body.
    launchDecode(request, platform, url, [body] { return body->take(); });
    download->start();
}

void UserLogParseRepository::onProgress(Request& request, LogPlatform platform, std::int64_t received,
                                        std::int64_t total) {
    const std::vector<PlanDicObserver*> stores = storesOfPlatform(request.observer, platform);
    // The counts are stored on every report and only the notifications are thinned out. With an
    // interval of 100 ms, reports at 0, 40, 90 and 120 ms notify at 0 and 120, and the last of
    // these shows the newest counts.
    for (auto* s : stores) {
        s->downloadReceived = received;
        s->downloadTotal = total;
    }
    QElapsedTimer& clock = request.progressClock[index(platform)];
    if (clock.isValid() && clock.elapsed() < m_options.progressIntervalMs) return;
    clock.start();
    for (auto* s : stores) s->notifyListeners();
}

// Serves both failed transfers and bodies refused by the decoder. The stores get one fixed
// message; the particular reason goes to the debug log.
void UserLogParseRepository::onDownloadFailure(LogParsePlanObserver& observer, std::uint64_t generation,
                                               LogPlatform platform, const std::string& url,
                                               const std::string& reason) {
    showFinalTip(storesOfPlatform(observer, platform), observer, generation,
                 std::string(kDownloadFailedMessage));
    debugLog({"url获取data数据出错", url});
    debugLog({"log download of ", platformName(platform), " failed: ", reason});
}

// Marks all stores of the platform before notifying the first, so a listener sees them in the same
// state. False means that the request was replaced or cancelled meanwhile.
bool UserLogParseRepository::showParsing(Request& request, LogPlatform platform) {
    const std::vector<PlanDicObserver*> stores = storesOfPlatform(request.observer, platform);
    for (auto* s : stores) s->isParsing = true;
    // The panels show that the platform is being decoded.
    for (auto* s : stores) s->notifyListeners();
    return isCurrent(&request.observer, request.generation);
}

// For text that is already complete. A download calls launchDecode() directly and shows parsing
// later, from its success block.
void UserLogParseRepository::startDecode(Request& request, LogPlatform platform, const std::string& url,
                                         std::function<SharedText()> makeText) {
    if (!showParsing(request, platform)) return;
    launchDecode(request, platform, url, std::move(makeText));
}

void UserLogParseRepository::launchDecode(Request& request, LogPlatform platform, const std::string& url,
                                          std::function<SharedText()> makeText) {
    // The job gets copies and no reference to the Request, which may be deleted while the worker
    // runs. The observer pointer is not used on the worker; finishDecode() checks it back on the
    // stores' thread.
    LogParsePlanObserver* target = &request.observer;
    const std::uint64_t generation = request.generation;
    const std::string userId = request.userId;
    const std::function<void()> hook = m_options.beforeDecode;
    const DecodeSplit split = m_options.decodeSplit;
    startPoolJob(m_pool, [this, target, generation, platform, url, userId, hook, split,
                          makeText = std::move(makeText)] {
        auto outcome = std::make_shared<DecodeOutcome>();
        try {
            // For a download this blocks until the body is closed or cancelled, and throws when it
            // is refused; for a local file it returns at once.
            SharedText text = makeText();
            // Cancelled: nothing is to be reported.
            if (!text) return;
            if (hook) hook();
            outcome->result =
                std::make_shared<PlatformDecodeResult>(decodePlatform(platform, text, userId, {}, split));
            // The session lists' first analyses, here rather than on the
            // window's thread when the lists are built.
            prepareSessionAnalyses(*outcome->result);
        } catch (const std::exception& e) {
            // prepareSessionAnalyses() can throw after the result was set. Clearing it makes
            // finishDecode() take the failure path instead of applying a half-prepared result.
            outcome->result.reset();
            outcome->error = e.what();
        }
        // Back to the thread that owns the stores; the result changes threads
        // under the mailbox's lock and is destroyed there. This object waits
        // for its decodes before the mailbox goes.
        m_mailbox.post([this, target, generation, platform, url, outcome = std::move(outcome)] {
            finishDecode(target, generation, platform, url, outcome);
        });
    });
}

void UserLogParseRepository::finishDecode(LogParsePlanObserver* observer, std::uint64_t generation,
                                          LogPlatform platform, const std::string& url,
                                          const std::shared_ptr<DecodeOutcome>& outcome) {
    if (!isCurrent(observer, generation)) {
        debugLog({"dropped the ", platformName(platform), " decode of an older request"});
        return;
    }
    // Reached only for a current request, so the failure message cannot overwrite the state of a
    // newer one.
    if (!outcome->result) {
        onDownloadFailure(*observer, generation, platform, url, "body refused: " + outcome->error);
        return;
    }
    const std::vector<PlanDicObserver*> stores = storesOfPlatform(*observer, platform);
    const std::string& userId = m_requests.at(observer)->userId;
    for (auto* s : stores) s->userId = userId;
    // The numeric value of each ClientApp picks its store, so stores must hold one entry per app
    // in that order.
    for (ClientApp app : kClientApps)
        applyDecodeResult(*stores[static_cast<std::size_t>(app)], *outcome->result, app);
    // Cleared on all stores before the notifications below, so a listener of one store doesn't
    // find another still marked as parsing.
    for (auto* s : stores) s->isParsing = false;
    observer->notifyListeners();
    for (auto* s : stores) s->notifyListeners();
}

}  // namespace pellomar
