/*
 * Checks how RunChild starts a program and reports on it. Arguments must reach the program byte
 * for byte with no shell in between, and the environment, captured output and exit code must come
 * back. A missing program must be told apart from a file exec refuses, and the child must start
 * with reset signal state in a process group of its own. A wait limit either kills the child or
 * leaves it running for ReapFinishedChildren. The recorder from the support helpers writes the
 * arguments it receives to a file, which RecordedArguments reads back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/childprocess.h"
#include "support/mailcomposer_recorder.h"

namespace papyrion {
namespace {

using testing::ScratchFolder;

TEST(ChildProcess, HandsEveryArgumentOverIntactWithoutAShell) {
    ScratchFolder dir;
    // The recorder at dir/"rec" stores each argument it gets in dir/"args".
    testing::WriteRecorder(dir / "rec", dir / "args");
    // Each text holds something a shell would split, quote, expand or run; through a shell, the
    // $(touch pwned) would create "pwned" in the current folder, which the last check looks for.
    const std::vector<std::string> texts{
        "two  blanks",        "it's \"quoted\"",    "$(touch pwned) `id` ; | &",
        "Zoë & Ŝtéphane.pdf", "line one\nline two", "back\\slash \\c"};
    ChildCommand c;
    c.program = (dir / "rec").string();
    c.arguments = texts;
    ChildResult r = RunChild(c);
    ASSERT_EQ(r.status, ChildResult::Status::kExited);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(testing::RecordedArguments(dir / "args"), texts);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

TEST(ChildProcess, ReportsExitCodeOutputAndEnvironment) {
    ChildCommand c;
    c.program = "sh";
    // printf '%s' adds no newline, so the captured output must equal the greeting exactly.
    c.arguments = {"-c", "printf '%s' \"$GREETING\"; read x; exit 7"};
    // The greeting reaches the child only through this entry, so the output proves the environment
    // was passed.
    c.environment = {{"GREETING", "hallo wereld"}};
    c.capture_output = true;
    ChildResult r = RunChild(c);
    ASSERT_EQ(r.status, ChildResult::Status::kExited);
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_EQ(r.output, "hallo wereld");
}

TEST(ChildProcess, TellsMissingProgramFromOneThatCannotStart) {
    ScratchFolder dir;
    ChildCommand missing;
    missing.program = (dir / "nothing-here").string();
    EXPECT_EQ(RunChild(missing).status, ChildResult::Status::kNotFound);

    // A bare name is looked up rather than taken as a path, and it must also end as kNotFound.
    ChildCommand by_name;
    by_name.program = "surely-no-such-program-papyrion";
    EXPECT_EQ(RunChild(by_name).status, ChildResult::Status::kNotFound);

    // Executable bits on a file that is no program: exec refuses it.
    testing::WriteFile(dir / "garbage", std::string("\x7f"
                                                    "ELF garbage",
                                                    12));
    // With read, write and execute bits set, exec is really attempted, so the failure must be
    // reported as kStartFailed with a non-zero error_number rather than kNotFound.
    std::filesystem::permissions(dir / "garbage", std::filesystem::perms::owner_all);
    ChildCommand broken;
    broken.program = (dir / "garbage").string();
    ChildResult r = RunChild(broken);
    EXPECT_EQ(r.status, ChildResult::Status::kStartFailed);
    EXPECT_NE(r.error_number, 0);
}

// A blocked or ignored signal would survive exec; a child must begin as any
// program started from a shell would, and in a process group of its own.
TEST(ChildProcess, StartsWithNoSignalBlockedOrIgnoredInAGroupOfItsOwn) {
    // The parent blocks SIGTERM and ignores SIGPIPE before the call; the child would inherit both
    // unless RunChild resets them. Both are restored straight after, before any assertion can end
    // the test.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &block, &before);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous_pipe {};
    ::sigaction(SIGPIPE, &ignore, &previous_pipe);

    ChildCommand c;
    c.program = "cat";
    // /proc/self in the child describes cat itself: status is printed first, then stat.
    c.arguments = {"/proc/self/status", "/proc/self/stat"};
    c.capture_output = true;
    ChildResult r = RunChild(c);

    ::sigaction(SIGPIPE, &previous_pipe, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_EQ(r.status, ChildResult::Status::kExited);
    // Finds "\nName:\t" and returns the rest of that line; the +3 covers the newline, colon and
    // tab. For "\nSigBlk:\t0000000000000000\n" it returns the 16 hex digits. A name that is
    // missing gives "", on which stoull throws.
    const auto field = [&r](const std::string& name) {
        const std::size_t at = r.output.find("\n" + name + ":\t");
        if (at == std::string::npos) return std::string();
        const std::size_t from = at + name.size() + 3;
        return r.output.substr(from, r.output.find('\n', from) - from);
    };
    EXPECT_EQ(std::stoull(field("SigBlk"), nullptr, 16), 0u);
    // Signal n is bit n-1 of the SigIgn mask.
    EXPECT_EQ(std::stoull(field("SigIgn"), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u);
    // /proc/self/stat: pid (comm) state ppid pgrp ...
    const std::string stat = r.output.substr(r.output.rfind(") ") + 2);
    // rfind skips the command name in parentheses, which could itself hold ") "; the text after it
    // begins with the state, the parent pid and the process group.
    char state = 0;
    long parent = 0;
    long group = 0;
    ASSERT_EQ(std::sscanf(stat.c_str(), "%c %ld %ld", &state, &parent, &group), 3);
    EXPECT_EQ(parent, ::getpid());
    // A group id equal to the child's own pid means the child leads a new process group.
    EXPECT_EQ(std::to_string(group), field("Pid"));
}

TEST(ChildProcess, KillsOrLeavesRunningAChildPastItsWaitLimit) {
    ChildCommand c;
    c.program = "sleep";
    c.arguments = {"60"};
    // The 100 ms limit ends long before sleep 60 does; the default on_timeout gives kKilled.
    c.wait_limit = std::chrono::milliseconds(100);
    EXPECT_EQ(RunChild(c).status, ChildResult::Status::kKilled);

    c.on_timeout = ChildCommand::OnTimeout::kLeaveRunning;
    ChildResult r = RunChild(c);
    ASSERT_EQ(r.status, ChildResult::Status::kStillRunning);
    ASSERT_GT(r.pid, 0);
    std::vector<pid_t> running{r.pid};
    // The sleep still has most of its minute to go, so ReapFinishedChildren must keep its pid in
    // the vector.
    ReapFinishedChildren(running);
    EXPECT_EQ(running.size(), 1u);
    ::kill(r.pid, SIGKILL);
    // Killed and reaped here so the sleep neither outlives the test nor stays a zombie.
    int status = 0;
    ::waitpid(r.pid, &status, 0);
}

TEST(ChildProcess, FindsProgramsOnTheGivenPathOnly) {
    ScratchFolder dir;
    testing::WriteRecorder(dir / "tool", dir / "args");
    // Only the given colon-separated list is searched; a nonexistent entry is passed over.
    EXPECT_EQ(FindProgram("tool", "/nonexistent:" + dir.Path().string()), dir / "tool");
    EXPECT_FALSE(FindProgram("tool", "/usr/bin"));
    EXPECT_FALSE(FindProgram("", dir.Path().string()));
    // An empty entry would be the folder we run in, which holds no installed
    // programs.
    const std::filesystem::path here = std::filesystem::current_path();
    // Inside dir, an empty entry taken as the current folder would find "tool"; the working folder
    // is put back afterwards, since EXPECT_FALSE does not abort.
    std::filesystem::current_path(dir.Path());
    EXPECT_FALSE(FindProgram("tool", ":/nonexistent:"));
    std::filesystem::current_path(here);
}

}  // namespace
}  // namespace papyrion
