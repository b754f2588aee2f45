/*
 * Starts a program with its output appended to a log file and manages it as a process group.
 * WaitFor and Running poll the child, never blocking longer than their timeout, and cache the
 * first exit seen; EndGroup, which the destructor also runs, stops the whole group and reaps the
 * child. GroupAlive looks past zombies to decide whether any member of the group still runs.
 */
#include "office_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/childprocess.h"

namespace papyrion::office {

namespace {

constexpr std::chrono::milliseconds kPollStep(20);

// Only a normal exit or a signal fills a field; for any other status both keep their defaults.
ProcessExit FromStatus(int status) {
    ProcessExit exit;
    if (WIFEXITED(status)) {
        exit.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exit.signal = WTERMSIG(status);
    }
    return exit;
}

}  // namespace

// The log is opened for appending with mode 0600 and close-on-exec and serves as both stdout and
// stderr. It is closed in this process whether StartChild returns or throws, and every start
// failure becomes a runtime_error naming the program and the errno text.
ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& output_file) {
    const auto fail = [&program](int error) {
        throw std::runtime_error("Cannot start " + program.string() + ": " + std::strerror(error));
    };
    const int log = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) fail(errno);
    ChildStart start;
    start.executable = program;
    start.arguments = arguments;
    start.output = ChildStream::To(log);
    start.errors = ChildStream::To(log);
    StartedChild started;
    try {
        started = StartChild(start);
    } catch (const std::system_error& error) {
        ::close(log);
        fail(error.code().value());
    }
    ::close(log);
    if (started.pid < 0) fail(started.error_number);
    pid_ = started.pid;
}

ChildProcess::~ChildProcess() { EndGroup(); }

// Polls waitpid every 20 ms until the deadline, and a zero timeout checks once; EINTR just
// retries. Once an exit is recorded it is returned without calling waitpid again.
std::optional<ProcessExit> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
    if (exit_) return exit_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            exit_ = FromStatus(status);
            return exit_;
        }
        if (r < 0 && errno != EINTR) {
            // Someone else reaped it; treat as ended without a known code.
            reaped_ = true;
            exit_ = ProcessExit{};
            return exit_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kPollStep);
    }
}

bool ChildProcess::Running() { return !WaitFor(std::chrono::milliseconds(0)).has_value(); }

// SIGTERM goes to the group whose id is the child's pid, and the loop reaps the child if it ended,
// stopping once no member runs or the grace period is over. SIGKILL then always follows, and a
// blocking waitpid reaps the child if polling did not, keeping any exit already recorded.
void ChildProcess::EndGroup(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;
    if (grace.count() > 0 && GroupAlive(pid_)) {
        kill(-pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!reaped_) WaitFor(std::chrono::milliseconds(0));
            if (!GroupAlive(pid_)) break;
            std::this_thread::sleep_for(kPollStep);
        }
    }
    kill(-pid_, SIGKILL);
    if (!reaped_) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        if (!exit_) exit_ = FromStatus(status);
    }
}

// A kill() probe with signal 0 that fails with anything but EPERM means the group is gone.
// Otherwise each numeric /proc entry's stat line is read after the last ')', since the command
// name may itself hold spaces or ')', and a member counts only if its state is neither Z nor X; if
// /proc cannot be listed the result is false.
bool GroupAlive(pid_t group) {
    if (kill(-group, 0) != 0 && errno != EPERM) return false;
    // Members that have ended but wait for a parent to reap them still
    // count for kill(); they are no longer running, so look closer.
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 1));
        char state = 0;
        long parent = 0;
        long process_group = 0;
        fields >> state >> parent >> process_group;
        if (fields && process_group == group && state != 'Z' && state != 'X') return true;
    }
    return false;
}

}  // namespace papyrion::office
