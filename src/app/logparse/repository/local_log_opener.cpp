/*
 * Carries one set of files from disk to the state holder in steps: open starts a thread, onRead
 * takes its result, askNext settles ambiguous files one by one, and finish sends the event. A
 * shared Pending travels through these steps, written first by the worker and, after the mailbox
 * post, by this object's callbacks. Time can pass between steps, so they compare two generation
 * numbers and drop an open that has been overtaken. Callbacks may start another open, which is why
 * the check is repeated.
 */
#include "app/logparse/repository/local_log_opener.h"

#include <algorithm>
#include <cctype>

#include "app/logparse/repository/user_log_parse_repository.h"

namespace pellomar {

inline constexpr const char* kNoUserReason = "文件名和日志里都没有用户ID，请先在表单中填写用户ID";

struct LocalLogOpener::Pending {
    std::vector<std::string> paths;
    std::string formUserId;
    // The request generation when the open began: a request started since
    // then wins over these files.
    std::uint64_t requestGeneration = 0;
    LocalLogRead read;
    std::vector<std::optional<LogPlatform>> chosen;
};

// The name is only a suggestion for the chooser and never decides by itself. Folders are ignored,
// "App-iOS.log" suggests iOS, and a name with both words or neither suggests nothing.
std::optional<LogPlatform> platformFromFileName(const std::string& path) {
    std::string name = localLogFileName(path);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool ios = name.find("ios") != std::string::npos;
    const bool android = name.find("android") != std::string::npos;
    if (ios == android) return std::nullopt;
    return ios ? LogPlatform::iOS : LogPlatform::Android;
}

LocalLogOpener::LocalLogOpener(UserInputBloc& bloc, UserLogParseRepository& repository, QObject* parent)
    : QObject(parent), m_bloc(bloc), m_repository(repository) {}

// The threads must be joined here: they use this object, and destroying a std::thread that is
// still joinable ends the program.
LocalLogOpener::~LocalLogOpener() {
    waitForReads();
}

void LocalLogOpener::waitForReads() {
    for (Reader& r : m_readers) r.thread.join();
    m_readers.clear();
}

// Joins just the threads that have set their flag, so a new open does not wait for a slow older
// read. The flag is set as the worker's last step, which keeps such a join short.
void LocalLogOpener::joinFinishedReaders() {
    for (auto it = m_readers.begin(); it != m_readers.end();) {
        if (!it->done->load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = m_readers.erase(it);
    }
}

// Both numbers must match: the first changes with a newer open, the second with a request started
// elsewhere. If open 1 is still reading when open 2 begins, m_generation is 2 and the result of
// open 1 is dropped.
bool LocalLogOpener::isCurrent(std::uint64_t generation, const Pending& pending) const {
    return generation == m_generation &&
           m_repository.generation(m_bloc.logParsePlanObserver) == pending.requestGeneration;
}

void LocalLogOpener::open(std::vector<std::string> paths, std::string formUserId) {
    if (paths.empty()) return;
    const std::uint64_t generation = ++m_generation;
    auto pending = std::make_shared<Pending>();
    pending->paths = std::move(paths);
    pending->formUserId = std::move(formUserId);
    pending->requestGeneration = m_repository.generation(m_bloc.logParsePlanObserver);
    if (onReadingStarted) onReadingStarted(pending->paths);
    // Copied on this thread, so a later change of the member neither affects nor races with the
    // running read.
    const std::uint64_t maxBytes = this->maxBytes;
    joinFinishedReaders();
    auto done = std::make_shared<std::atomic<bool>>(false);
    const ThreadMailbox::Sender mailbox = m_mailbox.sender();
    std::thread thread([this, generation, pending, maxBytes, done, mailbox] {
        // The entries are searched for a user only when the form gave none, as the form's user ID
        // would take precedence anyway.
        pending->read = readLocalLogFiles(pending->paths, maxBytes, pending->formUserId.empty());
        // The read files change threads under the mailbox's lock.
        mailbox.post([this, generation, pending] { onRead(generation, pending); });
        done->store(true);
    });
    m_readers.push_back(Reader{std::move(thread), std::move(done)});
}

void LocalLogOpener::refuse(const LocalLogRefusal& refusal) {
    if (onRefused) onRefused(refusal);
}

void LocalLogOpener::onRead(std::uint64_t generation, std::shared_ptr<Pending> pending) {
    // Only the open number is compared here: a request started meanwhile drops the files, but the
    // reading note must still end. When a newer open has taken over, its own result ends the note.
    if (generation == m_generation && onReadingFinished) onReadingFinished();
    if (!isCurrent(generation, *pending)) return;
    if (pending->read.refusal) {
        refuse(*pending->read.refusal);
        return;
    }
    // Sized to match the files, so that the answers below can be stored by index.
    pending->chosen.assign(pending->read.files.size(), std::nullopt);
    askNext(generation, std::move(pending), 0);
}

// Looks for the next ambiguous file from `from` on and continues from its answer, so one question
// is open at a time. With an ambiguous first file and a clear second one, the chooser is asked for
// index 0, the answer resumes at 1, and finish runs.
void LocalLogOpener::askNext(std::uint64_t generation, std::shared_ptr<Pending> pending, std::size_t from) {
    const std::vector<LocalLogFile>& files = pending->read.files;
    std::size_t i = from;
    while (i < files.size() && files[i].kind != LogTextKind::ambiguous) ++i;
    if (i == files.size() || !chooser) {
        // Without a chooser an ambiguous file stays undecided and is refused.
        finish(generation, pending);
        return;
    }
    // A copy of its own, because pending moves into the answer callback, and the chooser decides
    // how long that is kept.
    const std::string path = files[i].path;
    chooser(path, platformFromFileName(path),
            [this, generation, pending = std::move(pending), i](std::optional<LogPlatform> platform) {
                if (!isCurrent(generation, *pending)) return;
                // Cancelled: the files are not opened and nothing changes.
                if (!platform) return;
                pending->chosen[i] = platform;
                askNext(generation, pending, i + 1);
            });
}

void LocalLogOpener::finish(std::uint64_t generation, const std::shared_ptr<Pending>& pending) {
    if (!isCurrent(generation, *pending)) return;
    const std::vector<LocalLogFile>& files = pending->read.files;
    LocalLogAssignment assignment = assignLocalLogPlatforms(files, pending->chosen);
    if (assignment.refusal) {
        refuse(*assignment.refusal);
        return;
    }
    const std::string userId = localLogUserId(files, pending->formUserId, pending->read.userIdFromEntries);
    if (userId.empty()) {
        // front() is valid here: open ignores an empty list of paths, and a read without refusal
        // yields one file per path.
        refuse(LocalLogRefusal{files.front().path, kNoUserReason});
        return;
    }
    // Takes the day from the first file whose name has one, the same file localLogUserId takes the
    // user from, so the two belong together. It stays empty when no name gives a day.
    std::string date;
    for (const LocalLogFile& f : files)
        if (f.nameParts) {
            date = f.nameParts->date;
            break;
        }
    if (onUserIdResolved) onUserIdResolved(userId, date);
    // The form's listeners ran; nothing may have replaced this open, but be
    // sure before the stores are reset.
    if (!isCurrent(generation, *pending)) return;
    m_bloc.add(LocalLogOpenEvent{userId, std::move(assignment.texts)});
}

}  // namespace pellomar
