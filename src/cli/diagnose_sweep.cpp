// diagnose --users: the window's request flow for many users of one day, a few
// at a time in one event loop. Each user in flight has a holder of its own
// (six stores), a repository and the request form's state holder; when every
// store of the user is final its findings are read, its line is written and
// flushed, everything of it is freed, and the next user starts.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/bloc/user_input_view_state.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "app/settings/app_settings.h"
#include "cli_args.h"
#include "commands.h"
#include "decode_command.h"
#include "diagnose_command.h"
#include "diagnose_report.h"
#include "request_state.h"
#include "utils/body_decode.h"

namespace pellomar::cli {

namespace {

// One user in flight. Members are destroyed bottom up: the listeners first,
// the holder last.
struct UserRun {
    std::size_t index = 0;
    std::unique_ptr<LogParsePlanObserver> holder = std::make_unique<LogParsePlanObserver>();
    std::unique_ptr<UserLogParseRepository> repository;
    std::unique_ptr<UserInputBloc> bloc;
    std::unique_ptr<UserInputViewState> form;
    std::unique_ptr<QTimer> deadline;
    std::vector<Observable::Subscription> subscriptions;
    bool started = false;
    bool ending = false;
    std::optional<std::string> failure;  // set when the run ends without final stores
};

class Sweep {
  public:
    Sweep(QCoreApplication& app, LogFetchOptions options, std::string date, std::vector<UserLine> users,
          const DiagnoseSweep& s)
        : m_app(app),
          m_options(std::move(options)),
          m_date(std::move(date)),
          m_users(std::move(users)),
          m_jobs(s.jobs),
          m_deadlineSeconds(s.deadlineSeconds) {}

    // Runs every user; the exit code.
    int run() {
        startMore();
        if (m_done < m_users.size()) m_app.exec();
        return m_good > 0 ? 0 : 1;
    }

  private:
    void startMore() {
        while (m_running.size() < m_jobs && m_next < m_users.size()) start(m_next++);
    }

    void start(std::size_t index) {
        auto owned = std::make_unique<UserRun>();
        UserRun* run = owned.get();
        m_running.push_back(std::move(owned));
        run->index = index;
        run->repository = std::make_unique<UserLogParseRepository>(m_options);
        run->bloc = std::make_unique<UserInputBloc>(*run->holder, *run->repository);
        run->form = std::make_unique<UserInputViewState>(*run->bloc);
        auto check = [this, run] { onChange(*run); };
        run->subscriptions.push_back(run->holder->subscribe(check));
        for (auto* s : run->holder->allStores()) run->subscriptions.push_back(s->subscribe(check));
        run->deadline = std::make_unique<QTimer>();
        run->deadline->setSingleShot(true);
        QObject::connect(run->deadline.get(), &QTimer::timeout, &m_app, [this, run] {
            end(*run, "no final state after " + std::to_string(m_deadlineSeconds) + " s");
        });
        run->deadline->start(m_deadlineSeconds * 1000);

        // The form's own validation and the state holder, as in the window.
        run->form->userIdText = m_users[index].userId;
        run->form->dateText = m_date;
        run->form->onStartPressed();
        run->started = true;
        if (const auto* refused = std::get_if<LogParseErrorState>(&run->bloc->state())) {
            end(*run, refused->message);
            return;
        }
        onChange(*run);
    }

    void onChange(UserRun& run) {
        if (run.started && !run.ending && allFinished(*run.holder)) end(run, std::nullopt);
    }

    // The stores may be inside a notification of the repository: the run is
    // completed and freed from the event loop.
    void end(UserRun& run, std::optional<std::string> failure) {
        if (run.ending) return;
        run.ending = true;
        run.failure = std::move(failure);
        UserRun* target = &run;
        QTimer::singleShot(0, &m_app, [this, target] { complete(*target); });
    }

    void complete(UserRun& run) {
        run.deadline->stop();
        run.repository->cancel(*run.holder);
        const UserLine& user = m_users[run.index];
        SweepVerdict verdict;
        if (run.failure) {
            verdict = {SweepStatus::error, *run.failure};
        } else {
            verdict = sweepVerdict(*run.holder);
        }
        for (LogPlatform platform : kLogPlatforms)
            for (PlanDicObserver* store : run.holder->storesOf(platform)) prepareDiagnosis(*store, platform);
        std::string line = sweepLine(user.userId, m_date, verdict, run.holder.get());
        line += '\n';
        // Each line reaches its reader whole and at once, whatever happens later.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);

        ++m_done;
        if (verdict.status != SweepStatus::error) ++m_good;
        std::fprintf(stderr, "pellomar-cli: diagnose: %zu/%zu (%s: %s)\n", m_done, m_users.size(),
                     user.userId.c_str(), std::string(sweepStatusKey(verdict.status)).c_str());
        std::fflush(stderr);

        for (auto it = m_running.begin(); it != m_running.end(); ++it)
            if (it->get() == &run) {
                m_running.erase(it);
                break;
            }
        startMore();
        if (m_done == m_users.size()) m_app.quit();
    }

    QCoreApplication& m_app;
    const LogFetchOptions m_options;
    const std::string m_date;
    const std::vector<UserLine> m_users;
    const unsigned m_jobs;
    const int m_deadlineSeconds;
    std::vector<std::unique_ptr<UserRun>> m_running;
    std::size_t m_next = 0;
    std::size_t m_done = 0;
    std::size_t m_good = 0;
};

std::string readUsersFile(const std::string& path) {
    try {
        TextBuffer buffer =
            path == "-" ? readStreamBuffer(0) : readFileBuffer(path.c_str(), commandFileRead());
        return std::string(buffer.view());
    } catch (const std::exception& e) {
        throw UsageError("cannot read the users file: " + std::string(e.what()));
    }
}

}  // namespace

int runDiagnoseSweep(const DiagnoseSweep& s) {
    // The date as the form takes it, checked once for every user.
    const std::string today = todayText();
    const UserInputEvent probe = parseInputEvent("0", s.date, today);
    if (const auto* refused = std::get_if<InputParseErrorEvent>(&probe)) throw UsageError(refused->message);
    const std::string date = std::get<InputParsePressEvent>(probe).date;
    std::optional<AddressCheck> service;
    if (s.service) {
        service = checkServiceAddress(ServiceAddress::logService, QString::fromStdString(*s.service));
        if (!service->ok())
            throw UsageError("--service must be an http or https address: a host, an optional port, no path");
    }

    const std::string text = readUsersFile(s.usersFile);
    const std::string shownPath = s.usersFile == "-" ? "standard input" : s.usersFile;
    UsersList list = parseUsersList(text, [&](const std::string& userId) -> std::optional<std::string> {
        const UserInputEvent event = parseInputEvent(userId, date, today);
        if (const auto* refused = std::get_if<InputParseErrorEvent>(&event)) return refused->message;
        return std::nullopt;
    });
    for (const RefusedUserLine& bad : list.refused)
        std::fprintf(stderr, "pellomar-cli: diagnose: %s:%zu: skipped (%s): \"%s\"\n", shownPath.c_str(),
                     bad.line, bad.reason.c_str(), bad.text.c_str());
    if (list.users.empty()) {
        // Nothing to sweep is no failure: a part of a split list may be empty.
        std::fprintf(stderr, "pellomar-cli: diagnose: %s holds no user ID; nothing to do\n",
                     shownPath.c_str());
        return 0;
    }

    static int qtArgc = 1;
    static char qtArg0[] = "pellomar-cli";
    static char* qtArgv[] = {qtArg0, nullptr};
    QCoreApplication app(qtArgc, qtArgv);

    AppSettings settings;
    LogFetchOptions options = settings.logFetchOptions();
    if (service) options.serviceUrl = service->address;
    loadConfiguration(s.configDir);

    Sweep sweep(app, std::move(options), date, std::move(list.users), s);
    return sweep.run();
}

}  // namespace pellomar::cli
