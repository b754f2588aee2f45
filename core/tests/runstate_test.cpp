/*
 * Tests RunState against a throwaway data folder: XDG_DATA_HOME points at a temporary folder, TZ
 * is UTC, and the translate, clock and sleep hooks are fixed, so paths, log lines and waits come
 * out the same on every run. Forked child processes act as other runs of the program, which lets
 * the tests check that a start removes the run folders of ended runs only. The rest cover the
 * start, close, end, restore and reset steps that keep the settings, backup, log and temporary
 * files in step, followed by SortedPathList ordering and the helpers that find and restart the
 * executable.
 */
#include "core/runstate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <thread>

#include "core/inifile.h"
#include "core/restart.h"
#include "testsupport/files.h"

namespace papyrion {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ReadText;
using test::ScopedEnv;
using test::TempFolder;
using test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

class RunStateTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so home_ exists before xdg_ reads its path; TZ is
    // set before tzset so local time is UTC and the fixed clock prints as 09-12-2013 14:05:33 in
    // the expected log lines.
    RunStateTest() : xdg_("XDG_DATA_HOME", home_.Path().string()), tz_("TZ", "UTC") {
        tzset();
        fs::create_directories(Dir());
    }
    ~RunStateTest() override { tzset(); }

    // Every run gets the same hooks: translate wraps a keyword in brackets (the tests expect
    // "[Resetmsg]" and "[Onbekend]"), the clock is fixed, and sleep only records its span, so the
    // one-second wait at close costs no time and can be checked.
    std::unique_ptr<RunState> MakeRun() {
        RunHooks hooks;
        hooks.translate = [](std::string_view keyword) { return "[" + std::string(keyword) + "]"; };
        hooks.clock = [] { return std::chrono::system_clock::from_time_t(1386597933); };
        hooks.sleep = [this](std::chrono::milliseconds span) { slept_.push_back(span); };
        return std::make_unique<RunState>("/opt/papyrion/", std::move(hooks));
    }
    // The data folder RunState is expected to derive from XDG_DATA_HOME.
    fs::path Dir() const { return home_.Path() / "Papyrion"; }

    // Another process with a run of its own, holding a file in its run
    // folder. It ends without the end steps, as a crash would: at once, or
    // when EndChild is called.
    struct ChildRun {
        // Zero in the child after fork; the child's process number in the parent.
        pid_t pid = -1;
        // The child's run folder as it reported it, ending in a separator, since file names are
        // appended to it directly.
        std::string folder;
        // Parent's write end of the pipe the child waits on; -1 once closed.
        int go = -1;
    };
    // Two pipes: the child reports its run folder on one, ended by a newline, and blocks on the
    // other until the parent closes its write end and the read sees end of file.
    ChildRun StartChild(bool wait) {
        int report[2];
        int go[2];
        EXPECT_EQ(pipe(report), 0);
        EXPECT_EQ(pipe(go), 0);
        const pid_t pid = fork();
        // In the child: _exit skips destructors and atexit work, so the run ends without its end
        // steps, as after a crash.
        if (pid == 0) {
            close(report[0]);
            // The child must drop its copy of the write end, or its own read would never see end
            // of file.
            close(go[1]);
            auto run = MakeRun();
            WriteFile(run->RunTempDir() + "letterhead1.pdf", "page");
            const std::string line = run->RunTempDir() + "\n";
            if (write(report[1], line.data(), line.size()) < 0) _exit(1);
            char word = 0;
            if (wait && read(go[0], &word, 1) < 0) _exit(1);
            _exit(0);
        }
        // Dropping the parent's write end lets the read loop stop if the child dies before
        // reporting.
        close(report[1]);
        close(go[0]);
        ChildRun child{pid, "", go[1]};
        char c = 0;
        while (read(report[0], &c, 1) == 1 && c != '\n') child.folder += c;
        close(report[0]);
        // Reaped at once, so that run has ended before the test goes on.
        if (!wait) EndChild(child);
        return child;
    }
    // Closing the pipe releases a waiting child; waitpid makes sure the process has gone before
    // the caller checks what a new start removes.
    static void EndChild(ChildRun& child) {
        if (child.go >= 0) close(child.go);
        child.go = -1;
        int status = 0;
        waitpid(child.pid, &status, 0);
    }

    TempFolder home_;
    ScopedEnv xdg_;
    ScopedEnv tz_;
    // Records each call as text ("ask: ...", "error: ...") and answers questions with its answer
    // field.
    RecordingUserInterface ui_;
    // Spans passed to the sleep hook, in order.
    std::vector<std::chrono::milliseconds> slept_;
};

TEST_F(RunStateTest, PathsComeFromTheDataFolder) {
    auto run = MakeRun();
    const std::string dir = Dir().string() + "/";
    EXPECT_EQ(run->Dir(), dir);
    EXPECT_EQ(run->TempDir(), dir + "Temp/");
    EXPECT_EQ(run->LogFile(), dir + "Papyrion_Log.csv");
    EXPECT_EQ(run->SettingsFile(), dir + "Papyrion.ini");
    EXPECT_EQ(run->BackupFile(), dir + "Papyrion.ono");
    // Constructing the run alone creates the Temp folder.
    EXPECT_TRUE(fs::is_directory(run->TempDir()));
}

TEST_F(RunStateTest, EachRunHasItsOwnFolderAndAStartRemovesOnlyThoseOfEndedRuns) {
    ChildRun live = StartChild(true);
    ChildRun ended = StartChild(false);
    ASSERT_TRUE(fs::exists(ended.folder + "letterhead1.pdf"));
    ASSERT_TRUE(fs::exists(live.folder + "letterhead1.pdf"));
    // Left by an ended run whose process number is in use again (here by
    // this very process): the number proves nothing, the free lock does.
    const fs::path reused = Dir() / "Temp" / ("run-" + std::to_string(getpid()) + "-old");
    fs::create_directories(reused);
    WriteFile(reused / ".lock", "");

    // Constructing a run sweeps the Temp folder: the ended child's folder and the reused-number
    // folder go, while the live child's folder and file stay.
    auto run = MakeRun();
    EXPECT_FALSE(fs::exists(ended.folder));
    EXPECT_FALSE(fs::exists(reused));
    EXPECT_TRUE(fs::exists(live.folder + "letterhead1.pdf"));
    EXPECT_TRUE(fs::is_directory(run->RunTempDir()));
    EXPECT_THAT(run->RunTempDir(), ::testing::StartsWith(run->TempDir()));
    EXPECT_NE(run->RunTempDir(), run->TempDir());
    EXPECT_NE(run->RunTempDir(), live.folder);

    // Ending a run removes only its own folder; the folder of a run that ended meanwhile waits for
    // the next start.
    EndChild(live);
    run->EndProgram(ui_);
    EXPECT_FALSE(fs::exists(run->RunTempDir()));
    EXPECT_TRUE(fs::exists(live.folder));  // nobody has started since it ended
    auto next = MakeRun();
    EXPECT_FALSE(fs::exists(live.folder));
}

TEST_F(RunStateTest, StartWithoutSettingsFileMakesNoBackupAndCountsTheFirstStart) {
    auto run = MakeRun();
    ASSERT_TRUE(run->RunStartup(ui_));
    EXPECT_TRUE(ui_.calls.empty());
    EXPECT_FALSE(fs::exists(run->BackupFile()));
    EXPECT_FALSE(fs::exists(run->SettingsFile()));
    EXPECT_FALSE(fs::exists(run->LogFile()));  // logging is off by default
    // With no file the start count begins at 0, so the first start gives 1.
    EXPECT_EQ(run->Settings().Number(setting::kProgramStarts), 1);
    EXPECT_EQ(run->Settings().Value(setting::kCountryCode), "031");
    // The default is the translated "Onbekend", bracketed by the fixture's hook.
    EXPECT_EQ(run->Settings().Value(setting::kLetterheadFile), "[Onbekend]");
    // The backup path is registered as a temporary file even though none was written, so a later
    // close would delete it if it existed.
    EXPECT_TRUE(run->TempFiles().Contains(run->BackupFile().string()));
}

TEST_F(RunStateTest, StartBacksUpTheSettingsAndWritesTheStartEntry) {
    const std::string settings =
        "[Loging]\nSpace=3\n[Opties]\nCountry=\n"
        "[Statistiek]\nAangemaakte bestanden=5\nAangemaakte paginas=12\nProgramma starts=41\n";
    WriteFile(Dir() / "Papyrion.ini", settings);
    WriteFile(Dir() / "Papyrion.ono", "an old backup\n");
    auto run = MakeRun();
    ASSERT_TRUE(run->RunStartup(ui_));

    // The old backup is overwritten by a byte-for-byte copy of the settings.
    EXPECT_EQ(ReadText(run->BackupFile()), settings);
    // A new log gets a header line, then the start entry with the file and page counts from the
    // statistics (5, 12) and the program folder.
    EXPECT_EQ(ReadText(run->LogFile()),
              "00000I;09-12-2013 14:05:33;;Intital trace file created\r\n"
              "00002I;09-12-2013 14:05:33.000;0.000;Program start;5;12;/opt/papyrion/;"
              "DC2013-09-06_14:23:00\r\n");
    // 41 read from the file plus this start gives 42.
    EXPECT_EQ(run->Settings().Number(setting::kProgramStarts), 42);
    EXPECT_EQ(run->Settings().Value(setting::kCountryCode), "031");  // empty becomes 031
    // The count reaches the file with the close-time save, not before.
    EXPECT_EQ(IniRead(run->SettingsFile(), setting::kProgramStarts.section,
                      setting::kProgramStarts.key, ""),
              "41");
}

TEST_F(RunStateTest, ALoadProblemIsLeftToTheCallerAndTheStartGoesOn) {
    // An empty value for this option is the one load problem; the start still succeeds, shows
    // nothing and leaves the default in place.
    WriteFile(Dir() / "Papyrion.ini", "[Loging]\nSpace=3\n[Opties]\nVoorgrond=\n");
    auto run = MakeRun();
    EXPECT_TRUE(run->RunStartup(ui_));
    EXPECT_TRUE(ui_.calls.empty());
    ASSERT_EQ(run->Settings().LoadProblems().size(), 1u);
    EXPECT_EQ(run->Settings().LoadProblems().front().key, setting::kStationeryPlacement);
    EXPECT_EQ(run->Settings().ItemIndex(setting::kStationeryPlacement), 1);  // the default
    EXPECT_EQ(run->Settings().Number(setting::kProgramStarts), 1);
    EXPECT_TRUE(fs::exists(run->LogFile()));
    EXPECT_TRUE(fs::exists(run->BackupFile()));
}

TEST_F(RunStateTest, ClosingTheConfigurationSavesWaitsAndDeletesTemporaryFilesWithEntries) {
    WriteFile(Dir() / "Papyrion.ini", "[Loging]\nSpace=8\nTrace=1\n");
    auto run = MakeRun();
    ASSERT_TRUE(run->RunStartup(ui_));
    // Two files that differ only in case are two files; both must go.
    const fs::path upper = Dir() / "Temp" / "Page.pdf";
    const fs::path lower = Dir() / "Temp" / "page.pdf";
    WriteFile(upper, "1");
    WriteFile(lower, "2");
    EXPECT_TRUE(run->TempFiles().Add(upper.string()));
    EXPECT_TRUE(run->TempFiles().Add(lower.string()));
    // Adding the same path again is refused.
    EXPECT_FALSE(run->TempFiles().Add(lower.string()));

    // Closing the configuration sleeps one second, deletes every registered temporary file with a
    // 00901I entry each (the backup included), and saves the settings.
    run->CloseConfiguration();

    EXPECT_THAT(slept_, ::testing::ElementsAre(1000ms));
    EXPECT_FALSE(fs::exists(upper));
    EXPECT_FALSE(fs::exists(lower));
    EXPECT_FALSE(fs::exists(run->BackupFile()));
    EXPECT_TRUE(run->TempFiles().Empty());
    const std::string log = ReadText(run->LogFile());
    for (const fs::path& file : {run->BackupFile(), upper, lower}) {
        EXPECT_THAT(log, HasSubstr("00901I;09-12-2013 14:05:33.000;0.000;Delete temp files  ;;;" +
                                   file.string() + "\r\n"));
    }
    EXPECT_EQ(IniRead(run->SettingsFile(), setting::kProgramStarts.section,
                      setting::kProgramStarts.key, ""),
              "1");

    // The backup is gone, so restoring only reloads the current file.
    IniWrite(run->SettingsFile(), setting::kStationeryPlacement.section,
             setting::kStationeryPlacement.key, "0");
    run->RestoreStartupSettings();
    EXPECT_EQ(run->Settings().ItemIndex(setting::kStationeryPlacement), 0);
}

TEST_F(RunStateTest, EndCountsSavesWritesTheStopEntryAndDeletesSilently) {
    WriteFile(Dir() / "Papyrion.ini", "[Loging]\nSpace=8\nTrace=1\n");
    auto run = MakeRun();
    ASSERT_TRUE(run->RunStartup(ui_));
    const fs::path temp = Dir() / "Temp" / "mail.pdf";
    WriteFile(temp, "x");
    run->TempFiles().Add(temp.string());

    // At the end the stop count is saved and the stop entry written; the temporary files go
    // without 00901I entries and without any question to the user.
    run->EndProgram(ui_);

    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(
        IniRead(run->SettingsFile(), setting::kProgramEnds.section, setting::kProgramEnds.key, ""),
        "1");
    const std::string log = ReadText(run->LogFile());
    EXPECT_THAT(log, HasSubstr("\r\n00009I;09-12-2013 14:05:33.000;0.000;Program stop;0;0\r\n"));
    EXPECT_THAT(log, Not(HasSubstr("00901I")));
    EXPECT_TRUE(ui_.calls.empty());
}

TEST_F(RunStateTest, AFailingSaveAtTheEndStillStopsAndCleansUp) {
    // An existing log file, with the log box checked, makes the stop entry land even though
    // RunStartup never ran.
    WriteFile(Dir() / "Papyrion_Log.csv", "");
    auto run = MakeRun();
    run->Settings().SetChecked(setting::kLogBox, true);
    // A folder in the settings file's place makes the save fail; the end reports that one error
    // and still logs the stop and deletes the temporary file.
    fs::create_directories(run->SettingsFile());  // a folder where the file should be
    const fs::path temp = Dir() / "Temp" / "print.pdf";
    WriteFile(temp, "x");
    run->TempFiles().Add(temp.string());

    run->EndProgram(ui_);

    EXPECT_FALSE(fs::exists(temp));
    EXPECT_THAT(ReadText(run->LogFile()), HasSubstr("Program stop;0;0"));
    EXPECT_THAT(ui_.calls, ::testing::ElementsAre("error: Unable to write to " +
                                                  run->SettingsFile().string()));
}

TEST_F(RunStateTest, RestoreCopiesTheBackupOverTheSettingsAndReloads) {
    WriteFile(Dir() / "Papyrion.ini", "[Opties]\nVoorgrond=0\n");
    auto run = MakeRun();
    ASSERT_TRUE(run->RunStartup(ui_));
    // The file and the loaded model both changed after the start; restoring copies the backup over
    // the file and reloads the model, undoing both.
    IniWrite(run->SettingsFile(), setting::kStationeryPlacement.section,
             setting::kStationeryPlacement.key, "1");
    run->Settings().SetItemIndex(setting::kStationeryPlacement, 1);

    run->RestoreStartupSettings();

    EXPECT_EQ(ReadText(run->SettingsFile()), "[Opties]\nVoorgrond=0\n");
    EXPECT_EQ(run->Settings().ItemIndex(setting::kStationeryPlacement), 0);
}

TEST_F(RunStateTest, ResetDeletesSettingsAndLogOnYesAndRestarts) {
    WriteFile(Dir() / "Papyrion.ini", "[Opties]\nVoorgrond=0\n");
    WriteFile(Dir() / "Papyrion_Log.csv", "log\n");
    auto run = MakeRun();
    int restarts = 0;

    // Each call asks once; "no" returns false and leaves the files alone.
    ui_.answer = false;
    EXPECT_FALSE(run->ResetSettings(ui_, [&] { ++restarts; }));
    EXPECT_TRUE(fs::exists(run->SettingsFile()));

    // "Yes" deletes the settings and log files and calls the restart callback exactly once.
    ui_.answer = true;
    EXPECT_TRUE(run->ResetSettings(ui_, [&] { ++restarts; }));
    EXPECT_FALSE(fs::exists(run->SettingsFile()));
    EXPECT_FALSE(fs::exists(run->LogFile()));
    EXPECT_EQ(restarts, 1);
    EXPECT_THAT(ui_.calls, ::testing::ElementsAre("ask: [Resetmsg]", "ask: [Resetmsg]"));
}

TEST_F(RunStateTest, CommandLineKeepsTheFirstArgumentApart) {
    auto run = MakeRun();
    EXPECT_EQ(run->CommandLineFile(), "");
    // The first argument is also kept on its own as CommandLineFile.
    run->SetCommandLine({"/a/b.pdf", "/a/c.docx"});
    EXPECT_EQ(run->CommandLineFile(), "/a/b.pdf");
    EXPECT_THAT(run->CommandLineFiles(), ::testing::ElementsAre("/a/b.pdf", "/a/c.docx"));
}

TEST(SortedPathList, SortsWithoutCaseButKeepsPathsThatDifferInCase) {
    SortedPathList list;
    // The second "/t/a.pdf" is an exact duplicate and is stored once; paths that differ only in
    // case are separate entries, ordered without case, with upper case first on a tie.
    for (const char* path : {"/t/b.pdf", "/t/A.pdf", "/t/a.pdf", "/t/B.pdf", "/t/a.pdf"}) {
        list.Add(path);
    }
    EXPECT_THAT(list.Entries(),
                ::testing::ElementsAre("/t/A.pdf", "/t/a.pdf", "/t/B.pdf", "/t/b.pdf"));
    EXPECT_TRUE(list.Contains("/t/B.pdf"));
    EXPECT_FALSE(list.Contains("/t/c.pdf"));
    // Remove takes the exact path only; the second call finds nothing.
    EXPECT_TRUE(list.Remove("/t/a.pdf"));
    EXPECT_FALSE(list.Remove("/t/a.pdf"));
    EXPECT_THAT(list.Entries(), ::testing::ElementsAre("/t/A.pdf", "/t/B.pdf", "/t/b.pdf"));
}

TEST(Restart, ProgramFolderIsTheFolderOfTheRunningExecutable) {
    // The expected folder is the canonical build folder with a trailing separator.
    EXPECT_EQ(fs::path(ProgramFolder()), fs::canonical(PAPYRION_BIN_DIR) / "");
}

// The shipped data are found next to the executable (build tree) or in
// ../share/papyrion beside it (installed or unpacked anywhere); the build
// tree wins when both hold them, and without either the executable's folder
// is named so that the missing file is reported there.
TEST(Restart, ProgramFolderFindsTheDataBesideOrInShare) {
    TempFolder root;
    const fs::path build = root / "build/bin";
    WriteFile(build / "Translate.txt", "");
    const fs::path installed = root / "opt/papyrion";
    WriteFile(installed / "share/papyrion/Translate.txt", "");
    fs::create_directories(installed / "bin");
    const fs::path both = root / "both";
    WriteFile(both / "bin/Translate.txt", "");
    WriteFile(both / "share/papyrion/Translate.txt", "");
    // A folder of that name without the data does not count.
    const fs::path bare = root / "bare";
    fs::create_directories(bare / "share/papyrion");
    fs::create_directories(bare / "bin");

    const struct {
        fs::path executable;
        std::string folder;
    } cases[] = {
        {build / "papyrion-cli", (build / "").string()},
        {installed / "bin/papyrion-cli", (installed / "share/papyrion/").string()},
        {both / "bin/papyrion", (both / "bin/").string()},
        {bare / "bin/papyrion", (bare / "bin/").string()},
        {fs::path(), ""},
    };
    for (const auto& c : cases) {
        // Streaming the executable names the failing case.
        EXPECT_EQ(ProgramFolderFor(c.executable), c.folder) << c.executable;
    }
}

TEST(RunningExecutable, AProgramReplacedByAnUpgradeIsNamedByItsPath) {
    // On Linux the executable's link reads with " (deleted)" appended once the file has been
    // replaced; only that suffix at the very end is stripped.
    EXPECT_EQ(ExecutableFromLink("/usr/bin/papyrion (deleted)"), fs::path("/usr/bin/papyrion"));
    EXPECT_EQ(ExecutableFromLink("/usr/bin/papyrion"), fs::path("/usr/bin/papyrion"));
    // Only the kernel's mark at the end goes.
    EXPECT_EQ(ExecutableFromLink("/opt/a (deleted)/papyrion"),
              fs::path("/opt/a (deleted)/papyrion"));
    EXPECT_EQ(RunningExecutable().filename(), "papyrion_core_tests");
}

TEST(Restart, StartsTheExecutableWithoutArgumentsThenTerminates) {
    TempFolder folder;
    const fs::path script = folder / "papyrion";
    // The script writes its argument count to a temporary file and renames it, so the test never
    // reads a half-written result.
    WriteFile(script, "#!/bin/sh\necho \"$#\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.started\"\n");
    fs::permissions(script, fs::perms::owner_all);
    bool terminated = false;

    // The terminate callback stands in for ending this process, so the test can go on after the
    // restart.
    RestartProgram(script, [&] { terminated = true; });

    EXPECT_TRUE(terminated);
    const fs::path started = folder / "papyrion.started";
    // The started program runs on its own; poll for up to about ten seconds (1000 × 10 ms).
    for (int i = 0; i < 1000 && !fs::exists(started); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(started));
    // "0" means it was started with no arguments.
    EXPECT_EQ(ReadText(started), "0\n");
}

TEST(Restart, AProgramThatCannotStartIsReportedAndNothingTerminates) {
    TempFolder folder;
    const fs::path not_executable = folder / "papyrion";
    WriteFile(not_executable, "#!/bin/sh\n");
    // A missing file and a file without execute permission must both throw before the terminate
    // callback runs.
    for (const fs::path& program : {folder / "missing", not_executable}) {
        bool terminated = false;
        try {
            RestartProgram(program, [&] { terminated = true; });
            // Reached only when RestartProgram returned without throwing.
            ADD_FAILURE() << "no error for " << program;
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr("Unable to start " + program.string()));
        }
        EXPECT_FALSE(terminated);
    }
}

}  // namespace
}  // namespace papyrion
