#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logparse/http/parse_http_manager.h"
#include "app/logparse/repository/local_log_files.h"
#include "app/logparse/repository/log_download.h"
#include "app/logparse/repository/streamed_body.h"
#include "app/utils/thread_mailbox.h"
#include "app/utils/utils.h"
#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/log_plan_manager.h"

namespace pellomar {

inline constexpr std::string_view kDownloadFailedMessage = "加载失败 请重试";

// What the request flow takes from the settings (and tests shorten).
struct LogFetchOptions {
    // Base address of the log-list service.
    QString serviceUrl = QStringLiteral("http://127.0.0.1:18640");
    // The whole list request gives up after this long.
    int listTimeoutMs = ParseHttpManager::kDefaultTimeoutMs;
    // A download that receives nothing for this long has failed.
    int stallTimeoutMs = LogDownload::kDefaultStallTimeoutMs;
    // Largest download and largest decompressed text accepted.
    std::uint64_t maxLogTextBytes = Utils::kDefaultMaxLogTextBytes;
    // Download progress notifies the stores at most this often.
    int progressIntervalMs = 100;
    // How a decode uses the cores (by default: every core, parts chosen from
    // the text's size). Tests cut small texts into small parts.
    DecodeSplit decodeSplit;
    // Runs on the worker before a body is decoded. Tests hold a decode here to
    // start a newer request in the meantime; empty otherwise.
    std::function<void()> beforeDecode;
};

// The request flow: resets the six stores, asks the log-list service for the
// day's files, downloads one log per platform while a worker thread inflates
// it as it arrives and, once the whole body has passed its checks, decodes
// it, then applies the results to the stores on this object's thread and
// notifies the holder, then the platform's DV, SL and BK stores.
//
// Each getLogData starts a new generation for its holder: replies, downloads
// and decode results of an older one are dropped, so two users' or days' logs
// never mix. Everything but the decode runs on the event loop of the thread
// that owns this object (the UI thread); the stores are only touched there.
class UserLogParseRepository : public QObject {
    Q_OBJECT
  public:
    explicit UserLogParseRepository(LogFetchOptions options = {}, QObject* parent = nullptr);
    // Drops every request and waits for decodes still running on the worker.
    ~UserLogParseRepository() override;

    const LogFetchOptions& options() const { return m_options; }
    void setOptions(LogFetchOptions options) { m_options = std::move(options); }

    // Starts a request for the user and the day (yyyyMMdd) and returns once the
    // list request is on its way. `observer` must outlive the request (or be
    // cancelled first).
    virtual void getLogData(LogParsePlanObserver& observer, const std::string& userId,
                            const std::string& date);

    // Local files instead of a request: starts a new generation, resets and
    // loads the six stores like getLogData, shows each file's size as its
    // download, then decodes the texts (already read and checked, at most one
    // per platform) on the worker. A platform without a file gets the tip
    // "未查询到相关日志". No RTC address is set.
    virtual void openLocalLogs(LogParsePlanObserver& observer, const std::string& userId,
                               const std::vector<LocalLogText>& files);

    // One platform's part of the current request of `observer`: classify the
    // addresses, download the log file, decode it. Called by getLogData for
    // each platform. Called directly for another user than the current
    // request's, it starts a new generation (without resetting the stores).
    void parseIOSLogWithLinkArr(LogParsePlanObserver& observer, const std::vector<std::string>& linkArr,
                                const std::string& userId);
    void parseAndroidLogWithLinkArr(LogParsePlanObserver& observer, const std::vector<std::string>& linkArr,
                                    const std::string& userId);

    // Ends the holder's request: whatever of it is still to come is dropped.
    void cancel(LogParsePlanObserver& observer);
    // The holder's current generation (0 before its first request).
    std::uint64_t generation(const LogParsePlanObserver& observer) const;
    // Blocks until no decode runs on the worker (shutdown, tests). Results
    // still to be applied arrive through the event loop.
    void waitForDecodes();

    QNetworkAccessManager& network() { return m_network; }

  private:
    class Request;

    Request& beginRequest(LogParsePlanObserver& observer, const std::string& userId);
    Request& currentRequest(LogParsePlanObserver& observer, const std::string& userId);
    bool isCurrent(const LogParsePlanObserver* observer, std::uint64_t generation) const;
    void retire(Request* request);

    // Gives each store the tip (status 2) and then notifies the holder; stops
    // early when a listener started a newer request meanwhile.
    void showFinalTip(const std::vector<PlanDicObserver*>& stores, LogParsePlanObserver& observer,
                      std::uint64_t generation, const std::string& tip, const std::string& rtcLogUrl = {});
    void onListFailure(LogParsePlanObserver& observer, std::uint64_t generation, const std::string& message);
    void parsePlatform(Request& request, LogPlatform platform, const std::vector<std::string>& linkArr);
    // Resets the stores and puts them into loading; false when a listener
    // started a newer request meanwhile.
    bool resetForRequest(LogParsePlanObserver& observer, std::uint64_t generation);
    void onProgress(Request& request, LogPlatform platform, std::int64_t received, std::int64_t total);
    void onDownloadFailure(LogParsePlanObserver& observer, std::uint64_t generation, LogPlatform platform,
                           const std::string& url, const std::string& reason);
    // Puts the platform's stores into decoding and notifies them; false when
    // a listener started a newer request meanwhile.
    bool showParsing(Request& request, LogPlatform platform);
    // showParsing, then launchDecode.
    void startDecode(Request& request, LogPlatform platform, const std::string& url,
                     std::function<SharedText()> makeText);
    // `makeText` runs on the worker and gives the text to decode (or throws
    // with the reason it cannot; nullptr when the text was cancelled, which
    // reports nothing). The result is applied on this object's thread.
    void launchDecode(Request& request, LogPlatform platform, const std::string& url,
                      std::function<SharedText()> makeText);
    struct DecodeOutcome;
    void finishDecode(LogParsePlanObserver* observer, std::uint64_t generation, LogPlatform platform,
                      const std::string& url, const std::shared_ptr<DecodeOutcome>& outcome);

    LogFetchOptions m_options;
    QNetworkAccessManager m_network;
    std::unordered_map<const LogParsePlanObserver*, Request*> m_requests;
    std::uint64_t m_nextGeneration = 0;
    QThreadPool m_pool;
    // Decode results on their way from the workers to this object's thread.
    ThreadMailbox m_mailbox{this};
};

// The platform's three stores in DV, SL, BK order.
std::vector<PlanDicObserver*> storesOfPlatform(LogParsePlanObserver& observer, LogPlatform platform);

}  // namespace pellomar
