#include "watch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/atomicfile.h"
#include "processing/inputlist.h"

namespace papyrion {

namespace fs = std::filesystem;

namespace {

// The write end of the stop pipe, for the signal handler.
int stop_pipe_write = -1;
volatile sig_atomic_t stop_requested = 0;

void OnStop(int) {
    const int saved = errno;
    stop_requested = 1;
    const char byte = 1;
    // Only the write is safe here; a full pipe already wakes the loop.
    if (stop_pipe_write >= 0) {
        [[maybe_unused]] const ssize_t ignored = write(stop_pipe_write, &byte, 1);
    }
    errno = saved;
}

// SIGTERM and SIGINT request a stop for the life of the watch; the handlers
// that were there before come back at its end.
class StopSignals {
  public:
    StopSignals() {
        if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
        stop_requested = 0;
        stop_pipe_write = pipe_[1];
        struct sigaction action = {};
        action.sa_handler = OnStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, &old_term_);
        sigaction(SIGINT, &action, &old_int_);
    }
    ~StopSignals() {
        sigaction(SIGTERM, &old_term_, nullptr);
        sigaction(SIGINT, &old_int_, nullptr);
        stop_pipe_write = -1;
        for (const int fd : pipe_) {
            if (fd >= 0) close(fd);
        }
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    int ReadFd() const { return pipe_[0]; }
    bool Requested() const { return stop_requested != 0; }

  private:
    int pipe_[2] = {-1, -1};
    struct sigaction old_term_ = {};
    struct sigaction old_int_ = {};
};

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// A file as it was when it was processed: written anew, it is another file.
struct Identity {
    std::string name;
    long long size = 0;
    long long mtime_ns = 0;
    bool operator<(const Identity& other) const {
        return std::tie(name, size, mtime_ns) < std::tie(other.name, other.size, other.mtime_ns);
    }
};

std::optional<Identity> IdentityOf(const std::string& folder, const std::string& name) {
    struct stat info = {};
    if (stat((folder + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return Identity{
        name, static_cast<long long>(info.st_size),
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

// Whether some process still has the file open for writing: the kernel
// refuses a read lease then. A file we may not lease (another owner) or on
// a file system without leases counts as closed; its close event came.
bool OpenForWriting(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool busy = false;
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        fcntl(fd, F_SETLEASE, F_UNLCK);
    } else {
        busy = errno == EAGAIN;
    }
    close(fd);
    return busy;
}

// The files processed in one watched folder, kept in the application data
// folder (one file per watched folder, named by a hash of its path) so that
// a restarted watch does not take them again. Lines: size;mtime_ns;name.
class ProcessedRecord {
  public:
    ProcessedRecord(const std::string& data_folder, const std::string& folder) : folder_(folder) {
        // FNV-1a: stable across builds, unlike std::hash.
        std::uint64_t hash = 1469598103934665603ULL;
        for (const unsigned char c : folder) hash = (hash ^ c) * 1099511628211ULL;
        char name[40];
        std::snprintf(name, sizeof name, "%016llx.txt", static_cast<unsigned long long>(hash));
        file_ = fs::path(data_folder) / "Watch" / name;
        Load();
    }

    bool Contains(const Identity& identity) const { return done_.count(identity) > 0; }

    void Add(const Identity& identity) {
        if (!done_.insert(identity).second) return;
        // A name with a line break stays in memory only.
        if (identity.name.find('\n') != std::string::npos) return;
        std::error_code ec;
        fs::create_directories(file_.parent_path(), ec);
        const bool fresh = !fs::exists(file_, ec);
        const int fd = open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::string line = (fresh ? Header() : std::string()) + Line(identity);
        [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
        close(fd);
    }

  private:
    std::string Header() const { return "# " + folder_ + "\n"; }

    static std::string Line(const Identity& identity) {
        return std::to_string(identity.size) + ";" + std::to_string(identity.mtime_ns) + ";" +
               identity.name + "\n";
    }

    // Keeps only the files that are still there as they were, and writes the
    // record back that short.
    void Load() {
        std::ifstream in(file_, std::ios::binary);
        if (!in) return;
        std::string line;
        std::getline(in, line);  // the folder, for a reader
        while (std::getline(in, line)) {
            const std::size_t first = line.find(';');
            const std::size_t second =
                first == std::string::npos ? first : line.find(';', first + 1);
            if (second == std::string::npos) continue;
            Identity identity;
            try {
                identity.size = std::stoll(line.substr(0, first));
                identity.mtime_ns = std::stoll(line.substr(first + 1, second - first - 1));
            } catch (const std::exception&) {
                continue;
            }
            identity.name = line.substr(second + 1);
            const auto now = IdentityOf(folder_, identity.name);
            if (now && !(*now < identity) && !(identity < *now)) done_.insert(identity);
        }
        std::string content = Header();
        for (const Identity& identity : done_) content += Line(identity);
        ReplaceFileContent(file_, content);
    }

    std::string folder_;
    fs::path file_;
    std::set<Identity> done_;
};

// Moves `path` into `failed` under its name or, when that is taken, the
// first free "name (n).ext"; never over another file. The new path, or ""
// with `error` set.
std::string MoveInto(const std::string& path, const std::string& failed, std::string& error) {
    if (mkdir(failed.c_str(), 0777) != 0 && errno != EEXIST) {
        error = failed + ": " + std::strerror(errno);
        return {};
    }
    const fs::path name = fs::path(path).filename();
    for (int n = 1; n < 10000; ++n) {
        const std::string target = failed + "/" +
                                   (n == 1 ? name.string()
                                           : name.stem().string() + " (" + std::to_string(n) + ")" +
                                                 name.extension().string());
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return target;
        }
        if (errno != EEXIST) {
            error = target + ": " + std::strerror(errno);
            return {};
        }
    }
    error = failed + ": no free name";
    return {};
}

class Watch {
  public:
    Watch(std::string folder, RunState& state, ProcessingRun& run, const SortedPathList& mailed,
          UserInterface& ui)
        : folder_(std::move(folder)),
          state_(state),
          run_(run),
          mailed_(mailed),
          ui_(ui),
          record_(state.Dir(), folder_) {}

    int Run() {
        const FileDescriptor inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (inotify.Get() < 0 || inotify_add_watch(inotify.Get(), folder_.c_str(),
                                                   IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF |
                                                       IN_MOVE_SELF | IN_ONLYDIR) < 0) {
            ui_.ShowError("cannot watch " + folder_ + ": " + std::strerror(errno));
            return 1;
        }
        // The watch stands before the folder is read, so that no file
        // written in between is missed; one seen twice is taken once.
        ui_.ShowMessage("watching " + folder_);
        EnqueueFolder();
        while (!stop_.Requested()) {
            if (!ReadEvents(inotify.Get())) {
                ui_.ShowError("the watched folder is gone: " + folder_);
                return 1;
            }
            if (queue_.empty()) {
                std::array<pollfd, 2> fds = {pollfd{inotify.Get(), POLLIN, 0},
                                             pollfd{stop_.ReadFd(), POLLIN, 0}};
                poll(fds.data(), stop_.ReadFd() >= 0 ? 2 : 1, -1);
                continue;
            }
            const std::string name = queue_.front();
            queue_.pop_front();
            queued_.erase(name);
            Take(name);
        }
        ui_.ShowMessage("stopped watching " + folder_);
        return 0;
    }

  private:
    void Enqueue(const std::string& name) {
        if (queued_.insert(name).second) queue_.push_back(name);
    }

    void EnqueueFolder() {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder_.c_str())) {
            while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) Enqueue(name);
    }

    // Queues the names the kernel reported; false when the folder itself
    // went away.
    bool ReadEvents(int fd) {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) return true;  // EAGAIN: nothing more for now
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    return false;
                }
                // Events were lost: what is in the folder tells.
                if (event->mask & IN_Q_OVERFLOW) EnqueueFolder();
                if (event->len > 0 && !(event->mask & IN_ISDIR) &&
                    (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) {
                    Enqueue(event->name);
                }
            }
        }
    }

    void Take(const std::string& name) {
        if (IsOwnFileName(name)) return;
        const std::string path = folder_ + "/" + name;
        if (!IsInputFile(path)) return;
        const std::optional<Identity> identity = IdentityOf(folder_, name);
        if (!identity || record_.Contains(*identity)) return;
        // Its close event comes when the writer is done.
        if (OpenForWriting(path)) return;
        Process(path, *identity);
    }

    void Process(const std::string& path, const Identity& identity) {
        ui_.ShowMessage("processing " + path);
        std::string failure;
        FileOutcome outcome;
        run_.Inputs().Clear();
        run_.Inputs().Add(path);
        try {
            run_.ProcessInputList();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        run_.Inputs().Clear();
        for (const FileOutcome& o : run_.Outcomes()) {
            if (o.input == path) outcome = o;
        }
        if (failure.empty()) failure = outcome.failure;
        if (failure.empty() && !outcome.produced) failure = "no output was made";

        if (outcome.produced) {
            std::printf("%s\n", outcome.output.c_str());
            std::fflush(stdout);
            // An output written into the watched folder under a name that is
            // not our own (an archive here, an input replaced) is no input.
            const fs::path output(outcome.output);
            if (output.parent_path() == fs::path(folder_) &&
                !IsOwnFileName(output.filename().string())) {
                if (const auto written = IdentityOf(folder_, output.filename().string())) {
                    record_.Add(*written);
                }
            }
        }
        // Printed outputs and page files go now, not when the watch ends;
        // what the mail program may still read stays.
        for (const std::string& mailed : mailed_.Entries()) state_.TempFiles().Remove(mailed);
        state_.DeleteTempFiles(false);

        if (failure.empty()) {
            record_.Add(identity);
            return;
        }
        if (stop_.Requested()) {
            // The stop may have ended a helper of this run: not the file's fault.
            ui_.ShowMessage("stopped during " + path + "; it is taken at the next start");
            return;
        }
        std::string error;
        const std::string moved = MoveInto(path, folder_ + "/" + kFailedFolderName, error);
        if (moved.empty()) {
            // Left in place, but never tried again in this watch.
            record_.Add(identity);
            ui_.ShowError(path + " failed (" + failure + ") and could not be moved: " + error);
            state_.Log().LogEvent(
                "00606E", "Not moved to failed folder;;;" + path + ";" + error + ";" + failure);
            return;
        }
        ui_.ShowMessage(path + " failed, moved to " + moved + ": " + failure);
        state_.Log().LogEvent("00606E",
                              "Moved to failed folder;;;" + path + ";" + moved + ";" + failure);
    }

    std::string folder_;
    RunState& state_;
    ProcessingRun& run_;
    const SortedPathList& mailed_;
    UserInterface& ui_;
    ProcessedRecord record_;
    StopSignals stop_;
    std::deque<std::string> queue_;
    std::set<std::string> queued_;
};

}  // namespace

std::string WatchFolderProblem(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return "not a folder: " + folder;
    return {};
}

int WatchFolder(const std::string& folder, RunState& state, ProcessingRun& run,
                const SortedPathList& mailed, UserInterface& ui) {
    std::string clean = fs::absolute(folder).lexically_normal().string();
    while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    Watch watch(clean, state, run, mailed, ui);
    return watch.Run();
}

}  // namespace papyrion
