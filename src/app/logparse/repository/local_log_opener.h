#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/local_log_files.h"
#include "app/utils/thread_mailbox.h"
#include "app/utils/utils.h"

namespace pellomar {

class UserLogParseRepository;

// Opens log files from disk as a request: reads and checks them on a worker,
// asks for the platform of a file whose content has lines of both, settles
// the user ID, then hands the texts to the parse-request state holder, which
// resets the stores and decodes them like downloads.
//
// Nothing is changed before every file has been read and checked: a refused
// set only reports its refusal. A newer open, or a request started while the
// files were being read, wins: the older open is dropped.
class LocalLogOpener : public QObject {
    Q_OBJECT
  public:
    // Asks which platform the file is (`suggestion` from its name, if any);
    // `answer` gets nothing when the engineer cancels. May answer later.
    using PlatformChooser = std::function<void(const std::string& path, std::optional<LogPlatform> suggestion,
                                               std::function<void(std::optional<LogPlatform>)> answer)>;

    LocalLogOpener(UserInputBloc& bloc, UserLogParseRepository& repository, QObject* parent = nullptr);
    // Waits for a read still running on the worker.
    ~LocalLogOpener() override;

    // Without a chooser, a file of both platforms is refused.
    PlatformChooser chooser;
    // A set of files was refused (the stores are as they were).
    std::function<void(const LocalLogRefusal&)> onRefused;
    // Reading started / ended (either way), for a note while it runs.
    std::function<void(const std::vector<std::string>& paths)> onReadingStarted;
    std::function<void()> onReadingFinished;
    // The user (and the day, when a file name gives one; else "") the files
    // are read for, just before the stores are reset; the form shows them.
    std::function<void(const std::string& userId, const std::string& date)> onUserIdResolved;
    // Largest text accepted, as for downloads.
    std::uint64_t maxBytes = Utils::kDefaultMaxLogTextBytes;

    // Starts reading; returns at once. `formUserId` is the form's user ID.
    void open(std::vector<std::string> paths, std::string formUserId);
    // Blocks until no read runs on the worker (tests, shutdown). Results
    // still to be handled arrive through the event loop.
    void waitForReads();

  private:
    struct Pending;
    void onRead(std::uint64_t generation, std::shared_ptr<Pending> pending);
    void askNext(std::uint64_t generation, std::shared_ptr<Pending> pending, std::size_t from);
    void finish(std::uint64_t generation, const std::shared_ptr<Pending>& pending);
    bool isCurrent(std::uint64_t generation, const Pending& pending) const;
    void refuse(const LocalLogRefusal& refusal);

    UserInputBloc& m_bloc;
    UserLogParseRepository& m_repository;
    std::uint64_t m_generation = 0;
    // Results come back to this object's thread through it.
    ThreadMailbox m_mailbox;
    // One thread per read (opening files is rare). A thread of its own, not
    // a pool's: its start hands the job over in a way the race checker sees.
    struct Reader {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Reader> m_readers;
    void joinFinishedReaders();
};

// "ios" or "android" in a file's name (letter case ignored), when only one of
// them is there.
std::optional<LogPlatform> platformFromFileName(const std::string& path);

}  // namespace pellomar
