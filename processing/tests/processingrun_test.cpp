/*
 * Checks ProcessingRun, which turns a list of input files into stamped PDF outputs and hands them
 * on to print or mail, along with its helpers for percentages, the activity bar and output names.
 * The RunTest fixture builds one run whose hand-offs are fakes that append to `calls`, and whose
 * clock advances by `clock_step` on each read. Each test sets settings, adds inputs and calls
 * ProcessInputList, then checks the files on disk, Outcomes(), OutputList(), the log codes and the
 * user-interface calls. Settings and the shared path lists outlive a single ProcessInputList, so
 * table-driven tests reset what each case depends on.
 */
#include "processing/processingrun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "processing/pagerules.h"
#include "support/run_fixture.h"

namespace papyrion {
namespace {
namespace fs = std::filesystem;
using test::FakePages;
using test::FakePdf;
using test::WriteFile;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The expected values fit round-half-to-even of (counter + 1) * 100 / total, with a zero-based
// counter. 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38, 1 of 200 is 0.5 and gives 0,
// and 3 of 200 is 1.5 and gives 2.
TEST(RunPercent, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        // counter is the zero-based index of the file in hand, total the file count, percent the
        // expected result.
        int counter, total, percent;
    };
    const Case cases[] = {{0, 8, 12},  {2, 8, 38},  {1, 8, 25},  {0, 3, 33}, {1, 3, 67},
                          {0, 1, 100}, {0, 200, 0}, {2, 200, 2}, {6, 8, 88}};
    for (const Case& c : cases) {
        EXPECT_EQ(RunPercent(c.counter, c.total), c.percent) << c.counter << " of " << c.total;
    }
}

// The position counts up by one and after 99 starts again at 1, not 0.
TEST(RunPercent, ActivityBarWrapsFrom99To1) {
    EXPECT_EQ(NextActivityPosition(0), 1);
    EXPECT_EQ(NextActivityPosition(98), 99);
    EXPECT_EQ(NextActivityPosition(99), 1);
}

// Only the file name loses its marker: the "_output" inside the folder name stays. The upper-case
// "_OUTPUT" is removed too, and a doubled "_output_output" goes entirely.
TEST(RunPercent, OutputMarkerLeavesOnlyTheFileName) {
    EXPECT_EQ(WithoutOutputMarker("/a/my_output_files/b_OUTPUT.pdf"), "/a/my_output_files/b.pdf");
    EXPECT_EQ(WithoutOutputMarker("/a/x_output_output.pdf"), "/a/x.pdf");
}

// The members passed to the run but not declared below (settings, log, ui, composition, folder)
// come from test::CompositionFixture.
class RunTest : public test::CompositionFixture, public ::testing::Test {
  protected:
    // Each hand-off and display callback captures `this`, so it sees flags a test changes after
    // construction.
    RunTest()
        : run(RunServices{settings, log, ui, test::BracketTranslate, temp_files, mail_collection,
                          composition, HandOffs(), Display(),
                          [this] {
                              // Returns the time before stepping: the first read gives `now` as
                              // set, the next one clock_step later. With the default step of zero,
                              // every elapsed time is 0.000.
                              const auto t = now;
                              now += clock_step;
                              return t;
                          },
                          work, ""}) {
        // A one-page stationery whose page is "L"; stamped pages read "{L}" followed by their own
        // text, which is what the tests look for.
        WriteFile(letterhead, FakePdf({"L"}));
        fs::create_directories(docs);
        fs::create_directories(work);
    }

    RunHandOffs HandOffs() {
        RunHandOffs h;
        // Returns the letterhead, a continuation file that is never written, and two empty fields.
        // A non-empty third field is what the broken-stationery test below uses to fail each
        // stamped input.
        h.refresh_stationery_tab = [this] {
            calls.push_back("refresh");
            return StampingPageFiles{letterhead, folder / "no-continuation.pdf", "", ""};
        };
        // One fake serves documents and spreadsheets. Returning the input path unchanged signals a
        // failed conversion; otherwise it writes a one-page "converted" PDF at the requested path.
        const auto convert = [this](const std::string& input, const std::string& pdf) {
            calls.push_back("convert " + input);
            if (fail_conversion) return input;
            WriteFile(pdf, FakePdf({"converted"}));
            return pdf;
        };
        h.convert_document = convert;
        h.convert_spreadsheet = convert;
        h.quit_office = [this] { calls.push_back("quit office"); };
        // Records the path and reports success as print_works says, so a test can make each print
        // fail.
        h.print_pdf_file = [this](const std::string& path) {
            calls.push_back("print " + path);
            return print_works;
        };
        // Records mail_collection's size at the moment of the call: 0 for a mail per file, 2 for
        // the one all-in-one mail after two files.
        h.mail_output_file = [this](const std::string& what) {
            calls.push_back("mail " + what + " (" + std::to_string(mail_collection.Size()) + ")");
            return mail_accepts;
        };
        // Records the pause instead of sleeping, so the 1000 ms between prints shows in `calls`
        // without slowing the test.
        h.sleep = [this](std::chrono::milliseconds ms) {
            calls.push_back("sleep " + std::to_string(ms.count()));
        };
        return h;
    }

    RunDisplay Display() {
        RunDisplay d;
        // Keeps every caption in order; tests read the last one as the state the button ends in.
        d.button_caption = [this](const std::string& caption) { captions.push_back(caption); };
        return d;
    }

    // Letterhead on all pages with placement index 1; only the stationery switch differs between
    // callers.
    void Stamp(bool on) {
        settings.SetChecked(setting::kWithStationery, on);
        settings.SetItemIndex(setting::kLetterheadMode, kPageModeAllPages);
        settings.SetItemIndex(setting::kStationeryPlacement, 1);
    }

    // Every input, whatever its extension, holds a one-page fake PDF whose page text is `page`;
    // the fake converter ignores this content.
    std::string Input(const std::string& name, const std::string& page = "text") {
        const std::string path = docs + "/" + name;
        WriteFile(path, FakePdf({page}));
        run.Inputs().Add(path);
        return path;
    }

    // folder is a path, so `/` joins and the result converts to a string.
    std::string docs = folder / "docs";
    std::string work = folder / "work";
    std::string letterhead = folder / "briefpapier1.pdf";
    SortedPathList temp_files;
    SortedPathList mail_collection;
    // Starts at the clock's epoch; only differences between reads matter.
    std::chrono::system_clock::time_point now{};
    std::chrono::milliseconds clock_step{0};
    std::vector<std::string> calls;
    std::vector<std::string> captions;
    // These three flags steer the fake hand-offs and may be changed between cases.
    bool fail_conversion = false;
    bool mail_accepts = true;
    bool print_works = true;
    // Declared last so that every member the constructor passes in by reference or value already
    // exists when the run is built.
    ProcessingRun run;
};

TEST_F(RunTest, UnstampedPdfOnKeepLogsItsStepsInOrder) {
    Stamp(false);
    const std::string input = Input("a.pdf");
    run.ProcessInputList();

    const std::string output = docs + "/a_output.pdf";
    EXPECT_THAT(FakePages(output), ElementsAre("text"));
    EXPECT_THAT(run.OutputList().Entries(), ElementsAre(output));
    // Without stationery or conversion, a single file logs its start, both setting dumps, 00800I
    // and its end.
    EXPECT_THAT(LogCodes(), ElementsAre("00600i", "00977I", "00978I", "00800I", "00602i"));
    EXPECT_THAT(LogTexts("00600i"), ElementsAre("Start verwerking bestand;;;" + input));
    EXPECT_THAT(
        LogTexts("00977I"),
        ElementsAre("Setting overlay-s;;;Achtergrond Op alle pagina's  pag=1 " + letterhead +
                    ";Achtergrond Geen pag=1 " + folder / "no-continuation.pdf"));
    EXPECT_THAT(LogTexts("00978I"),
                ElementsAre("Setting verwerking;;;Overschrijf origineel=Nee Archiefmap=Nee "
                            ";Email allinone=Nee EmailTemplate=Ja Output Opslaan=Ja "
                            "Directprint=Nee Email-File=Nee;;;"));
    // The elapsed field reads 0.000 because clock_step is zero.
    EXPECT_THAT(LogTexts("00602i"), ElementsAre("Eind verwerking bestand;;0.000;" + input));
    EXPECT_TRUE(run.Inputs().Empty());
    // No convert, print or mail call falls between the stationery refresh and quitting the office
    // hand-off.
    EXPECT_THAT(calls, ElementsAre("refresh", "quit office"));
    // The last UI call is the pending-message pass, made after the final status.
    EXPECT_EQ(ui.calls.back(), "pending");
    EXPECT_THAT(ui.calls, Contains("status 1: [klaarmetwerk]"));
}

TEST_F(RunTest, TheButtonEndsOnWhatTheRunDid) {
    Stamp(false);
    Input("a.pdf");
    Input("b.pdf");
    run.ProcessInputList();
    ASSERT_FALSE(captions.empty());
    // Two files of one page each: not the "1 of 2" shown before the last file.
    EXPECT_THAT(captions.back(), StartsWith("[klaarmetwerk]2["));
    // The caption ends on the page count, here 2.
    EXPECT_THAT(captions.back(), EndsWith("]:2"));
}

TEST_F(RunTest, PlacesEveryKindOfOutputAsTheTableSays) {
    struct Case {
        const char* name;
        int overwrite;
        int archive;  // 0 none, 1 an existing folder, 2 chosen but missing, 3 the input's folder
        const char* result;  // relative to docs, or "A/..." for the archive
        bool listed;
        std::vector<const char*> gone;  // files that no longer exist
        std::vector<const char*> kept;  // further files that exist
    };
    const Case cases[] = {
        {"x.pdf", 0, 0, "x_output.pdf", true, {}, {"x.pdf"}},
        {"x.pdf", 0, 1, "A/x_output.pdf", true, {"x_output.pdf"}, {"x.pdf"}},
        {"x.pdf", 1, 0, "x.pdf", true, {"x_output.pdf"}, {}},
        {"x.pdf", 1, 1, "x.pdf", true, {"x_output.pdf", "A/x_output.pdf"}, {}},
        {"x.docx", 0, 0, "x.PDF", true, {"x_output.pdf"}, {"x.docx"}},
        // the archive holds a file of that name already: it stays
        {"x.odt", 0, 1, "A/x (2).pdf", true, {"x.PDF", "A/x_output.pdf"}, {"x.odt", "A/x.pdf"}},
        {"x.doc", 1, 0, "x.PDF", true, {"x_output.pdf"}, {"x.doc"}},
        // an archive folder that does not exist: next to the input
        {"x.doc", 0, 2, "x.PDF", true, {"x_output.pdf"}, {"x.doc"}},
        {"x.xlsx", 0, 0, "x.pdf", true, {"x_output.pdf"}, {"x.xlsx"}},
        // the archive is the input's own folder: the result and the converted
        // file share one name, and the result must survive
        {"x.csv", 0, 3, "x.pdf", true, {"x_output.pdf"}, {"x.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " overwrite " + std::to_string(c.overwrite) +
                     " archive " + std::to_string(c.archive));
        // Each case starts from an empty docs folder and output list, and every setting it relies
        // on is set anew, so nothing carries over.
        fs::remove_all(docs);
        fs::create_directories(docs);
        run.ClearOutputList();
        // Case 3 points the archive at docs itself. Cases 1 and 2 name docs/A, which only case 1
        // creates, so case 2 names a folder that does not exist.
        const std::string archive = c.archive == 3 ? docs : docs + "/A";
        if (c.archive == 1) fs::create_directories(archive);
        // The earlier x.pdf in an existing archive forces the converted odt result to the free
        // name "x (2).pdf", and it must keep its content.
        if (c.archive == 1) WriteFile(archive + "/x.pdf", "earlier");
        settings.SetItemIndex(setting::kOverwriteInput, c.overwrite);
        // Index 1 switches archiving on for cases 1 to 3; they differ only in the folder.
        settings.SetItemIndex(setting::kArchiveOutputs, c.archive == 0 ? 0 : 1);
        settings.SetValue(setting::kArchiveFolder, archive);
        Stamp(true);
        Input(c.name);

        run.ProcessInputList();

        const std::string result = docs + "/" + c.result;
        ASSERT_EQ(run.Outcomes().size(), 1u);
        EXPECT_EQ(run.Outcomes()[0].output, result);
        // Every case stamps, so the first page of the result starts with the letterhead.
        EXPECT_THAT(FakePages(result).at(0), HasSubstr("{L}")) << "stamped";
        if (c.listed) {
            EXPECT_THAT(run.OutputList().Entries(), ElementsAre(result));
        } else {
            EXPECT_THAT(run.OutputList().Entries(), IsEmpty());
        }
        for (const char* name : c.gone) EXPECT_FALSE(fs::exists(docs + "/" + name)) << name;
        for (const char* name : c.kept) EXPECT_TRUE(fs::exists(docs + "/" + name)) << name;
        if (c.archive == 1) {
            EXPECT_EQ(test::ReadFile(archive + "/x.pdf"), "earlier");
        }
        // Nothing of the run's own is left: no hidden side folder, no converted file.
        for (const auto& entry : fs::recursive_directory_iterator(docs)) {
            // rfind with position 0 is a starts-with test: no entry anywhere under docs may begin
            // with ".papyrion-".
            EXPECT_NE(entry.path().filename().string().rfind(".papyrion-", 0), 0u) << entry.path();
        }
        // The work folder handed to the run must be empty again after every case.
        EXPECT_TRUE(fs::is_empty(work));
    }
}

// A run never replaces a file it did not write, and no two inputs of one run
// share an output name.
TEST_F(RunTest, OutputsTakeAFreeNameInsteadOfReplacingAFile) {
    // With stationery on, all three converted inputs come out stamped as "{L}converted".
    Stamp(true);
    const std::string users_pdf = docs + "/report.pdf";
    // Occupies the name that report.csv converts to.
    WriteFile(users_pdf, FakePdf({"the user's own", "ten pages"}));
    Input("report.csv");
    Input("letter.docx");
    Input("letter.odt");
    fs::create_directories(docs + "/a");
    fs::create_directories(docs + "/b");
    const std::string archive = folder / "archive";
    fs::create_directories(archive);
    run.ProcessInputList();
    EXPECT_THAT(FakePages(users_pdf), ElementsAre("the user's own", "ten pages"));
    std::vector<std::string> outputs;
    for (const FileOutcome& outcome : run.Outcomes()) outputs.push_back(outcome.output);
    // Outcomes follow the sorted input paths, not the order of Add: letter.docx, letter.odt,
    // report.csv. Both letters convert to letter.PDF, so the second gets " (2)". report.pdf
    // belongs to the user, so the csv gets "report (2).pdf".
    EXPECT_THAT(outputs, ElementsAre(docs + "/letter.PDF", docs + "/letter (2).PDF",
                                     docs + "/report (2).pdf"));
    for (const std::string& output : outputs) {
        EXPECT_THAT(FakePages(output), ElementsAre("{L}converted")) << output;
    }
    // A message names the occupied file and the free name taken instead.
    EXPECT_THAT(Messages(), Contains(HasSubstr(users_pdf + " -> " + docs + "/report (2).pdf")));

    // Two folders with a file of one name into one archive: two outputs.
    settings.SetItemIndex(setting::kArchiveOutputs, 1);
    settings.SetValue(setting::kArchiveFolder, archive);
    WriteFile(docs + "/a/letter.pdf", FakePdf({"a"}));
    WriteFile(docs + "/b/letter.pdf", FakePdf({"b"}));
    // The previous run emptied the input list, so only these two are processed.
    run.Inputs().Add(docs + "/a/letter.pdf");
    run.Inputs().Add(docs + "/b/letter.pdf");
    run.ProcessInputList();
    EXPECT_THAT(FakePages(archive + "/letter_output.pdf"), ElementsAre("{L}a"));
    // The counter goes before the marker: "letter (2)_output.pdf", not "letter_output (2).pdf".
    EXPECT_THAT(FakePages(archive + "/letter (2)_output.pdf"), ElementsAre("{L}b"));

    // A later run replaces its own earlier output, not the user's files.
    run.Inputs().Add(docs + "/a/letter.pdf");
    run.ProcessInputList();
    // Outcomes hold only this run's file, and it takes letter_output.pdf again rather than a third
    // name.
    EXPECT_EQ(run.Outcomes()[0].output, archive + "/letter_output.pdf");
}

// Outputs are never more open than their input; overwriting keeps the mode
// and refuses a file its permission bits keep from being written.
TEST_F(RunTest, OutputsKeepThePermissionsOfTheirInput) {
    Stamp(true);
    const std::string secret = Input("secret.pdf");
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    run.ProcessInputList();
    // The output takes the input's 0600 rather than a default mode.
    EXPECT_EQ(fs::status(docs + "/secret_output.pdf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Overwrite stays on for the rest of this test, so the read-only input below is also to be
    // overwritten.
    settings.SetItemIndex(setting::kOverwriteInput, 1);
    run.Inputs().Add(secret);
    run.ProcessInputList();
    EXPECT_THAT(FakePages(secret), ElementsAre("{L}text"));
    EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const std::string read_only = Input("read-only.pdf", "keep me");
    // 0440 leaves no owner write bit, so the run must refuse to replace the file.
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read);
    run.ProcessInputList();
    EXPECT_THAT(FakePages(read_only), ElementsAre("keep me"));
    // Outcomes reflect only the latest ProcessInputList.
    ASSERT_EQ(run.Outcomes().size(), 1u);
    EXPECT_FALSE(run.Outcomes()[0].produced);
    // The failure is the bracketed tag followed by the input path.
    EXPECT_EQ(run.Outcomes()[0].failure, "[Overschrijfniet]" + read_only);
}

TEST_F(RunTest, ConvertedDocumentReplacementIsLogged) {
    Stamp(false);
    const std::string input = Input("letter.docx");
    run.ProcessInputList();
    const std::string pdf = docs + "/letter.PDF";
    const std::string output = docs + "/letter_output.pdf";
    // Conversion adds 00903I and 00578i before the end entry.
    EXPECT_THAT(LogCodes(),
                ElementsAre("00600i", "00977I", "00978I", "00800I", "00903I", "00578i", "00602i"));
    EXPECT_THAT(LogTexts("00578i"), ElementsAre(::testing::EndsWith(";" + pdf)));
    EXPECT_THAT(LogTexts("00602i"), ElementsAre("Eind verwerking bestand;;0.000;" + input));
    // Without stationery the converted PDF itself is the result, and no _output file is made.
    EXPECT_FALSE(fs::exists(output));
    EXPECT_THAT(run.OutputList().Entries(), ElementsAre(pdf));
    EXPECT_THAT(calls, Contains("convert " + input));
}

TEST_F(RunTest, ElapsedFieldShowsTheSecondsPartOnly) {
    Stamp(false);
    Input("a.pdf");
    // The run reads the clock at the start and at the end of the file.
    clock_step = std::chrono::milliseconds(65250);
    run.ProcessInputList();
    // The two reads are 65.250 s apart; the field drops the whole minute and shows 5.250.
    EXPECT_THAT(LogTexts("00602i"), ElementsAre(HasSubstr(";;5.250;")));
}

TEST_F(RunTest, HandsOffByActionCode) {
    struct Case {
        const char* action;
        int all_in_one, directsave, directprint, directmail;
        std::vector<std::string> calls;  // with the outputs written as #a, #b
        bool discarded;
    };
    // Actions "1", "0" and an unknown "x" hand nothing on, even with every flag set. "3" prints
    // each output and sleeps 1000 ms after each. "2" mails each output or, with all-in-one, sends
    // one collected mail. "4" follows the direct flags and prints without pauses. `discarded`
    // expects both outputs in temp_files.
    const Case cases[] = {
        {"1", 0, 0, 0, 0, {}, false},
        {"0", 1, 1, 1, 1, {}, false},
        {"x", 1, 1, 1, 1, {}, false},
        {"3", 0, 0, 0, 0, {"print #a", "sleep 1000", "print #b", "sleep 1000"}, true},
        {"2", 0, 0, 0, 0, {"mail #a (0)", "mail #b (0)"}, true},
        // collected: one mail after the last file, with both attached
        {"2", 1, 0, 0, 0, {"mail MailinOne (2)"}, true},
        {"4", 0, 1, 1, 0, {"print #a", "print #b"}, true},
        {"4", 0, 0, 0, 1, {"mail #a (0)", "mail #b (0)"}, false},
        {"4", 1, 0, 0, 1, {"mail MailinOne (2)"}, false},
    };
    Stamp(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("action ") + c.action);
        settings.SetItemIndex(setting::kAllInOneMail, c.all_in_one);
        settings.SetItemIndex(setting::kDirectSave, c.directsave);
        settings.SetItemIndex(setting::kDirectPrint, c.directprint);
        settings.SetItemIndex(setting::kDirectMail, c.directmail);
        run.SetActionCode(c.action);
        // temp_files is shared across cases and must start empty for the count below.
        temp_files.Clear();
        Input("a.pdf");
        Input("b.pdf");
        // Cleared after Input, so only the calls made by this run remain.
        calls.clear();
        run.ProcessInputList();

        std::vector<std::string> expected{"refresh"};
        for (std::string call : c.calls) {
            for (const char* name : {"a", "b"}) {
                // Replaces the two characters "#a" or "#b" with that input's output path, so
                // "print #a" becomes "print <docs>/a_output.pdf".
                const std::size_t at = call.find(std::string("#") + name);
                if (at != std::string::npos) {
                    call.replace(at, 2, docs + "/" + name + "_output.pdf");
                }
            }
            expected.push_back(call);
        }
        // Every run starts with the stationery refresh and ends with quitting the office hand-off,
        // whatever the action.
        expected.push_back("quit office");
        EXPECT_THAT(calls, ElementsAreArray(expected));
        // A discarded run leaves its two outputs in temp_files.
        EXPECT_EQ(temp_files.Size(), c.discarded ? 2u : 0u);
    }
}

// A print or mail that fails is a failure of its input, and the output stays.
TEST_F(RunTest, AFailedHandOffFailsTheInputAndKeepsTheOutput) {
    struct Case {
        const char* action;
        int all_in_one;
        bool print_works, mail_accepts;
        const char* failure;
    };
    // Each failure is the tag followed by the output path.
    const Case cases[] = {
        {"3", 0, false, true, "[Nietgeprint]"},
        {"2", 0, true, false, "[Nietgemaild]"},
        {"2", 1, true, false, "[Nietgemaild]"},
        {"4", 0, false, true, "[Nietgeprint]"},
    };
    Stamp(false);
    settings.SetItemIndex(setting::kDirectPrint, 1);
    settings.SetItemIndex(setting::kDirectSave, 1);  // not kept, were all well
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.failure);
        settings.SetItemIndex(setting::kAllInOneMail, c.all_in_one);
        // These flags live on the fixture, and the fakes read them at call time.
        print_works = c.print_works;
        mail_accepts = c.mail_accepts;
        temp_files.Clear();
        run.SetActionCode(c.action);
        Input("a.pdf");
        run.ProcessInputList();
        const std::string output = docs + "/a_output.pdf";
        ASSERT_EQ(run.Outcomes().size(), 1u);
        // produced stays true because the output was written before the hand-off failed.
        EXPECT_TRUE(run.Outcomes()[0].produced);
        EXPECT_EQ(run.Outcomes()[0].failure, c.failure + output);
        EXPECT_TRUE(temp_files.Empty()) << "a failed hand-off never discards the output";
        // 00605E carries the input path and the same failure text.
        EXPECT_THAT(LogTexts("00605E"),
                    Contains("Verwerking mislukt;;;" + docs + "/a.pdf;" + c.failure + output));
    }
}

// A stationery that cannot be laid fails every input that is to get it:
// no unstamped output is presented as a result.
TEST_F(RunTest, AStationeryProblemFailsTheInputsInsteadOfLeavingThemUnstamped) {
    Stamp(true);
    // A run whose stationery refresh returns only an error text in the third field. Its display
    // callbacks are left empty and it uses the real clock.
    ProcessingRun broken(
        RunServices{settings,
                    log,
                    ui,
                    test::BracketTranslate,
                    temp_files,
                    mail_collection,
                    composition,
                    [this] {
                        RunHandOffs h = HandOffs();
                        h.refresh_stationery_tab = [] {
                            return StampingPageFiles{"", "", "gone: paper.pdf", ""};
                        };
                        return h;
                    }(),
                    {},
                    std::chrono::system_clock::now,
                    work,
                    ""});
    WriteFile(docs + "/a.pdf", FakePdf({"a"}));
    broken.Inputs().Add(docs + "/a.pdf");
    broken.ProcessInputList();
    ASSERT_EQ(broken.Outcomes().size(), 1u);
    EXPECT_FALSE(broken.Outcomes()[0].produced);
    // The error text becomes the input's failure as it stands.
    EXPECT_EQ(broken.Outcomes()[0].failure, "gone: paper.pdf");
    EXPECT_FALSE(fs::exists(docs + "/a_output.pdf"));

    settings.SetChecked(setting::kWithStationery, false);
    // Re-added because each run empties its input list.
    broken.Inputs().Add(docs + "/a.pdf");
    broken.ProcessInputList();
    EXPECT_TRUE(broken.Outcomes()[0].produced) << "without stationery nothing is missing";
}

TEST_F(RunTest, UnreadableOrUnconvertedFilesStopWithoutOutputAndTheRunGoesOn) {
    Stamp(true);
    run.SetActionCode("3");
    const std::string damaged = docs + "/damaged.pdf";
    // Has a PDF header but nothing else, so the run stops this file without output.
    WriteFile(damaged, "%PDF-1.7 but nothing else");
    run.Inputs().Add(damaged);
    // memo.txt's conversion returns its own path, which the run treats as failed.
    fail_conversion = true;
    const std::string doc = Input("memo.txt");
    Input("z.pdf");
    run.ProcessInputList();

    ASSERT_EQ(run.Outcomes().size(), 3u);
    EXPECT_FALSE(run.Outcomes()[0].produced);
    EXPECT_FALSE(run.Outcomes()[1].produced);
    EXPECT_TRUE(run.Outcomes()[2].produced);
    EXPECT_FALSE(fs::exists(docs + "/damaged_output.pdf"));
    EXPECT_THAT(run.OutputList().Entries(), ElementsAre(docs + "/z_output.pdf"));
    // The damaged file's message names its path. The failed conversion gives "[showmsgconv01]" and
    // the document path.
    EXPECT_THAT(Messages(), ElementsAre(HasSubstr(damaged), "[showmsgconv01]" + doc));
    EXPECT_THAT(LogTexts("07600E"), ElementsAre("conversion failed or invalid suffix;;;" + doc));
    // Only the one output was printed.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("print", 0) == 0; }),
              1);
}

TEST_F(RunTest, OverwriteKeepsTheInputWhenStampingFails) {
    settings.SetItemIndex(setting::kOverwriteInput, 1);
    Stamp(true);
    // The letterhead is no PDF, so stamping fails.
    WriteFile(letterhead, "damaged stationery");
    const std::string input = Input("keep.pdf", "original");
    run.ProcessInputList();
    // The input keeps its content and no output appears.
    EXPECT_THAT(FakePages(input), ElementsAre("original"));
    EXPECT_FALSE(fs::exists(docs + "/keep_output.pdf"));
    EXPECT_FALSE(run.Outcomes()[0].produced);
    EXPECT_THAT(run.OutputList().Entries(), IsEmpty());
}

TEST_F(RunTest, ARunStartedDuringARunLeavesTheWorkToTheGoingOne) {
    // A drop handled while pending messages run adds a file and starts a run.
    struct DroppingUi : RecordingUserInterface {
        std::function<void()> on_pending;
        void ProcessPendingMessages() override {
            RecordingUserInterface::ProcessPendingMessages();
            // exchange empties on_pending before calling it, so the drop fires once and the nested
            // run's own pending-message passes don't repeat it.
            if (on_pending) std::exchange(on_pending, nullptr)();
        }
    } dropping_ui;
    Stamp(false);
    ProcessingRun nested(RunServices{settings,
                                     log,
                                     dropping_ui,
                                     test::BracketTranslate,
                                     temp_files,
                                     mail_collection,
                                     composition,
                                     HandOffs(),
                                     {},
                                     std::chrono::system_clock::now,
                                     work,
                                     ""});
    const std::string late = docs + "/late.pdf";
    WriteFile(late, FakePdf({"late"}));
    dropping_ui.on_pending = [&] {
        nested.Inputs().Add(late);
        // Called while the outer ProcessInputList is still going.
        nested.ProcessInputList();
    };
    WriteFile(docs + "/first.pdf", FakePdf({"first"}));
    nested.Inputs().Add(docs + "/first.pdf");
    nested.ProcessInputList();
    // The going run picked up the late file: two outcomes on the one run, and afterwards it is no
    // longer running.
    ASSERT_EQ(nested.Outcomes().size(), 2u);
    EXPECT_EQ(nested.Outcomes()[1].output, docs + "/late_output.pdf");
    EXPECT_FALSE(nested.Running());
}

TEST_F(RunTest, OverwriteFromAnArchiveOnAnotherDiskStillReplacesTheInput) {
    struct stat here {
    }, there{};
    // Skips unless /dev/shm is writable and on a device other than the test folder's.
    if (::stat(docs.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no second file system to hold the archive";
    }
    // Named after the fixture's folder so that parallel fixtures use distinct archives.
    const std::string archive = "/dev/shm/" + fs::path(folder.Path()).filename().string();
    fs::create_directories(archive);
    settings.SetItemIndex(setting::kOverwriteInput, 1);
    settings.SetItemIndex(setting::kArchiveOutputs, 1);
    settings.SetValue(setting::kArchiveFolder, archive);
    Stamp(true);
    const std::string input = Input("x.pdf", "original");
    run.ProcessInputList();
    // The stamped result replaced the input, even though the archive lies on another file system.
    EXPECT_THAT(FakePages(input), ElementsAre("{L}original"));
    EXPECT_FALSE(fs::exists(archive + "/x_output.pdf"));
    // Nothing is left behind in the archive.
    EXPECT_TRUE(fs::is_empty(archive));
    // Removed here because it lies outside the fixture's folder.
    fs::remove_all(archive);
}

TEST_F(RunTest, StatusShowsPercentAndCounts) {
    Stamp(false);
    for (const char* name :
         {"1.pdf", "2.pdf", "3.pdf", "4.pdf", "5.pdf", "6.pdf", "7.pdf", "8.pdf"}) {
        Input(name);
    }
    run.ProcessInputList();
    // Eight one-page files. At index 0 the status shows 12% (1 of 8 is 12.5, rounded to even) and
    // 0 pages done; at index 2 it shows 38% (3 of 8 is 37.5) and 2 pages.
    EXPECT_THAT(ui.calls, Contains("status 1: 12% 0[van]8 [Bestanden], [Paginas]:0"));
    EXPECT_THAT(ui.calls, Contains("status 1: 38% 2[van]8 [Bestanden], [Paginas]:2"));
    // The second status field shows the path of the file in hand: 3.pdf at index 2.
    EXPECT_THAT(ui.calls, Contains("status 2: " + docs + "/3.pdf"));
}

}  // namespace
}  // namespace papyrion
