// Damaged page trees and contents driven through the facade: every call
// returns, nothing hangs, and what the engine saves still passes qpdf.

#include <gtest/gtest.h>

#include <string>

#include "pdfengine/pdf_file.h"
#include "pdfengine/pdfengine.h"
#include "support/facade_sequences.h"
#include "support/facade_test_support.h"
#include "support/pdf_fixtures.h"
#include "testsupport/program.h"

namespace papyrion::pdf {
namespace {

using test::TempFolder;
using testing::BuildClassicPdf;
using testing::FixtureObject;

const char* const kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const char* const kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>";

struct BadTree {
    const char* what;
    std::vector<FixtureObject> objects;
    int pages;  // what CountPages reports: the pages the tree holds, whatever /Count says
};

TEST(FacadeBadInput, BrokenPageTreesAndContents) {
    const BadTree cases[] = {
        {"root without Kids", {{1, kCatalog}, {2, "<< /Type /Pages /Count 1 >>"}}, 0},
        {"Count far too high",
         {{1, kCatalog}, {2, "<< /Type /Pages /Kids [3 0 R] /Count 1000000000 >>"}, {3, kPage}},
         1},
        {"Count too low",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 1 >>"},
          {3, kPage},
          {4, kPage},
          {5, kPage}},
         3},
        {"negative Count",
         {{1, kCatalog}, {2, "<< /Type /Pages /Kids [3 0 R] /Count -5 >>"}, {3, kPage}},
         1},
        {"Kids loop back to the root",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [4 0 R] /Count 3 >>"},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 2 0 R] /Count 3 >>"},
          {3, kPage}},
         1},
        {"Parent loop",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 4 0 R >>"},
          {4, "<< /Type /Pages /Parent 3 0 R /Kids [3 0 R] /Count 1 >>"}},
         1},
        {"Kids holding junk",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [7 (x) 9 0 R << /Type /Page >> 3 0 R] /Count 2 >>"},
          {3, kPage}},
         2},
        {"Contents a number",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 2 0 R /Contents 42 >>"}},
         1},
        {"Contents refers to nothing",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 2 0 R /Contents 99 0 R >>"}},
         1},
        {"Contents array of junk",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 2 0 R /Contents [1 0 R (x) null 4 0 R] >>"},
          {4, "<< /Length 9 >>\nstream\nnot valid\nendstream"}},
         1},
        {"MediaBox of junk",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
          {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 (a) /b] >>"},
          {4, "<< /Type /Page /Parent 2 0 R /MediaBox 5 >>"}},
         2},
    };
    for (const BadTree& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto input = folder.Write("in.pdf", BuildClassicPdf(c.objects));
        const auto output = folder.Path() / "out.pdf";
        PdfEngine engine;
        const DocumentId blank = engine.CurrentDocument();
        if (engine.OpenFile(input.string()) != 1) {
            EXPECT_EQ(engine.CurrentDocument(), blank);
            continue;
        }
        const DocumentId doc = engine.CurrentDocument();
        EXPECT_EQ(engine.CountPages(), c.pages);
        engine.UsePage(1);
        engine.UsePage(c.pages);
        (void)engine.GetPageWidth();
        engine.SetPageSize(300, 400);
        engine.AppendPages(1);
        const CaptureId cap = engine.CapturePageAsForm(engine.CountPages());
        engine.UsePage(1);
        engine.PlaceCapturedPage(cap, 0, 300, 200, 300);
        engine.PlaceText(10, 10, "text");
        engine.ExtractPageList("1-3");
        engine.UseDocument(doc);
        const DocumentId fresh = engine.CreateDocument();
        engine.AppendDocument(doc);
        EXPECT_EQ(engine.CurrentDocument(), fresh);
        engine.CapturePageAsForm(2);
        engine.UsePage(1);
        // The merged document carries the pages, not the damage of their tree.
        ASSERT_EQ(engine.SaveFile(output.string()), 1);
        EXPECT_EQ(test::QpdfProblems(output), "");
        testing::RunFacadeSequence(test::ReadFile(input));
    }
}

// Counting, looking pages up, merging and writing must agree on the pages
// of a damaged tree: a stamped file with a page missing or doubled would
// otherwise be reported as a success. A page object listed again stays a
// page at every place (as qpdf keeps it); a node met again and references
// to objects the file lacks hold no page.
TEST(FacadeBadInput, DamagedTreesGiveOnePageListEverywhere) {
    const char* const kDrawnPage =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 5 0 R >>";
    const char* const kContent = "<< /Length 19 >>\nstream\n1 0 0 rg 0 0 9 9 re f\nendstream";
    const BadTree cases[] = {
        {"a page listed twice",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] /Count 3 >>"},
          {3, kDrawnPage},
          {4, kPage},
          {5, kContent}},
         3},
        {"a page listed under a node and again directly",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [4 0 R 3 0 R] /Count 2 >>"},
          {3, "<< /Type /Page /Parent 4 0 R /Contents [5 0 R] >>"},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 300] >>"},
          {5, kContent}},
         2},
        {"two nodes sharing one Kids array",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
          {3, "<< /Type /Pages /Parent 2 0 R /Kids 6 0 R /Count 1 >>"},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids 6 0 R /Count 1 >>"},
          {5, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 300] /Contents [7 0 R] >>"},
          {6, "[5 0 R]"},
          {7, kContent}},
         2},
        // The engine numbers new objects from 4 on: the dangling kids must
        // not come to mean the pages a merge adds.
        {"kids referring to objects the file lacks",
         {{1, kCatalog}, {2, "<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 >>"}, {3, kPage}},
         1},
        {"a node listed twice",
         {{1, kCatalog},
          {2, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>"},
          {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>"},
          {4, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 300] >>"}},
         1},
    };
    TempFolder folder;
    const auto letterhead =
        folder.Write("letterhead.pdf", BuildClassicPdf(testing::SimplePageObjects(1)));
    const auto letter = folder.Write("letter.pdf", BuildClassicPdf(testing::SimplePageObjects(2)));
    const auto output = folder.Path() / "out.pdf";
    auto saved_pages = [&](PdfEngine& engine) {
        EXPECT_EQ(engine.SaveFile(output.string()), 1);
        PdfFile saved;
        EXPECT_EQ(saved.OpenFile(output.string()), PdfReadResult::kRead);
        EXPECT_EQ(test::QpdfProblems(output), "");
        EXPECT_EQ(test::QpdfPageCount(output), saved.PageCount());
        return saved.PageCount();
    };
    for (const BadTree& c : cases) {
        SCOPED_TRACE(c.what);
        const auto input = folder.Write("in.pdf", BuildClassicPdf(c.objects));
        {
            // As the document: a page is stamped (selected and drawn on) as
            // often as it is counted, and the saved file holds what was counted.
            PdfEngine engine;
            ASSERT_EQ(engine.OpenFile(input.string()), 1);
            const DocumentId doc = engine.CurrentDocument();
            ASSERT_EQ(engine.CountPages(), c.pages);
            ASSERT_EQ(engine.OpenFile(letterhead.string()), 1);
            const DocumentId paper = engine.CurrentDocument();
            ASSERT_EQ(engine.UseDocument(doc), 1);
            ASSERT_EQ(engine.AppendDocument(paper), 1);
            ASSERT_EQ(engine.CountPages(), c.pages + 1);
            const CaptureId capture = engine.CapturePageAsForm(c.pages + 1);
            ASSERT_NE(capture, 0);
            for (int page = 1; page <= c.pages; ++page) {
                ASSERT_EQ(engine.UsePage(page), 1);
                EXPECT_EQ(engine.PlaceCapturedPage(capture, 0, 300, 200, 300), 1);
            }
            EXPECT_EQ(saved_pages(engine), c.pages);
        }
        {
            // As the stationery: appending adds every page that was read.
            PdfEngine engine;
            ASSERT_EQ(engine.OpenFile(input.string()), 1);
            const DocumentId paper = engine.CurrentDocument();
            ASSERT_EQ(engine.OpenFile(letter.string()), 1);
            ASSERT_EQ(engine.AppendDocument(paper), 1);
            EXPECT_EQ(engine.CountPages(), 2 + c.pages);
            EXPECT_EQ(saved_pages(engine), 2 + c.pages);
        }
    }
}

TEST(FacadeBadInput, WrongIdsChangeNothing) {
    PdfEngine engine;
    const DocumentId only = engine.CurrentDocument();
    EXPECT_EQ(engine.UseDocument(0), 0);
    EXPECT_EQ(engine.UseDocument(only + 7), 0);
    EXPECT_EQ(engine.AppendDocument(0), 0);
    EXPECT_EQ(engine.CloseDocument(12345), 0);
    EXPECT_EQ(engine.PlaceCapturedPage(99, 0, 0, 10, 10), 0);
    EXPECT_EQ(engine.PlaceImage(0, 0, 10, 10), 0);
    EXPECT_EQ(engine.CapturePageAsForm(-3), 0);
    EXPECT_EQ(engine.PlaceCapturedPage(0, 0, 1e308 * 10, 10, 10), 0);
    EXPECT_EQ(engine.CurrentDocument(), only);
    EXPECT_EQ(engine.CountPages(), 1);
}

// Two pages of a sound file may share one content array. What is drawn on
// one of them stays on that page: the drawing gets an array of its own.
TEST(FacadeBadInput, PagesSharingAContentArrayAreStampedApart) {
    const char* const kShared =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 5 0 R >>";
    TempFolder folder;
    const auto input = folder.Write(
        "in.pdf",
        BuildClassicPdf({{1, kCatalog},
                         {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                         {3, kShared},
                         {4, kShared},
                         {5, "[6 0 R]"},
                         {6, "<< /Length 19 >>\nstream\n1 0 0 rg 0 0 9 9 re f\nendstream"}}));
    const auto output = folder.Path() / "out.pdf";
    PdfEngine engine;
    ASSERT_EQ(engine.OpenFile(input.string()), 1);
    ASSERT_EQ(engine.UsePage(1), 1);
    engine.PlaceText(10, 10, "first only");
    ASSERT_EQ(engine.SaveFile(output.string()), 1);
    EXPECT_EQ(test::QpdfProblems(output), "");
    // Each page on its own, its streams uncompressed: the text is drawn on
    // the first only.
    const auto page_alone = [&](const char* number) {
        const auto single = folder.Path() / (std::string("page") + number + ".pdf");
        const test::ProgramResult split =
            test::RunProgram({"qpdf", "--qdf", "--object-streams=disable", output.string(),
                              "--pages", output.string(), number, "--", single.string()});
        EXPECT_EQ(split.exit_code, 0) << split.err;
        return test::ReadFile(single);
    };
    EXPECT_NE(page_alone("1").find("(first only)"), std::string::npos);
    EXPECT_EQ(page_alone("2").find("(first only)"), std::string::npos);
}

}  // namespace
}  // namespace papyrion::pdf
