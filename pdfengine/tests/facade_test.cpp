// The engine facade driven as its callers drive it: the stamping sequence
// and its exact content streams, the registry and selections, the page
// operations' edge cases, and qpdf's verdict on every file it saves.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "document/page_lookup.h"
#include "document/page_operations.h"
#include "document/pdf_document.h"
#include "filters/decode.h"
#include "object/pdf_keys.h"
#include "pdfengine/pdfengine.h"
#include "support/facade_test_support.h"
#include "support/pdf_fixtures.h"

namespace papyrion::pdf {
namespace {

using test::QpdfProblems;
using test::TempFolder;
using testing::BuildClassicPdf;
using testing::FixtureObject;
using testing::OnePagePdf;
using testing::PagesPdf;
using testing::SavedDocument;

// Matches the resource name that a placed capture gets, a fixed prefix and eight lowercase hex
// digits, so the tests can pull the actual name out of a content stream without knowing its
// digits.
const std::regex kFormName("TessaronXO[0-9a-f]{8}");

// The stamping of one document page with one stationery page, as the
// overlay composition runs it up to its first save: the layer document.
struct LayerCase {
    // Label shown by SCOPED_TRACE when a case fails.
    const char* what;
    // MediaBox of the stationery page, as written into its PDF.
    const char* stationery_box;
    // Size of every page of the document that gets stamped; it is also the area the capture is
    // placed into.
    double page_width;
    double page_height;
    // The first "cm" line expected in each layer page's stream. Multiplied with the fixed "0.1 0 0
    // 0.1 0 0 cm" after it, it gives page size over stationery size. For letter into A4, 595/612 =
    // 0.97222 and 842/792 = 1.06313. For the moved origin, the 612 x 792 box fills a 612 x 792
    // page, and -10 -20 brings the box corner (10, 20) to the page origin.
    const char* first_matrix;
};

TEST(FacadeStamping, LayerPageHoldsExactlyTheFiveLines) {
    // Three cases: equal sizes, a scaled stationery page, and a stationery box whose lower-left
    // corner is not at 0 0.
    const LayerCase cases[] = {
        {"same size", "[0 0 595 842]", 595, 842, "10 0 0 10 0 0 cm"},
        {"letter into A4", "[0 0 612 792]", 595, 842, "9.7222 0 0 10.6313 0 0 cm"},
        {"stationery origin moved", "[10 20 622 812]", 612, 792, "10 0 0 10 -10 -20 cm"},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Builds the MediaBox text "[0 0 w h]" for the two input pages from the case's page size.
        const std::string box =
            "[0 0 " + testing::Number(c.page_width) + " " + testing::Number(c.page_height) + "]";
        auto input = folder.Write("in.pdf", PagesPdf(2, box));
        auto stationery =
            folder.Write("lh.pdf", OnePagePdf(c.stationery_box, "0 0 1 rg 0 0 50 50 re f"));
        auto output = folder.Path() / "layer.pdf";

        PdfEngine engine;
        ASSERT_EQ(engine.OpenFile(input.string()), 1);
        // The count and size are read from the opened input while it is still selected, because
        // CreateDocument below selects the new layer document.
        const int n = engine.CountPages();
        engine.UsePage(1);
        const double h = engine.GetPageHeight();
        const double w = engine.GetPageWidth();
        // The new layer document starts with one page, so SetPageSize sizes that page and
        // AppendPages(n - 1) returns the new total n.
        const DocumentId layer = engine.CreateDocument();
        ASSERT_NE(layer, 0u);
        ASSERT_EQ(engine.SetPageSize(w, h), 1);
        ASSERT_EQ(engine.AppendPages(n - 1), n);
        // One round per page: the stationery is opened afresh each time, because AppendDocument
        // consumes the document it appends.
        for (int p = 1; p <= n; ++p) {
            ASSERT_EQ(engine.OpenFile(stationery.string()), 1);
            const DocumentId s = engine.CurrentDocument();
            ASSERT_EQ(engine.UseDocument(layer), 1);
            // Appending puts the stationery page after the layer's n pages, as page n + 1.
            ASSERT_EQ(engine.AppendDocument(s), 1);
            // Capturing page n + 1 turns it into a form and deletes it, which is why the count is
            // back to n on the next line.
            const CaptureId cap = engine.CapturePageAsForm(engine.CountPages());
            ASSERT_NE(cap, 0u);
            ASSERT_EQ(engine.CountPages(), n);
            ASSERT_EQ(engine.UsePage(p), 1);
            // The same arguments the composition passes: 0 and h, then the area w by h to fill, on
            // page p, which UsePage has just selected.
            ASSERT_EQ(engine.PlaceCapturedPage(cap, 0, h, w, h), 1);
        }
        ASSERT_EQ(engine.SaveFile(output.string()), 1);
        // An empty string means qpdf reported no problem with the saved file.
        EXPECT_EQ(QpdfProblems(output), "");

        SavedDocument saved(output);
        ASSERT_EQ(saved.Pages().size(), 2u);
        for (TPDFDictionary* page : saved.Pages()) {
            const auto contents = saved.ContentStreams(*page);
            // A blank layer page holds only the stream the engine added, so there is exactly one.
            ASSERT_EQ(contents.size(), 1u);
            // The engine's own stream carries the /LC /tKRW marker and is saved without a filter,
            // so Data() is the plain text compared below.
            EXPECT_TRUE(contents[0]->Dictionary().HasName("LC", "tKRW"));
            EXPECT_EQ(contents[0]->Dictionary().Get("Filter"), nullptr);
            const std::string data(contents[0]->Data());
            std::smatch name;
            ASSERT_TRUE(std::regex_search(data, name, kFormName)) << data;
            // Exactly five lines: save state, the case's scale or shift, the fixed 0.1 scale, draw
            // the named form, restore.
            EXPECT_EQ(data, "q\n" + std::string(c.first_matrix) + "\n0.1 0 0 0.1 0 0 cm\n/" +
                                name.str() + " Do\nQ\n");

            TPDFDictionary* resources = page->TryDictionary("Resources");
            ASSERT_NE(resources, nullptr);
            EXPECT_NE(resources->TryArray("ProcSet"), nullptr);
            TPDFDictionary* xobjects = resources->TryDictionary("XObject");
            ASSERT_NE(xobjects, nullptr);
            // The form is the only XObject, and its key is the name used in the stream.
            ASSERT_EQ(xobjects->Count(), 1u);
            TPDFStream* form = xobjects->TryStream(name.str());
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->Dictionary().HasName("Subtype", "Form"));
            // The form's data is the stationery page's own content wrapped in q … Q, with a space
            // or newline on each side.
            EXPECT_EQ(saved.Decoded(*form), "q\n 0 0 1 rg 0 0 50 50 re f \nQ\n");
        }
    }
}

TEST(FacadeStamping, SecondStationeryOnAPageAddsABlankAndFiveLines) {
    TempFolder folder;
    // Letter-size stationery on the engine's default letter page, so the first matrix is a plain
    // scale of 10.
    auto stationery = folder.Write("lh.pdf", OnePagePdf("[0 0 612 792]", "0 g"));
    auto output = folder.Path() / "out.pdf";
    PdfEngine engine;
    // The layer here is the blank one-page document that a new engine starts with.
    const DocumentId layer = engine.CurrentDocument();
    std::vector<CaptureId> caps;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(engine.OpenFile(stationery.string()), 1);
        const DocumentId s = engine.CurrentDocument();
        // Unchecked; if it failed, the stationery would stay selected and the AppendDocument below
        // would refer to itself, which the engine rejects.
        engine.UseDocument(layer);
        ASSERT_EQ(engine.AppendDocument(s), 1);
        // Each stationery lands as page 2 and is captured from there, so the layer is back to one
        // page after each round.
        caps.push_back(engine.CapturePageAsForm(2));
        ASSERT_NE(caps.back(), 0u);
    }
    engine.UsePage(1);
    ASSERT_EQ(engine.PlaceCapturedPage(caps[0], 0, 792, 612, 792), 1);
    // The composition selects the page again before each drawing.
    engine.UsePage(1);
    ASSERT_EQ(engine.PlaceCapturedPage(caps[1], 0, 792, 612, 792), 1);
    ASSERT_EQ(engine.SaveFile(output.string()), 1);
    SavedDocument saved(output);
    // back(): the drawings go into the last of the page's content streams.
    const std::string data(saved.ContentStreams(*saved.Pages()[0]).back()->Data());
    // The second placement is appended to the same stream after a single space, with its own five
    // lines. The names are matched loosely because each capture gets its own generated digits.
    const std::regex two(
        "q\n10 0 0 10 0 0 cm\n0\\.1 0 0 0\\.1 0 0 cm\n/TessaronXO[0-9a-f]{8} Do\nQ\n"
        " q\n10 0 0 10 0 0 cm\n0\\.1 0 0 0\\.1 0 0 cm\n/TessaronXO[0-9a-f]{8} Do\nQ\n");
    EXPECT_TRUE(std::regex_match(data, two)) << data;
}

// Defaults of a fresh engine: one selected document with one US Letter page (612 x 792 points) and
// filled-in Info entries.
TEST(FacadeEngine, NewEngineHasOneLetterPage) {
    PdfEngine engine;
    EXPECT_NE(engine.CurrentDocument(), 0u);
    EXPECT_EQ(engine.CountPages(), 1);
    EXPECT_EQ(engine.GetPageWidth(), 612);
    EXPECT_EQ(engine.GetPageHeight(), 792);
    EXPECT_EQ(engine.GetDocInfo(kInfoVersion), "1.4");
    EXPECT_EQ(engine.GetDocInfo(kInfoProducer), "Papyrion PDF engine 1.0");
    EXPECT_EQ(engine.GetDocInfo(kInfoCreator), "Papyrion PDF engine 1.0");
    // Only the "D:" prefix of a PDF date string is checked, since the rest depends on the clock.
    EXPECT_EQ(engine.GetDocInfo(kInfoCreationDate).substr(0, 2), "D:");
}

// Each case is a requested count and the expected result. The result is the new page total, or 0
// when the count is outside 1 … 99999; 0, -1 and 100000 are rejected.
TEST(FacadeEngine, AppendPagesTakesOneToJustBelowAHundredThousand) {
    const struct {
        int count;
        int result;
    } cases[] = {{0, 0}, {-1, 0}, {100000, 0}, {1, 2}, {99999, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        PdfEngine engine;
        EXPECT_EQ(engine.AppendPages(c.count), c.result);
        // A rejected call leaves the engine's single page alone.
        EXPECT_EQ(engine.CountPages(), c.result == 0 ? 1 : c.result);
    }
}

// Three pages in all; page 2 is selected and sized 100 x 200, so any later change of selection or
// size would show in the width or height.
TEST(FacadeEngine, UsePageOutsideThePagesKeepsTheCurrentOne) {
    PdfEngine engine;
    engine.AppendPages(2);
    ASSERT_EQ(engine.UsePage(2), 1);
    ASSERT_EQ(engine.SetPageSize(100, 200), 1);
    // Page 0 and page 4 lie outside 1 … 3; the call returns 0 and page 2 stays selected.
    EXPECT_EQ(engine.UsePage(0), 0);
    EXPECT_EQ(engine.GetPageWidth(), 100);
    EXPECT_EQ(engine.UsePage(4), 0);
    EXPECT_EQ(engine.GetPageHeight(), 200);
    // A zero width is rejected and the old size is kept.
    EXPECT_EQ(engine.SetPageSize(0, 200), 0);
    EXPECT_EQ(engine.GetPageWidth(), 100);
}

TEST(FacadeEngine, CaptureDeletesThePageAndSelectsTheOneTakingItsNumber) {
    const struct {
        int pages;
        int captured;
        int selected_after;  // 0: the capture fails
    } cases[] = {{1, 1, 0}, {2, 1, 1}, {5, 5, 4}, {5, 2, 2}, {5, 6, 0}, {5, 0, 0}};
    for (const auto& c : cases) {
        // The trace names both numbers of the case.
        SCOPED_TRACE(std::to_string(c.pages) + " pages, capture " + std::to_string(c.captured));
        PdfEngine engine;
        if (c.pages > 1) engine.AppendPages(c.pages - 1);
        // Give each page a width telling which page it was.
        for (int p = 1; p <= c.pages; ++p) {
            engine.UsePage(p);
            engine.SetPageSize(100 + p, 100);
        }
        // Page 1 is selected before every capture, so the selection checked afterwards comes from
        // the capture itself, not from an earlier UsePage.
        engine.UsePage(1);
        const CaptureId cap = engine.CapturePageAsForm(c.captured);
        if (c.selected_after == 0) {
            EXPECT_EQ(cap, 0u);
            EXPECT_EQ(engine.CountPages(), c.pages);
            continue;
        }
        EXPECT_NE(cap, 0u);
        EXPECT_EQ(engine.CountPages(), c.pages - 1);
        // Maps the selected page back to its number before the capture. For 5 pages, capture 2:
        // selected 2 >= 2, so it was page 3, width 103. For capture 5: selected 4 < 5, so it was
        // page 4, width 104.
        const int former = c.selected_after >= c.captured ? c.selected_after + 1 : c.selected_after;
        EXPECT_EQ(engine.GetPageWidth(), 100 + former);
    }
}

TEST(FacadeEngine, AppendDocumentChecksTheIdAndConsumesTheSource) {
    PdfEngine engine;
    const DocumentId first = engine.CurrentDocument();
    // A document cannot be appended to itself, and an id the engine never issued is refused; both
    // leave the page count alone.
    EXPECT_EQ(engine.AppendDocument(first), 0);
    EXPECT_EQ(engine.AppendDocument(first + 1000), 0);
    EXPECT_EQ(engine.CountPages(), 1);

    // CreateDocument selects the new document, so AppendPages gives it three pages before the
    // first document is selected again.
    const DocumentId second = engine.CreateDocument();
    engine.AppendPages(2);
    ASSERT_EQ(engine.UseDocument(first), 1);
    ASSERT_EQ(engine.AppendDocument(second), 1);
    EXPECT_EQ(engine.CurrentDocument(), first);
    // 1 page of the first document plus the 3 appended pages.
    EXPECT_EQ(engine.CountPages(), 4);
    // The appended document is gone after the merge. Selecting it fails and the selection stays on
    // the first document.
    EXPECT_EQ(engine.UseDocument(second), 0);
    EXPECT_EQ(engine.CurrentDocument(), first);
}

TEST(FacadeEngine, ClosingTheOnlyDocumentLeavesABlankOneSelected) {
    PdfEngine engine;
    const DocumentId only = engine.CurrentDocument();
    // Closing the last open document succeeds, and a fresh blank document with a new nonzero id
    // and one page takes its place.
    ASSERT_EQ(engine.CloseDocument(only), 1);
    EXPECT_NE(engine.CurrentDocument(), only);
    EXPECT_NE(engine.CurrentDocument(), 0u);
    EXPECT_EQ(engine.CountPages(), 1);
    // The closed id stays unknown, so closing it again returns 0.
    EXPECT_EQ(engine.CloseDocument(only), 0);
}

TEST(FacadeEngine, PlaceCapturedPageAcceptsOnlyCapturesOfTheSelectedDocument) {
    PdfEngine engine;
    const DocumentId first = engine.CurrentDocument();
    engine.AppendPages(1);
    // Page 2 of two is captured, which leaves the first document with one page.
    const CaptureId cap = engine.CapturePageAsForm(2);
    ASSERT_NE(cap, 0u);
    engine.CreateDocument();
    // The new document that CreateDocument selected does not own the capture, so placing it there
    // fails; id 0 always fails.
    EXPECT_EQ(engine.PlaceCapturedPage(cap, 0, 792, 612, 792), 0);
    EXPECT_EQ(engine.PlaceCapturedPage(0, 0, 792, 612, 792), 0);
    engine.UseDocument(first);
    EXPECT_EQ(engine.PlaceCapturedPage(cap, 0, 792, 612, 792), 1);
}

TEST(FacadeEngine, OneCapturedPageDrawsOnManyPages) {
    TempFolder folder;
    auto output = folder.Path() / "many.pdf";
    PdfEngine engine;
    // 51 pages: the last one becomes the capture and the other 50 receive it.
    engine.AppendPages(50);
    const CaptureId cap = engine.CapturePageAsForm(51);
    ASSERT_NE(cap, 0u);
    for (int p = 1; p <= 50; ++p) {
        ASSERT_EQ(engine.UsePage(p), 1);
        ASSERT_EQ(engine.PlaceCapturedPage(cap, 0, 792, 612, 792), 1);
    }
    ASSERT_EQ(engine.SaveFile(output.string()), 1);
    EXPECT_EQ(QpdfProblems(output), "");
    SavedDocument saved(output);
    ASSERT_EQ(saved.Pages().size(), 50u);
    // One form, referenced from every page.
    int forms = 0;
    // Counts form XObject streams among all indirect objects of the saved file. Placing one
    // capture 50 times must write the form once.
    for (const auto& entry : saved.Document().IndirectObjects()) {
        TPDFObject* object = saved.Document().ObjectByNumber(entry->number);
        auto* stream = object != nullptr ? object->As<TPDFStream>() : nullptr;
        if (stream != nullptr && stream->Dictionary().HasName("Subtype", "Form")) ++forms;
    }
    EXPECT_EQ(forms, 1);
}

// Pages that draw the same thing under their content, and the "q" that
// isolates their own content from drawings over it, share one stream each:
// a thousand stamped pages do not carry a thousand copies. Capturing one of
// the pages afterwards leaves the shared streams to the others.
TEST(FacadeEngine, PagesDrawingTheSameShareOneStream) {
    TempFolder folder;
    // Four 200 x 300 pages; as the checks below show, each page's own content is "0 g".
    auto input = folder.Write("in.pdf", PagesPdf(4, "[0 0 200 300]"));
    auto stationery = folder.Write("lh.pdf", OnePagePdf("[0 0 200 300]", "0 0 1 rg 0 0 9 9 re f"));
    auto output = folder.Path() / "out.pdf";
    PdfEngine engine;
    ASSERT_EQ(engine.OpenFile(input.string()), 1);
    const DocumentId document = engine.CurrentDocument();
    ASSERT_EQ(engine.OpenFile(stationery.string()), 1);
    const DocumentId paper = engine.CurrentDocument();
    ASSERT_EQ(engine.UseDocument(document), 1);
    ASSERT_EQ(engine.AppendDocument(paper), 1);
    // The stationery was appended as page 5; capturing it leaves the four input pages.
    const CaptureId cap = engine.CapturePageAsForm(5);
    ASSERT_NE(cap, 0u);
    for (int p = 1; p <= 4; ++p) {
        ASSERT_EQ(engine.UsePage(p), 1);
        // Each page gets the capture both under and over its own content.
        ASSERT_EQ(engine.PlaceCapturedPageUnder(cap, 0, 300, 200, 300), 1);
        ASSERT_EQ(engine.PlaceCapturedPage(cap, 0, 300, 200, 300), 1);
    }
    // Captures the stamped page 4, leaving 3 pages that still refer to the shared streams.
    ASSERT_NE(engine.CapturePageAsForm(4), 0u);
    ASSERT_EQ(engine.SaveFile(output.string()), 1);
    EXPECT_EQ(QpdfProblems(output), "");

    SavedDocument saved(output);
    ASSERT_EQ(saved.Pages().size(), 3u);
    std::vector<std::string> firsts;
    for (TPDFDictionary* page : saved.Pages()) {
        TPDFArray* contents = page->TryArray("Contents");
        ASSERT_NE(contents, nullptr);
        // Four parts per page: the opening "q", the drawing under the content, the page's own
        // content, and a stream that restores state with "Q" before the drawing over it.
        ASSERT_EQ(contents->Size(), 4u);
        // Joins the written form of the first two Contents entries. Equal strings on every page
        // mean the pages point to the same indirect streams rather than to copies.
        firsts.push_back(SavedDocument::Text(*contents->At(0)) +
                         SavedDocument::Text(*contents->At(1)));
        const auto streams = saved.ContentStreams(*page);
        EXPECT_EQ(saved.Decoded(*streams[0]), "q\n");
        EXPECT_NE(saved.Decoded(*streams[1]).find(" Do\nQ\n"), std::string::npos);
        EXPECT_EQ(saved.Decoded(*streams[2]), "0 g");
        EXPECT_EQ(saved.Decoded(*streams[3]).substr(0, 4), "Q\nq\n");
    }
    EXPECT_EQ(firsts[0], firsts[1]);
    EXPECT_EQ(firsts[0], firsts[2]);
}

TEST(FacadeFiles, OpenFileResultsAndErrorCodes) {
    TempFolder folder;
    const std::string plain = PagesPdf(3, "[0 0 200 300]");
    // A valid PDF preceded by 100 bytes of junk, which still opens.
    auto junk = folder.Write("junk.pdf", std::string(100, 'x') + plain);
    auto broken = folder.Write("broken.pdf", "this is no PDF at all");

    PdfEngine engine;
    const DocumentId blank = engine.CurrentDocument();
    // A missing file returns 0 but does not set LastError. Here it is still 0; after the broken
    // file it is still 401.
    EXPECT_EQ(engine.OpenFile((folder.Path() / "missing.pdf").string()), 0);
    EXPECT_EQ(engine.LastError(), 0);
    EXPECT_EQ(engine.OpenFile(broken.string()), 0);
    // 401 is the code for a file that is not a PDF, and the blank document stays selected.
    EXPECT_EQ(engine.LastError(), 401);
    EXPECT_EQ(engine.CurrentDocument(), blank);
    EXPECT_EQ(engine.OpenFile((folder.Path() / "missing.pdf").string()), 0);
    EXPECT_EQ(engine.LastError(), 401);
    // A successful open resets LastError to 0 and selects the newly opened document.
    ASSERT_EQ(engine.OpenFile(junk.string()), 1);
    EXPECT_EQ(engine.LastError(), 0);
    EXPECT_EQ(engine.CountPages(), 3);
    EXPECT_NE(engine.CurrentDocument(), blank);

    const std::string encrypted =
        std::string(PAPYRION_SHARED_DIR) + "/corpus/encrypted/r6-both-passwords.pdf";
    // Everything after this needs the shared corpus; without it the rest of the test is skipped,
    // and the expectations above still count.
    if (!std::filesystem::exists(encrypted)) GTEST_SKIP() << "no corpus at " << encrypted;
    const DocumentId before = engine.CurrentDocument();
    EXPECT_EQ(engine.OpenFile(encrypted, "certainly-wrong"), 0);
    // A wrong password gives 404 and leaves the previous selection.
    EXPECT_EQ(engine.LastError(), 404);
    EXPECT_EQ(engine.CurrentDocument(), before);
}

TEST(FacadeFiles, SaveFileReplacesTheFileAndKeepsTheDocumentOpen) {
    TempFolder folder;
    auto input = folder.Write("in.pdf", PagesPdf(2, "[0 0 200 300]"));
    PdfEngine engine;
    ASSERT_EQ(engine.OpenFile(input.string()), 1);
    engine.UsePage(2);
    // Saves twice over the file the document was read from; both succeed and the document stays
    // open with its pages.
    ASSERT_EQ(engine.SaveFile(input.string()), 1);
    ASSERT_EQ(engine.SaveFile(input.string()), 1);
    EXPECT_EQ(engine.CountPages(), 2);
    EXPECT_EQ(QpdfProblems(input), "");
    // Saving into a folder that does not exist returns 0.
    EXPECT_EQ(engine.SaveFile((folder.Path() / "no-such-folder" / "x.pdf").string()), 0);
    // Saving fills in a modification date in the Info entries.
    EXPECT_FALSE(engine.GetDocInfo(kInfoModDate).empty());
    // Only the finished file is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++files;
    }
    // Only in.pdf is left; neither the two saves nor the failed one leaves any other file in the
    // folder.
    EXPECT_EQ(files, 1);
}

TEST(FacadeFiles, ExtractPageListMakesADocumentOfTheListedPages) {
    TempFolder folder;
    // Three pages whose widths are 201, 202 and 203, as the cases' first widths show.
    auto input = folder.Write("in.pdf", PagesPdf(3, "", /*distinct_widths=*/true));
    const struct {
        const char* list;
        int result;
        int pages;
        double first_width;
    } cases[] = {
        {"0", 0, 3, 0}, {"abc", 0, 3, 0}, {"2", 1, 1, 202}, {"3-1", 1, 3, 201}, {"3, 9", 1, 1, 203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        PdfEngine engine;
        ASSERT_EQ(engine.OpenFile(input.string()), 1);
        const DocumentId source = engine.CurrentDocument();
        EXPECT_EQ(engine.ExtractPageList(c.list), c.result);
        EXPECT_EQ(engine.CountPages(), c.pages);
        if (c.result == 0) {
            // 412 is the code for a list that selects no page; the source stays selected with all
            // its pages.
            EXPECT_EQ(engine.LastError(), 412);
            EXPECT_EQ(engine.CurrentDocument(), source);
            continue;
        }
        // On success the extract is a new selected document, and the source stays open and
        // unchanged, as the checks below show.
        EXPECT_NE(engine.CurrentDocument(), source);
        engine.UsePage(1);
        EXPECT_EQ(engine.GetPageWidth(), c.first_width);
        auto out = folder.Path() / "extract.pdf";
        ASSERT_EQ(engine.SaveFile(out.string()), 1);
        EXPECT_EQ(QpdfProblems(out), "");
        ASSERT_EQ(engine.UseDocument(source), 1);
        EXPECT_EQ(engine.CountPages(), 3);
    }
}

TEST(FacadeFiles, ExtractedPageKeepsWhatItRefersTo) {
    TempFolder folder;
    // Page 3 carries a link annotation pointing back at itself (/P) and at
    // page 4 (/Dest), and a font shared with page 4.
    auto input = folder.Write(
        "links.pdf",
        BuildClassicPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                         {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                         {3,
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [5 0 R] "
                          "/Resources << /Font << /F1 6 0 R >> >> >>"},
                         {4,
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] "
                          "/Resources << /Font << /F1 6 0 R >> >> >>"},
                         {5,
                          "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /P 3 0 R "
                          "/Dest [4 0 R /Fit] >>"},
                         {6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}}));
    PdfEngine engine;
    ASSERT_EQ(engine.OpenFile(input.string()), 1);
    // Extracts page 1 (object 3), the page with the link and the shared font.
    ASSERT_EQ(engine.ExtractPageList("1"), 1);
    auto output = folder.Path() / "one.pdf";
    ASSERT_EQ(engine.SaveFile(output.string()), 1);
    EXPECT_EQ(QpdfProblems(output), "");
    SavedDocument saved(output);
    ASSERT_EQ(saved.Pages().size(), 1u);
    TPDFDictionary* page = saved.Pages()[0];
    TPDFArray* annots = page->TryArray("Annots");
    ASSERT_NE(annots, nullptr);
    TPDFObject* first = annots->Resolve(0);
    auto* link = first != nullptr ? first->As<TPDFDictionary>() : nullptr;
    ASSERT_NE(link, nullptr);
    // Back to its own page, which is now the copy.
    EXPECT_EQ(link->TryDictionary("P"), page);
    // The page left behind is replaced by the page tree root.
    TPDFArray* dest = link->TryArray("Dest");
    ASSERT_NE(dest, nullptr);
    // Page 4 was not extracted, so the link's destination now points at the page tree root of the
    // saved file.
    EXPECT_EQ(dest->Resolve(0), saved.Document().Catalog()->TryDictionary("Pages"));
    TPDFDictionary* resources = page->TryDictionary("Resources");
    TPDFDictionary* fonts = resources != nullptr ? resources->TryDictionary("Font") : nullptr;
    TPDFDictionary* font = fonts != nullptr ? fonts->TryDictionary("F1") : nullptr;
    ASSERT_NE(font, nullptr);
    // The font shared with the page left behind is copied along with the extracted page.
    EXPECT_TRUE(font->HasName("BaseFont", "Helvetica"));
}

TEST(FacadePageList, ItemsRangesAndJunk) {
    const struct {
        const char* text;
        int count;
        std::vector<int> pages;
    } cases[] = {
        {"5-3,1", 9, {1, 3, 4, 5}},
        {"1, 3", 9, {1, 3}},
        {"", 9, {}},
        {"x", 9, {}},
        {"2-,4", 9, {4}},
        {"0,10", 9, {}},
        {"1-99999999999999999999", 3, {}},
        {"1-2000000000", 3, {1, 2, 3}},
        {"2,2,2-2", 9, {2}},
        {"1-2-3,4", 9, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // ParsePageList returns sorted page numbers without duplicates. Reversed ranges are read
        // as ascending, and a range beyond the count is clipped to it. A number past the count, an
        // open range, a chained range, an overflowing number or junk adds nothing; for "2-,4" only
        // 4 is kept.
        EXPECT_EQ(ParsePageList(c.text, c.count), c.pages);
    }
}

TEST(FacadePages, SelectingAPageAddsOneMarkedStreamOnce) {
    const struct {
        const char* what;
        const char* contents;
    } cases[] = {{"single reference", "4 0 R"}, {"array", "[4 0 R]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        auto input = folder.Write(
            "in.pdf", BuildClassicPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                       {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                       {3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox "
                                                       "[0 0 200 300] /Contents ") +
                                               c.contents + " >>"},
                                       {4, "<< /Length 3 >>\nstream\n0 g\nendstream"}}));
        auto output = folder.Path() / "out.pdf";
        PdfEngine engine;
        ASSERT_EQ(engine.OpenFile(input.string()), 1);
        // Selecting the page twice must add the engine's marked stream only once.
        engine.UsePage(1);
        engine.UsePage(1);
        ASSERT_EQ(engine.SaveFile(output.string()), 1);
        SavedDocument saved(output);
        TPDFDictionary* page = saved.Pages().at(0);
        TPDFArray* contents = page->TryArray("Contents");
        ASSERT_NE(contents, nullptr);
        ASSERT_EQ(contents->Size(), 2u);
        // The page's original stream stays an indirect reference in the first slot, unmarked. The
        // new empty stream with /LC /tKRW follows it.
        EXPECT_EQ(contents->At(0)->Kind(), ObjectKind::kIndRef);
        auto streams = saved.ContentStreams(*page);
        EXPECT_FALSE(streams[0]->Dictionary().Contains("LC"));
        EXPECT_TRUE(streams[1]->Dictionary().HasName("LC", "tKRW"));
        EXPECT_EQ(streams[1]->Data(), "");
    }
}

TEST(FacadePages, LookupFindsEveryPageOfANestedTree) {
    // Builds a leaf page under the given parent; its width 200 + p identifies page p in reading
    // order.
    auto page = [](int parent, int width) {
        return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 " +
               std::to_string(width) + " 300] >>";
    };
    // Root: page 1, a node (page 2, a node (pages 3, 4)), page 5.
    auto input = BuildClassicPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                  {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 5 >>"},
                                  {3, page(2, 201)},
                                  {4,
                                   "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] "
                                   "/Count 3 >>"},
                                  {5, page(2, 205)},
                                  {6, page(4, 202)},
                                  {7,
                                   "<< /Type /Pages /Parent 4 0 R /Kids [8 0 R 9 0 R] "
                                   "/Count 2 >>"},
                                  {8, page(7, 203)},
                                  {9, page(7, 204)}});
    TempFolder folder;
    auto path = folder.Write("nested.pdf", input);
    PdfEngine engine;
    ASSERT_EQ(engine.OpenFile(path.string()), 1);
    // Forward and backward, so both ends of the walk are used.
    for (int p : {1, 2, 3, 4, 5, 4, 3, 2, 1}) {
        SCOPED_TRACE(p);
        ASSERT_EQ(engine.UsePage(p), 1);
        EXPECT_EQ(engine.GetPageWidth(), 200 + p);
    }
}

TEST(FacadePages, LongEngineStreamGetsASiblingUntilTheFirstCapture) {
    // The data of the page's marked stream: 500001 spaces.
    const std::string big(500001, ' ');
    auto pdf = [&](bool two_pages) {
        // Object 3 is the page holding the long marked stream. In the two-page case, object 5 is a
        // blank page placed before it.
        std::vector<FixtureObject> objects = {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, two_pages ? "<< /Type /Pages /Kids [5 0 R 3 0 R] /Count 2 >>"
                          : "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents [4 0 R] >>"},
            {4, "<< /LC /tKRW /Length " + std::to_string(big.size()) + " >>\nstream\n" + big +
                    "\nendstream"},
            {5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>"}};
        return BuildClassicPdf(objects);
    };
    const struct {
        const char* what;
        bool capture_first;
        std::size_t streams;
    } cases[] = {{"plain selection", false, 2}, {"after a capture", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        auto input = folder.Write("in.pdf", pdf(c.capture_first));
        auto output = folder.Path() / "out.pdf";
        PdfEngine engine;
        ASSERT_EQ(engine.OpenFile(input.string()), 1);
        // The page with the long stream becomes page 1 once page 1 is captured.
        if (c.capture_first) {
            // Capturing the blank first page moves the long-stream page to number 1.
            ASSERT_NE(engine.CapturePageAsForm(1), 0u);
        }
        engine.UsePage(1);
        ASSERT_EQ(engine.SaveFile(output.string()), 1);
        SavedDocument saved(output);
        EXPECT_EQ(saved.ContentStreams(*saved.Pages().at(0)).size(), c.streams);
    }
}

TEST(FacadeCapture, FormDataAndBoxOfUnusualPages) {
    const struct {
        const char* what;
        const char* media_box;
        const char* content;  // nullptr: no "Contents"
        const char* form_text;
        const char* bbox;
    } cases[] = {
        {"no content", "[0 0 200 300]", nullptr, "q\n \nQ\n", "[ 0 0 200 300 ]"},
        {"reversed box", "[612 792 0 0]", "0 g", "q\n 0 g \nQ\n", "[ 612 792 0 0 ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::vector<FixtureObject> objects = {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
            {3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + c.media_box +
                    (c.content != nullptr ? " /Contents 5 0 R" : "") + " >>"},
            {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}};
        if (c.content != nullptr) {
            objects.push_back({5, "<< /Length " + std::to_string(std::string(c.content).size()) +
                                      " >>\nstream\n" + c.content + "\nendstream"});
        }
        auto input = folder.Write("in.pdf", BuildClassicPdf(objects));
        auto output = folder.Path() / "out.pdf";
        PdfEngine engine;
        ASSERT_EQ(engine.OpenFile(input.string()), 1);
        // Capturing page 1 deletes it and selects the 612 x 792 page that takes its number; the
        // placement below goes on that page.
        const CaptureId cap = engine.CapturePageAsForm(1);
        ASSERT_NE(cap, 0u);
        ASSERT_EQ(engine.PlaceCapturedPage(cap, 0, 792, 612, 792), 1);
        ASSERT_EQ(engine.SaveFile(output.string()), 1);
        EXPECT_EQ(QpdfProblems(output), "");
        SavedDocument saved(output);
        TPDFDictionary* xobjects =
            saved.Pages().at(0)->TryDictionary("Resources")->TryDictionary("XObject");
        ASSERT_NE(xobjects, nullptr);
        // Takes the first XObject entry, whatever name the engine generated for it.
        TPDFStream* form = xobjects->Resolve(xobjects->Entries().at(0).key)->As<TPDFStream>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(saved.Decoded(*form), c.form_text);
        EXPECT_EQ(saved.Text(*form->Dictionary().Get("BBox")), c.bbox);
        // The box is normalised for the placement: 612 x 792 fills the page.
        const std::string data(saved.ContentStreams(*saved.Pages().at(0)).back()->Data());
        // Only for the reversed box: its corners give 612 x 792, so filling a 612 x 792 area uses
        // a scale of 10 with no shift.
        if (std::string(c.media_box) == "[612 792 0 0]") {
            EXPECT_NE(data.find("q\n10 0 0 10 0 0 cm\n"), std::string::npos) << data;
        }
    }
}

TEST(FacadeMerge, SourcePagesFollowAndGapsBecomeNulls) {
    TempFolder folder;
    // Source with objects 1..3, 5..7: number 4 is missing.
    auto source = folder.Write(
        "s.pdf", BuildClassicPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                  {2, "<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 >>"},
                                  {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 301 300] >>"},
                                  {5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 302 300] >>"},
                                  {6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 303 300] >>"},
                                  {7, "(unreferenced)"}}));
    auto output = folder.Path() / "out.pdf";
    PdfEngine engine;
    const DocumentId d = engine.CurrentDocument();
    engine.AppendPages(1);
    ASSERT_EQ(engine.OpenFile(source.string()), 1);
    const DocumentId s = engine.CurrentDocument();
    engine.UseDocument(d);
    ASSERT_EQ(engine.AppendDocument(s), 1);
    EXPECT_EQ(engine.CountPages(), 5);
    engine.UsePage(3);
    // Page 3 is the source's first page (width 301), and page 5 its last (width 303).
    EXPECT_EQ(engine.GetPageWidth(), 301);
    engine.UsePage(5);
    EXPECT_EQ(engine.GetPageWidth(), 303);
    ASSERT_EQ(engine.SaveFile(output.string()), 1);
    EXPECT_EQ(QpdfProblems(output), "");

    SavedDocument saved(output);
    TPDFDictionary* root = saved.Document().Catalog()->TryDictionary("Pages");
    // The source's page tree is appended as a single kid of the destination root, beside the two
    // original pages.
    EXPECT_EQ(root->TryArray("Kids")->Size(), 3u);  // two pages and the source's tree
    EXPECT_EQ(saved.Pages().size(), 5u);
    // The source's numbers keep their distances in the destination; the gap
    // at source number 4 is filled by a null that nothing refers to, so it is
    // saved as a free entry, like the unreferenced source object 7.
    const int shift = saved.Pages()[2]->ObjectNumber() - 3;
    EXPECT_EQ(saved.Pages()[3]->ObjectNumber(), shift + 5);
    EXPECT_EQ(saved.Pages()[4]->ObjectNumber(), shift + 6);
    // Neither the number left empty at source 4 nor the unreferenced source object 7 is in the
    // saved file.
    EXPECT_EQ(saved.Document().FindIndObj(shift + 4), nullptr);
    EXPECT_EQ(saved.Document().FindIndObj(shift + 7), nullptr);
    EXPECT_GE(saved.Document().HighestObjectNumber(), shift + 6);
}

}  // namespace
}  // namespace papyrion::pdf
