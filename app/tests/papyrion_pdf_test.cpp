// papyrion-pdf run as a program, on files the tests make.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pdfengine/pdf_file.h"
#include "pdfengine/pdfengine.h"
#include "testsupport/files.h"
#include "testsupport/pdf_tools.h"
#include "testsupport/program.h"

namespace {

namespace fs = std::filesystem;

using papyrion::test::ProgramResult;
using papyrion::test::ReadFile;
using Arguments = std::vector<std::string>;

// Each test gets its own folder holding a blank PDF that the engine itself made. Every test reads
// and writes only inside that folder.
class PapyrionPdf : public ::testing::Test {
  protected:
    // Because of ASSERT_TRUE, a failed save ends SetUp, and gtest then skips the test body. No
    // test ever runs without the blank file.
    void SetUp() override {
        // folder is declared before folder_ and blank_, so it is built first and its path is ready
        // here.
        folder_ = folder.Path();
        fs::create_directories(folder_);
        blank_ = folder_ / "blank.pdf";
        ASSERT_TRUE(papyrion::pdf::PdfFile::NewDocument().SaveToFile(blank_));
    }

    // The arguments are taken by value, so adding the program path in front leaves the caller's
    // list alone. The fs::path values in the callers' braced lists become strings through the
    // path's conversion to its native string.
    static ProgramResult Papyrion(Arguments arguments) {
        arguments.insert(arguments.begin(), std::string(PAPYRION_BIN_DIR) + "/papyrion-pdf");
        return papyrion::test::RunProgram(arguments);
    }

    papyrion::test::TempFolder folder;
    fs::path folder_;
    fs::path blank_;
};

// Each key is looked for together with its trailing newline. So "pages: 1\n" does not match inside
// "pages: 10\n", because a '0' follows the '1' there.
TEST_F(PapyrionPdf, InfoPrintsPagesSizeAndVersion) {
    ProgramResult run = Papyrion({"info", blank_});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("pages: 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("width: 612\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("height: 792\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("version: 1.4\n"), std::string::npos) << run.out;
}

// Counting pages needs neither the renderer, the printing system nor
// OpenSSL: they are loaded on first use only, and a page count of a file
// without AES never uses them. The dynamic loader names every library it
// loads when asked to.
TEST_F(PapyrionPdf, InfoLoadsNoRenderingOrPrintingLibrary) {
    // LD_DEBUG=files makes the glibc dynamic loader write each file it loads to stderr. The test
    // reads that loader trace from run.err.
    papyrion::test::ProgramOptions options;
    options.environment = {"LD_DEBUG=files"};
    const ProgramResult run = papyrion::test::RunProgram(
        {std::string(PAPYRION_BIN_DIR) + "/papyrion-pdf", "info", blank_.string()}, options);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // libz.so must show up in the trace; if it does not, the trace was not written at all. Without
    // this check, the EXPECT_EQ checks below would pass on empty output.
    ASSERT_NE(run.err.find("libz.so"), std::string::npos) << "the loader reports nothing";
    // The prefix "libpapyrion-pdf-" stands for any of the program's own loadable modules, whatever
    // follows the dash.
    for (const char* library : {"libpoppler", "libcups", "libpapyrion-pdf-"}) {
        EXPECT_EQ(run.err.find(library), std::string::npos) << library;
    }
    // Sanitizer builds keep every library named when linking, so there the
    // platform layer's libcurl brings libcrypto along; what matters is that
    // nothing of the engine asks for it.
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        // Only lines naming libcrypto matter here. A line fails the check when it shows the main
        // program itself ("papyrion-pdf [0]") as the one that asked for the library.
        if (line.find("file=libcrypto") == std::string::npos) continue;
        EXPECT_EQ(line.find("papyrion-pdf [0]"), std::string::npos) << line;
    }
}

TEST_F(PapyrionPdf, UnreadableInputFailsWithOneLineNamingTheFile) {
    fs::path text = folder_ / "letter.txt";
    // The temporary ofstream is flushed and closed at the end of this statement, so the text file
    // is whole before the program reads it.
    std::ofstream(text) << "Dear reader,\n";
    const fs::path missing = folder_ / "missing.pdf";
    // Two kinds of bad input: a file that exists but is not a PDF, and a file that does not exist.
    for (const fs::path& input : {text, missing}) {
        ProgramResult run = Papyrion({"info", input});
        EXPECT_EQ(run.exit_code, 1) << input;
        EXPECT_NE(run.err.find(input.string()), std::string::npos) << run.err;
        // Counting newlines in stderr checks that there is exactly one line of error. The input's
        // name must appear somewhere in it, and stdout must stay empty.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(PapyrionPdf, ResaveWritesAFileQpdfAccepts) {
    fs::path out = folder_ / "out.pdf";
    ProgramResult run = Papyrion({"resave", blank_, out});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // QpdfProblems gives an empty string when qpdf finds nothing wrong with the file. Reading the
    // output back with info then checks that the program itself can read it again.
    EXPECT_EQ(papyrion::test::QpdfProblems(out), "");
    ProgramResult info = Papyrion({"info", out});
    EXPECT_NE(info.out.find("pages: 1\n"), std::string::npos) << info.out;
    // A name containing ".part-" would be a temporary output left behind by the save.
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
    }
}

TEST_F(PapyrionPdf, FailedResaveLeavesTheOutputAsItWas) {
    fs::path out = folder_ / "keep.pdf";
    std::ofstream(out) << "previous contents";
    fs::path bad = folder_ / "bad.pdf";
    // A header with no body after it, so the file cannot be read as a PDF.
    std::ofstream(bad) << "%PDF-1.4\nnothing else";
    ProgramResult run = Papyrion({"resave", bad, out});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(bad.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not a readable PDF (error 401)"), std::string::npos) << run.err;
    // The earlier contents must be untouched: a failed resave may not truncate or replace the
    // output file.
    EXPECT_EQ(ReadFile(out), "previous contents");

    // An output folder that does not exist; the error must name the output path, not the input.
    fs::path nowhere = folder_ / "no-such-folder" / "out.pdf";
    run = Papyrion({"resave", blank_, nowhere});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(nowhere.string()), std::string::npos) << run.err;
}

TEST_F(PapyrionPdf, PasswordOpensEncryptedFiles) {
    fs::path locked = folder_ / "locked.pdf";
    // qpdf --encrypt takes the user password ("secret"), the owner password and the key length
    // (256, which is AES). "--" ends the encryption options.
    const ProgramResult encrypt = papyrion::test::RunProgram(
        {"qpdf", "--encrypt", "secret", "owner", "256", "--", blank_, locked});
    ASSERT_EQ(encrypt.exit_code, 0) << encrypt.err;

    // With no --password, opening must be refused. The refusal must name the file, mention a
    // password and carry 404.
    ProgramResult refused = Papyrion({"info", locked});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find(locked.string()), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("password"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("404"), std::string::npos) << refused.err;

    ProgramResult opened = Papyrion({"info", locked, "--password", "secret"});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_NE(opened.out.find("pages: 1\n"), std::string::npos) << opened.out;
    EXPECT_NE(opened.out.find("encrypted: yes\n"), std::string::npos) << opened.out;
}

// Installed without its crypto module, the program still opens RC4 files
// (MD5 and RC4 are its own) and says of an AES file what is missing rather
// than calling the password wrong.
TEST_F(PapyrionPdf, AesFileWithoutTheCryptoModuleNamesTheModule) {
    const fs::path alone = folder_ / "alone";
    fs::create_directories(alone);
    // The program is copied alone into its own folder. Run from there, it stands for an install
    // without its crypto module.
    fs::copy_file(fs::path(PAPYRION_BIN_DIR) / "papyrion-pdf", alone / "papyrion-pdf");
    const fs::path aes = folder_ / "aes.pdf";
    const fs::path rc4 = folder_ / "rc4.pdf";
    // Two files from the same blank file: a 256-bit key (AES), and a 128-bit key with --use-aes=n
    // (RC4). qpdf needs --allow-weak-crypto to write the RC4 one.
    for (auto [file, options] :
         {std::pair{aes, Arguments{"256"}}, std::pair{rc4, Arguments{"128", "--use-aes=n"}}}) {
        Arguments arguments{"qpdf", "--allow-weak-crypto", "--encrypt", "secret", "owner"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        // After the "--" that closes the encryption options come qpdf's input and output files.
        arguments.insert(arguments.end(), {"--", blank_, file});
        const ProgramResult made = papyrion::test::RunProgram(arguments);
        ASSERT_EQ(made.exit_code, 0) << made.err;
    }
    const std::string program = (alone / "papyrion-pdf").string();

    const ProgramResult refused =
        papyrion::test::RunProgram({program, "info", aes.string(), "--password", "secret"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find(aes.string()), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("libpapyrion-pdf-crypto.so"), std::string::npos) << refused.err;
    // The refusal must not carry 404, the code seen with the refused password above. The refusal
    // names the missing module instead.
    EXPECT_EQ(refused.err.find("404"), std::string::npos) << refused.err;

    const ProgramResult opened =
        papyrion::test::RunProgram({program, "info", rc4.string(), "--password", "secret"});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_NE(opened.out.find("encrypted: yes\n"), std::string::npos) << opened.out;
}

// What an independent reader sees of one page: its MediaBox, its turn and
// its text.
struct ShownPage {
    std::string media_box;
    // -1 stays in place when pdfinfo printed no "rot:" line or when either tool failed.
    int rotation = -1;
    std::string text;
};

// pdfinfo -box lists the boxes and turn of the one page chosen by -f and -l. pdftotext writes that
// page's text to stdout ("-"). If either tool fails, the ShownPage is returned as it was built,
// with empty strings and rotation -1.
ShownPage ShowPage(const fs::path& file, int page) {
    const std::string page_number = std::to_string(page);
    ShownPage shown;
    const ProgramResult listing =
        papyrion::test::RunProgram({"pdfinfo", "-box", "-f", page_number, "-l", page_number, file});
    const ProgramResult text =
        papyrion::test::RunProgram({"pdftotext", "-f", page_number, "-l", page_number, file, "-"});
    if (listing.exit_code != 0 || text.exit_code != 0) return shown;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("MediaBox:") != std::string::npos) {
            // The tokens after the colon are joined, each followed by one space. For example,
            // "MediaBox:     0.00     0.00   595.00   842.00" becomes "0.00 0.00 595.00 842.00 ".
            std::istringstream numbers(line.substr(line.find(':') + 1));
            for (std::string number; numbers >> number;) shown.media_box += number + " ";
        } else if (const auto at = line.find("rot:"); at != std::string::npos) {
            // std::stoi skips the spaces after "rot:", so "rot:  90" gives 90.
            shown.rotation = std::stoi(line.substr(at + 4));
        }
    }
    shown.text = text.out;
    return shown;
}

TEST_F(PapyrionPdf, StampKeepsEveryPagesBoxAndTurnInBothPlacements) {
    struct PageShape {
        double width;
        double height;
        int rotation;
        const char* media_box;  // as pdfinfo prints it
    };
    // Four pages: portrait, landscape, portrait turned 90, and a smaller page turned 270. The
    // MediaBox pdfinfo prints stays the same whatever the turn.
    const std::vector<PageShape> shapes = {{595, 842, 0, "0.00 0.00 595.00 842.00 "},
                                           {842, 595, 0, "0.00 0.00 842.00 595.00 "},
                                           {595, 842, 90, "0.00 0.00 595.00 842.00 "},
                                           {420, 595, 270, "0.00 0.00 420.00 595.00 "}};
    const fs::path letter = folder_ / "letter.pdf";
    const fs::path stationery = folder_ / "stationery.pdf";
    {
        // The engine lives in its own block, so it is gone before the program reads the files it
        // saved.
        papyrion::pdf::PdfEngine engine;
        engine.CreateDocument();
        // CreateDocument starts with one page, so adding shapes.size() - 1 pages gives one page
        // per shape.
        engine.AppendPages(static_cast<int>(shapes.size()) - 1);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            // UsePage returns 1 on success; each later call then works on that page.
            ASSERT_EQ(engine.UsePage(static_cast<int>(i) + 1), 1);
            engine.SetPageSize(shapes[i].width, shapes[i].height);
            engine.SetPageRotation(shapes[i].rotation);
            engine.PlaceText(72, 100, "Body of page " + std::to_string(i + 1));
        }
        ASSERT_EQ(engine.SaveFile(letter.string()), 1);
        // Two pages: only the first is the letterhead.
        engine.CreateDocument();
        engine.SetPageSize(595, 842);
        engine.PlaceText(72, 800, "Letterhead mark");
        // The checks below require that "Second stationery page" never appears in a stamped page.
        // So this text must lie on the second page, not the first.
        engine.AppendPages(1);
        engine.PlaceText(72, 800, "Second stationery page");
        ASSERT_EQ(engine.SaveFile(stationery.string()), 1);
    }

    // Both placements are run. The outputs are named "stamped.pdf" and "stamped under.pdf", so
    // they never overwrite each other.
    for (const bool under : {false, true}) {
        const std::string placement = under ? " under" : "";
        const fs::path out = folder_ / ("stamped" + placement + ".pdf");
        Arguments arguments = {"stamp", letter, stationery, out};
        if (under) arguments.push_back("--under");
        ProgramResult run = Papyrion(arguments);
        ASSERT_EQ(run.exit_code, 0) << placement << run.err;
        ASSERT_EQ(papyrion::test::QpdfProblems(out), "");
        ProgramResult info = Papyrion({"info", out});
        // The output has the letter's four pages, not the stationery's two.
        EXPECT_NE(info.out.find("pages: 4\n"), std::string::npos) << info.out;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const ShownPage page = ShowPage(out, static_cast<int>(i) + 1);
            const std::string where = "page " + std::to_string(i + 1) + placement;
            EXPECT_EQ(page.media_box, shapes[i].media_box) << where;
            EXPECT_EQ(page.rotation, shapes[i].rotation) << where;
            EXPECT_NE(page.text.find("Body of page " + std::to_string(i + 1)), std::string::npos)
                << where << ": " << page.text;
            // Each page shows the first stationery page and never the second: the letterhead goes
            // on every page of the letter.
            EXPECT_NE(page.text.find("Letterhead mark"), std::string::npos) << where;
            EXPECT_EQ(page.text.find("Second stationery page"), std::string::npos) << where;
        }
    }
    // This check looks at the file name only and matches any ".part", which covers more than the
    // ".part-" that the resave test looks for.
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
            << entry.path();
    }
}

TEST_F(PapyrionPdf, FailedStampLeavesTheOutputAsItWas) {
    const fs::path out = folder_ / "keep.pdf";
    std::ofstream(out) << "previous contents";
    const fs::path bad = folder_ / "bad.pdf";
    std::ofstream(bad) << "%PDF-1.4\nnothing else";
    const fs::path missing = folder_ / "missing.pdf";
    // Unreadable or missing input, unreadable or missing stationery.
    const std::vector<std::pair<fs::path, fs::path>> cases = {
        {bad, blank_}, {missing, blank_}, {blank_, bad}, {blank_, missing}};
    for (const auto& [input, stationery] : cases) {
        ProgramResult run = Papyrion({"stamp", input, stationery, out});
        // The file that must be named is whichever of the two is not the blank file. For example,
        // {blank_, bad} must name bad.
        const fs::path& named = input == blank_ ? stationery : input;
        EXPECT_EQ(run.exit_code, 1) << input << " " << stationery;
        EXPECT_NE(run.err.find(named.string()), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The same output file serves all four cases, so each failure must leave the earlier
        // contents as they were.
        EXPECT_EQ(ReadFile(out), "previous contents");
    }
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
            << entry.path();
    }
}

}  // namespace
