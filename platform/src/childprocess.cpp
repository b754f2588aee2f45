/*
 * Starts external programs with fork and execve and, for RunChild, waits for them with a time
 * limit while collecting their standard output. Prepare builds everything the child needs before
 * fork, because the child may make only async-signal-safe calls until execve. A close-on-exec pipe
 * reports a failed execve: the child writes its errno into it, while a successful execve closes
 * it, so the parent reads end of file. StartChild returns the child's pid, StartDetached leaves a
 * grandchild that init adopts, and RunChild builds on StartChild and then reaps the child or kills
 * its process group.
 */
#include "platform/childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

extern char** environ;

namespace papyrion {
namespace {

// Captured output stops growing once it reaches 1 MiB, but reading goes on so the child never
// blocks on a full pipe. Each chunk is up to 4096 bytes, so the text can pass the cap by up to
// 4095.
constexpr std::size_t kMaxCapturedOutput = 1 << 20;

// Move-only owner of one descriptor, where -1 means none. Destruction or move-assignment closes
// whatever it held.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~FileDescriptor() { Close(); }
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_ = -1;
};

struct Pipe {
    FileDescriptor read_end;
    FileDescriptor write_end;
};

// Both ends are close-on-exec, so in the child only descriptors passed through GiveDescriptor
// survive execve.
Pipe MakePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    Pipe p;
    p.read_end = FileDescriptor(fds[0]);
    p.write_end = FileDescriptor(fds[1]);
    return p;
}

std::string_view VariableName(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// Copies this process's environment without the overridden names, then appends each override whose
// value is not empty. An empty value therefore unsets the variable. Example: overrides PATH=/bin
// and LANG="" drop both inherited entries and add only PATH=/bin.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> result;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        bool overridden = false;
        for (const auto& [name, value] : overrides) {
            // Names are compared on the text before the first '='.
            if (VariableName(entry) == name) overridden = true;
        }
        if (!overridden) result.emplace_back(entry);
    }
    for (const auto& [name, value] : overrides) {
        if (!value.empty()) result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers point into `texts`, which must stay alive and unchanged while they are used. The
// trailing null ends the array as execve requires.
std::vector<char*> PointerArray(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Any end other than a normal exit counts as signalled; exit_code is set only for a normal exit.
ChildResult StatusOf(int wait_status) {
    ChildResult r;
    if (WIFEXITED(wait_status)) {
        r.status = ChildResult::Status::kExited;
        r.exit_code = WEXITSTATUS(wait_status);
    } else {
        r.status = ChildResult::Status::kSignalled;
    }
    return r;
}

// The signals this program handles (SIGTERM and SIGINT end the desktop
// program cleanly) or may ignore (SIGPIPE): a handler does not survive exec,
// but an ignored signal would, and a child must not inherit our choices.
constexpr int kSignalsToReset[] = {SIGPIPE, SIGTERM, SIGINT};

// Everything the child needs, made before fork: between fork and exec only
// async-signal-safe calls are allowed.
struct PreparedStart {
    std::string executable;
    std::vector<std::string> argv_texts;
    std::vector<std::string> env_texts;
    // Points into argv_texts, and envp points into env_texts or straight into environ, so both
    // must live exactly as long as those arrays.
    std::vector<char*> argv;
    std::vector<char*> envp;
    FileDescriptor null_fd;
    int output_fd = -1;  // -1: keep ours
    // Same convention as output_fd.
    int errors_fd = -1;
    sigset_t no_signals{};
    struct sigaction default_action {};
};

// -1 means the child keeps the stream inherited from us.
int TargetOf(const ChildStream& stream, int null_fd) {
    switch (stream.kind) {
        case ChildStream::Kind::kDiscard:
            return null_fd;
        case ChildStream::Kind::kDescriptor:
            return stream.descriptor;
        case ChildStream::Kind::kInherit:
            break;
    }
    return -1;
}

void Prepare(const ChildStart& start, PreparedStart& p) {
    p.executable = start.executable.string();
    // argv[0] is start.name if one is given, otherwise the executable's path.
    p.argv_texts.push_back(start.name.empty() ? p.executable : start.name);
    p.argv_texts.insert(p.argv_texts.end(), start.arguments.begin(), start.arguments.end());
    p.argv = PointerArray(p.argv_texts);
    if (start.environment) {
        p.env_texts = *start.environment;
        p.envp = PointerArray(p.env_texts);
    } else {
        for (char** e = environ; e != nullptr && *e != nullptr; ++e) p.envp.push_back(*e);
        p.envp.push_back(nullptr);
    }
    // Throws if /dev/null cannot be opened; the child's standard input always comes from it.
    p.null_fd = FileDescriptor(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!p.null_fd.IsOpen()) throw std::system_error(errno, std::generic_category(), "/dev/null");
    p.output_fd = TargetOf(start.output, p.null_fd.Get());
    p.errors_fd = TargetOf(start.errors, p.null_fd.Get());
    sigemptyset(&p.no_signals);
    p.default_action.sa_handler = SIG_DFL;
    sigemptyset(&p.default_action.sa_mask);
}

// Gives `fd` to the child as `target`, also when it already is that number
// (dup2 onto itself would keep the close-on-exec flag).
void GiveDescriptor(int fd, int target) {
    // -1 leaves the inherited stream as it is.
    if (fd < 0) return;
    if (fd == target) {
        ::fcntl(fd, F_SETFD, 0);
    } else {
        ::dup2(fd, target);
    }
}

// In the child: async-signal-safe calls only. Signals are still all blocked
// (see BlockedSignals), so none arrives before its action is the default;
// our own handlers would otherwise run in the child's copy of us.
[[noreturn]] void ExecPrepared(const PreparedStart& p, int exec_status_fd) {
    // All signals are still blocked here, so none can reach one of our handlers before its action
    // is reset.
    for (int signal : kSignalsToReset) ::sigaction(signal, &p.default_action, nullptr);
    GiveDescriptor(p.null_fd.Get(), STDIN_FILENO);
    GiveDescriptor(p.output_fd, STDOUT_FILENO);
    GiveDescriptor(p.errors_fd, STDERR_FILENO);
    ::sigprocmask(SIG_SETMASK, &p.no_signals, nullptr);
    ::execve(p.executable.c_str(), p.argv.data(), p.envp.data());
    // This line is reached only if execve failed; the write end of the pipe is then still open for
    // the errno.
    int err = errno;
    [[maybe_unused]] ssize_t ignored = ::write(exec_status_fd, &err, sizeof err);
    ::_exit(127);
}

// Blocks every signal in this thread for its life, so a fork in between
// makes a child that runs none of our handlers.
class BlockedSignals {
  public:
    // pthread_sigmask affects only this thread; a fork copies this thread's mask into the child.
    BlockedSignals() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous_);
    }
    ~BlockedSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

  private:
    sigset_t previous_{};
};

// The errno a failed exec wrote, or 0 at end of file (the exec succeeded).
int ReadExecStatus(FileDescriptor& read_end) {
    int exec_error = 0;
    ssize_t n;
    do {
        n = ::read(read_end.Get(), &exec_error, sizeof exec_error);
    } while (n < 0 && errno == EINTR);
    // Anything but a full int, whether end of file, a short read or an error, yields 0.
    return n == static_cast<ssize_t>(sizeof exec_error) ? exec_error : 0;
}

// Retries only when interrupted; any other failure leaves `status` as it was.
void WaitForExit(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

// The pipe's write end must be closed in the parent before reading, or the read would never see
// end of file. If execve fails, the child is reaped and only error_number is set, not pid.
StartedChild StartChild(const ChildStart& start) {
    PreparedStart prepared;
    Prepare(start, prepared);
    Pipe exec_status = MakePipe();
    pid_t pid;
    {
        BlockedSignals blocked;
        pid = ::fork();
        // The child leads a new process group, so RunChild can later kill it together with its
        // descendants through -pid.
        if (pid == 0) {
            ::setpgid(0, 0);
            ExecPrepared(prepared, exec_status.write_end.Get());
        }
    }
    if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
    exec_status.write_end.Close();
    StartedChild started;
    started.error_number = ReadExecStatus(exec_status.read_end);
    if (started.error_number != 0) {
        int ignored_status = 0;
        // Reaping the failed child leaves no zombie behind.
        WaitForExit(pid, ignored_status);
        return started;
    }
    started.pid = pid;
    return started;
}

// Returns the errno of the grandchild's failed execve, or 0 when it started. Throws when the first
// or the second fork fails.
int StartDetached(const ChildStart& start) {
    PreparedStart prepared;
    Prepare(start, prepared);
    Pipe exec_status = MakePipe();
    pid_t child;
    {
        BlockedSignals blocked;
        child = ::fork();
        if (child == 0) {
            // The middle process ends at once, so the program becomes the
            // child of init, not ours.
            ::setsid();
            // setsid gives the middle process a new session without a controlling terminal, which
            // the grandchild inherits.
            const pid_t grandchild = ::fork();
            if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
            ExecPrepared(prepared, exec_status.write_end.Get());
        }
    }
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    exec_status.write_end.Close();
    int status = 0;
    // The read below blocks until the grandchild has run execve or failed, because only then does
    // its copy of the write end close.
    WaitForExit(child, status);
    const int exec_error = ReadExecStatus(exec_status.read_end);
    // An exit code of 1 means the second fork failed, so no grandchild exists; this is reported as
    // EAGAIN.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::system_error(EAGAIN, std::generic_category(), "fork");
    }
    return exec_error;
}

// An override named PATH is used as given, even when it is empty.
std::string EffectivePath(const std::vector<std::pair<std::string, std::string>>& environment) {
    for (const auto& [name, value] : environment) {
        if (name == "PATH") return value;
    }
    return ProcessSearchPath();
}

// Finds the program, starts it with the merged environment, and reads its output until it ends or
// the deadline passes. On timeout the child is left running or killed, as the command asks.
ChildResult RunChild(const ChildCommand& command) {
    ChildResult result;
    auto program = FindProgram(command.program, EffectivePath(command.environment));
    if (!program) {
        result.status = ChildResult::Status::kNotFound;
        return result;
    }

    Pipe output;
    // Without capture the Pipe stays empty and its read end closed, so the loop below only checks
    // waitpid.
    if (command.capture_output) output = MakePipe();
    ChildStart start;
    start.executable = *program;
    start.name = command.program;
    start.arguments = command.arguments;
    start.environment = ChildEnvironment(command.environment);
    start.output =
        command.capture_output ? ChildStream::To(output.write_end.Get()) : ChildStream::Discard();
    const StartedChild started = StartChild(start);
    // The parent's copy must close, so the read end sees end of file once the child and its
    // descendants close theirs.
    output.write_end.Close();
    if (started.pid < 0) {
        result.status = ChildResult::Status::kStartFailed;
        result.error_number = started.error_number;
        return result;
    }
    const pid_t pid = started.pid;
    result.pid = pid;

    const auto deadline = std::chrono::steady_clock::now() + command.wait_limit;
    bool ended = false;
    int wait_status = 0;
    for (;;) {
        // WNOHANG never blocks; once the child is reaped its status is kept and waitpid is not
        // called again.
        if (!ended && ::waitpid(pid, &wait_status, WNOHANG) == pid) ended = true;
        if (ended && !output.read_end.IsOpen()) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        // With no pipe left to read, the loop checks every 10 ms.
        if (!output.read_end.IsOpen()) {
            ::poll(nullptr, 0, 10);
            continue;
        }
        // Once the child has ended, only what is already buffered is read: a
        // grandchild may keep the pipe open for ever.
        pollfd pfd{output.read_end.Get(), POLLIN, 0};
        // While the child runs, poll waits up to 20 ms. After it ends, the timeout is 0, so an
        // empty pipe closes the read end at once.
        if (::poll(&pfd, 1, ended ? 0 : 20) <= 0) {
            if (ended) output.read_end.Close();
            continue;
        }
        char buffer[4096];
        ssize_t got = ::read(output.read_end.Get(), buffer, sizeof buffer);
        if (got > 0) {
            // Bytes past the cap are read and dropped.
            if (result.output.size() < kMaxCapturedOutput) {
                result.output.append(buffer, static_cast<std::size_t>(got));
            }
        } else if (got == 0 || errno != EINTR) {
            output.read_end.Close();
        }
    }

    // The child has been reaped, so pid is -1 and only the exit status and output are kept.
    if (ended) {
        ChildResult done = StatusOf(wait_status);
        done.output = std::move(result.output);
        done.pid = -1;
        return done;
    }
    // kLeaveRunning keeps the pid in the result for a later reap, for example by
    // ReapFinishedChildren. Otherwise the whole process group made by setpgid is killed, then the
    // child itself in case it left that group, and the child is reaped.
    if (command.on_timeout == ChildCommand::OnTimeout::kLeaveRunning) {
        result.status = ChildResult::Status::kStillRunning;
        return result;
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &wait_status, 0);
    result.status = ChildResult::Status::kKilled;
    result.pid = -1;
    return result;
}

// Drops pids that have ended, reaping them now, and pids that are not our children (ECHILD).
// Running children stay in the list.
void ReapFinishedChildren(std::vector<pid_t>& pids) {
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        pid_t w = ::waitpid(pid, &status, WNOHANG);
        return w == pid || (w < 0 && errno == ECHILD);
    });
}

}  // namespace papyrion
