// papyrion-cli --watch end to end: files written into the folder while it
// runs, files still being written, damaged files, a restart, and a stop in
// the middle of a long conversion.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "support/cli_bench.h"

namespace papyrion {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CliBench;
using test::kCorpus;
using test::kSampleLetterheadText;
using test::ListedOutputs;
using test::PageText;
using test::QpdfChecks;
using test::QpdfPages;
using test::ReadFile;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string kDocument = kCorpus + "plain/minimal-document.pdf";

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A watching papyrion-cli with the sample letterhead on every page; stopped
// with SIGTERM at the end of the test when the test did not stop it.
class Watcher {
  public:
    explicit Watcher(const CliBench& bench, const std::string& name = "watch")
        : out_(bench.folder / (name + ".out")), err_(bench.folder / (name + ".err")) {
        pid_ = test::SpawnCli(bench.xdg, CliBench::StampAll({"--watch", bench.docs}), out_, err_);
    }
    ~Watcher() {
        if (pid_ > 0) Stop();
    }
    bool Ready() const {
        return pid_ > 0 &&
               WaitUntil([this] { return Err().find("watching") != std::string::npos; });
    }
    std::vector<std::string> Outputs() const { return ListedOutputs(ReadFile(out_)); }
    bool WaitForOutputs(std::size_t count) const {
        return WaitUntil([&] { return Outputs().size() >= count; });
    }
    std::string Err() const { return ReadFile(err_); }
    // SIGTERM; the exit status.
    int Stop() {
        ::kill(pid_, SIGTERM);
        const int status = test::WaitForExit(pid_);
        pid_ = -1;
        return status;
    }
    pid_t Pid() const { return pid_; }

  private:
    std::string out_;
    std::string err_;
    pid_t pid_ = -1;
};

// Every file below `folder` whose name this program gives only to what it
// writes for a moment (side folders and files).
std::vector<std::string> LeftOvers(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".papyrion-") || name.ends_with(".part")) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// A watch needs a folder that is there; a file is no folder.
TEST(CliWatchTest, AMissingFolderIsAUsageError) {
    CliBench bench;
    const std::string file = bench.Corpus("plain/minimal-document.pdf", "a.pdf");
    for (const std::string& folder : {bench.docs + "/missing", file}) {
        const test::CliResult result = bench.Cli({"--watch", folder});
        EXPECT_EQ(result.exit_code, 2) << folder;
        EXPECT_THAT(result.err, HasSubstr("--watch: not a folder: " + folder));
    }
}

// Ten files copied in one after the other while the watch runs, and one that
// was there at its start: each gives its stamped output once. A new watch on
// the same folder takes none of them again, only what is new.
TEST(CliWatchTest, EveryFileWrittenIntoTheFolderGivesOneOutput) {
    CliBench bench;
    bench.Corpus("plain/minimal-document.pdf", "before.pdf");
    std::set<std::string> expected = {bench.docs + "/before_output.pdf"};
    {
        Watcher watcher(bench);
        ASSERT_TRUE(watcher.Ready()) << watcher.Err();
        for (int i = 0; i < 10; ++i) {
            const std::string name = "letter" + std::to_string(i);
            fs::copy_file(kDocument, bench.docs + "/" + name + ".pdf");
            expected.insert(bench.docs + "/" + name + "_output.pdf");
        }
        ASSERT_TRUE(watcher.WaitForOutputs(expected.size())) << watcher.Err();
        // Time for a second output of any of them to show.
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(watcher.Stop(), 0) << watcher.Err();
        const std::vector<std::string> outputs = watcher.Outputs();
        EXPECT_EQ(std::set<std::string>(outputs.begin(), outputs.end()), expected);
        EXPECT_EQ(outputs.size(), expected.size()) << "an output was made twice";
    }
    for (const std::string& output : expected) {
        SCOPED_TRACE(output);
        EXPECT_THAT(PageText(output, 1), HasSubstr(kSampleLetterheadText));
    }

    Watcher again(bench, "again");
    ASSERT_TRUE(again.Ready()) << again.Err();
    fs::copy_file(kDocument, bench.docs + "/new.pdf");
    ASSERT_TRUE(again.WaitForOutputs(1)) << again.Err();
    EXPECT_EQ(again.Stop(), 0);
    EXPECT_THAT(again.Outputs(), ::testing::ElementsAre(bench.docs + "/new_output.pdf"));
}

// A file open for writing is not taken, whether it was open when the watch
// started or opened after; once closed it is, whole.
TEST(CliWatchTest, AFileIsTakenOnlyOnceItsWriterClosedIt) {
    CliBench bench;
    const std::string bytes = ReadFile(kDocument);
    // Close-on-exec: the watch must not hold the file open itself.
    const auto start_writing = [&](const std::string& name) {
        const int fd = ::open((bench.docs + "/" + name).c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size() / 2),
                  static_cast<ssize_t>(bytes.size() / 2));
        return fd;
    };
    const auto finish_writing = [&](int fd) {
        const std::size_t rest = bytes.size() - bytes.size() / 2;
        EXPECT_EQ(::write(fd, bytes.data() + bytes.size() / 2, rest), static_cast<ssize_t>(rest));
        ::close(fd);
    };
    const int early = start_writing("early.pdf");
    Watcher watcher(bench);
    ASSERT_TRUE(watcher.Ready()) << watcher.Err();
    const int late = start_writing("late.pdf");
    // A complete file written after both: once it is done, the watch has
    // passed over the two half-written ones.
    fs::copy_file(kDocument, bench.docs + "/marker.pdf");
    ASSERT_TRUE(watcher.WaitForOutputs(1)) << watcher.Err();
    EXPECT_THAT(watcher.Outputs(), ::testing::ElementsAre(bench.docs + "/marker_output.pdf"));
    EXPECT_FALSE(fs::exists(bench.docs + "/failed")) << watcher.Err();

    finish_writing(late);
    finish_writing(early);
    ASSERT_TRUE(watcher.WaitForOutputs(3)) << watcher.Err();
    EXPECT_EQ(watcher.Stop(), 0);
    for (const char* name : {"early", "late"}) {
        const std::string output = bench.docs + "/" + name + "_output.pdf";
        SCOPED_TRACE(output);
        EXPECT_TRUE(QpdfChecks(output));
        EXPECT_THAT(PageText(output, 1), HasSubstr(kSampleLetterheadText));
    }
}

// A damaged file is moved into failed/ with its reason in the event log and
// is not tried again; the watch goes on with the next file. A second damaged
// file of the same name does not replace the first in failed/.
TEST(CliWatchTest, ADamagedFileIsMovedToFailedWithALogLine) {
    CliBench bench;
    bench.Ini("Loging", "Space", "8");
    bench.Ini("Loging", "Log", "1");
    bench.Ini("Loging", "Trace", "1");
    Watcher watcher(bench);
    ASSERT_TRUE(watcher.Ready()) << watcher.Err();
    const std::string failed = bench.docs + "/failed/";
    test::WriteFile(bench.docs + "/invoice.pdf", "%PDF-1.4\nthis is no PDF at all\n");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(failed + "invoice.pdf"); })) << watcher.Err();
    test::WriteFile(bench.docs + "/invoice.pdf", "not even a header");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(failed + "invoice (2).pdf"); })) << watcher.Err();
    fs::copy_file(kDocument, bench.docs + "/good.pdf");
    ASSERT_TRUE(watcher.WaitForOutputs(1)) << watcher.Err();
    EXPECT_EQ(watcher.Stop(), 0);

    EXPECT_THAT(watcher.Outputs(), ::testing::ElementsAre(bench.docs + "/good_output.pdf"));
    EXPECT_EQ(ReadFile(failed + "invoice.pdf"), "%PDF-1.4\nthis is no PDF at all\n");
    EXPECT_EQ(ReadFile(failed + "invoice (2).pdf"), "not even a header");
    EXPECT_FALSE(fs::exists(bench.docs + "/invoice.pdf"));
    const std::string log = ReadFile(bench.data_dir + "Papyrion_Log.csv");
    EXPECT_THAT(log, HasSubstr("00606E"));
    EXPECT_THAT(log, HasSubstr("Moved to failed folder;;;" + bench.docs + "/invoice.pdf;" + failed +
                               "invoice.pdf;"));
    EXPECT_THAT(watcher.Err(), HasSubstr("moved to " + failed + "invoice.pdf"));
}

// SIGTERM while a long text file is converted (LibreOffice takes seconds):
// the file is finished, its output stands whole (or not at all), nothing
// half-written is left, and the watch ends with status 0. The input, moved in
// by a rename, stays where it was. That output lies in the watched folder
// under a name of no output ("long.PDF"): the next watch takes neither it nor
// the input again.
TEST(CliWatchTest, SigtermDuringALargeFileLeavesNoPartialOutput) {
    CliBench bench;
    std::string text;
    for (int line = 0; line < 6000; ++line) {
        text += "Line " + std::to_string(line) + " of a long letter that takes its time.\n";
    }
    test::WriteFile(bench.folder / "long.txt", text);

    Watcher watcher(bench);
    ASSERT_TRUE(watcher.Ready()) << watcher.Err();
    fs::rename(bench.folder / "long.txt", bench.docs + "/long.txt");
    ASSERT_TRUE(WaitUntil([&] { return watcher.Err().find("processing") != std::string::npos; }))
        << watcher.Err();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(watcher.Stop(), 0) << watcher.Err();

    const std::string output = bench.docs + "/long.PDF";
    if (fs::exists(output)) {
        const int pages = QpdfPages(output);
        EXPECT_GT(pages, 10);
        EXPECT_TRUE(QpdfChecks(output));
        EXPECT_THAT(PageText(output, pages), HasSubstr(kSampleLetterheadText));
        EXPECT_THAT(PageText(output, pages), HasSubstr("Line 5999 of a long letter"));
        EXPECT_THAT(watcher.Outputs(), ::testing::ElementsAre(output));
    } else {
        EXPECT_THAT(watcher.Outputs(), IsEmpty());
    }
    EXPECT_THAT(LeftOvers(bench.docs), IsEmpty());
    EXPECT_TRUE(fs::exists(bench.docs + "/long.txt"));
    EXPECT_FALSE(fs::exists(bench.docs + "/failed"));

    Watcher again(bench, "again");
    ASSERT_TRUE(again.Ready()) << again.Err();
    fs::copy_file(kDocument, bench.docs + "/marker.pdf");
    ASSERT_TRUE(again.WaitForOutputs(1)) << again.Err();
    EXPECT_EQ(again.Stop(), 0);
    if (fs::exists(output)) {
        EXPECT_THAT(again.Outputs(), ::testing::ElementsAre(bench.docs + "/marker_output.pdf"));
    }
}

}  // namespace
}  // namespace papyrion
