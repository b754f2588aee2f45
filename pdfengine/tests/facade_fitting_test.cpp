// Stationery fitted as a person expects it: onto the part of the page a
// viewer shows, showing only the stationery's own visible part, never
// distorted. Checked by the exact drawing the engine writes and by pixels
// against qpdf's overlay, which fits pages the same way.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "pdfengine/pdfengine.h"
#include "support/facade_test_support.h"
#include "testsupport/files.h"
#include "testsupport/program.h"

namespace papyrion::pdf {
namespace {

namespace fs = std::filesystem;
using test::QpdfProblems;
using test::Raster;
using test::RenderPage;
using test::TempFolder;
using testing::Number;
using testing::OnePagePdf;
using testing::SavedDocument;

// A stationery page that shows where it is squeezed: a red frame around its
// visible box, a black filled circle in the middle, and (outside the visible
// box when it has one) a green band that must never show.
std::string Stationery(const std::string& media_box, double x1, double y1, double x2, double y2,
                       const std::string& crop_box) {
    const double cx = (x1 + x2) / 2;
    const double cy = (y1 + y2) / 2;
    const double r = (x2 - x1) / 4;
    const double k = 0.5523 * r;
    auto n = [](double v) { return Number(v); };
    const std::string content =
        "0 1 0 rg -2000 -2000 6000 " + n(y1 + 2000) + " re f 1 0 0 RG 8 w " + n(x1 + 4) + " " +
        n(y1 + 4) + " " + n(x2 - x1 - 8) + " " + n(y2 - y1 - 8) + " re S 0 g " + n(cx - r) + " " +
        n(cy) + " m " + n(cx - r) + " " + n(cy + k) + " " + n(cx - k) + " " + n(cy + r) + " " +
        n(cx) + " " + n(cy + r) + " c " + n(cx + k) + " " + n(cy + r) + " " + n(cx + r) + " " +
        n(cy + k) + " " + n(cx + r) + " " + n(cy) + " c " + n(cx + r) + " " + n(cy - k) + " " +
        n(cx + k) + " " + n(cy - r) + " " + n(cx) + " " + n(cy - r) + " c " + n(cx - k) + " " +
        n(cy - r) + " " + n(cx - r) + " " + n(cy - k) + " " + n(cx - r) + " " + n(cy) + " c f";
    return OnePagePdf(media_box, content, crop_box.empty() ? "" : "/CropBox " + crop_box);
}

struct FitCase {
    const char* what;
    const char* page_media;
    const char* page_crop;  // "" for none
    const char* stationery_media;
    double visible[4];            // the stationery's visible box
    const char* stationery_crop;  // "" for none
    const char* first_matrix;     // the drawing's first "cm" line
    const char* bbox;             // the form's BBox as written
};

TEST(FacadeFitting, StationeryFitsTheVisiblePageUndistorted) {
    const FitCase cases[] = {
        {"same shape: as a stretch",
         "[0 0 595 842]",
         "",
         "[0 0 595 842]",
         {0, 0, 595, 842},
         "",
         "10 0 0 10 0 0 cm",
         "[ 0 0 595 842 ]"},
        {"page CropBox smaller than MediaBox",
         "[0 0 695 942]",
         "[50 50 645 892]",
         "[0 0 595 842]",
         {0, 0, 595, 842},
         "",
         "10 0 0 10 50 50 cm",
         "[ 0 0 595 842 ]"},
        {"stationery with a CropBox",
         "[0 0 595 842]",
         "",
         "[0 0 700 1000]",
         {50, 79, 645, 921},
         "[50 79 645 921]",
         "10 0 0 10 -50 -79 cm",
         "[ 50 79 645 921 ]"},
        {"landscape page under A4",
         "[0 0 842 595]",
         "",
         "[0 0 595 842]",
         {0, 0, 595, 842},
         "",
         "7.0665 0 0 7.0665 210.7714 0 cm",
         "[ 0 0 595 842 ]"},
        {"Letter page under A4",
         "[0 0 612 792]",
         "",
         "[0 0 595 842]",
         {0, 0, 595, 842},
         "",
         "9.4062 0 0 9.4062 26.1663 0 cm",
         "[ 0 0 595 842 ]"},
    };
    for (const FitCase& c : cases) {
        for (const bool under : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (under ? ", under" : ", over"));
            TempFolder folder;
            const std::string crop =
                std::string(c.page_crop).empty() ? "" : "/CropBox " + std::string(c.page_crop);
            const fs::path input = folder.Write(
                "in.pdf", OnePagePdf(c.page_media, "0 0 1 rg 100 100 60 60 re f", crop));
            const fs::path stationery =
                folder.Write("lh.pdf", Stationery(c.stationery_media, c.visible[0], c.visible[1],
                                                  c.visible[2], c.visible[3], c.stationery_crop));
            const fs::path ours = folder.Path() / "ours.pdf";

            // The composition's sequence: the stationery appended and captured
            // by its visible box, fitted into the page's visible box.
            PdfEngine engine;
            ASSERT_EQ(engine.OpenFile(input.string()), 1);
            const DocumentId document = engine.CurrentDocument();
            ASSERT_EQ(engine.OpenFile(stationery.string()), 1);
            const DocumentId paper = engine.CurrentDocument();
            ASSERT_EQ(engine.UseDocument(document), 1);
            ASSERT_EQ(engine.AppendDocument(paper), 1);
            const CaptureId capture = engine.CapturePageAsForm(2, kCaptureVisibleBox);
            ASSERT_NE(capture, 0u);
            ASSERT_EQ(engine.UsePage(1), 1);
            double left = 0, top = 0, width = 0, height = 0;
            ASSERT_EQ(engine.GetPageVisibleBox(left, top, width, height), 1);
            ASSERT_EQ(engine.FitCapturedPage(capture, left, top, width, height, under ? 1 : 0), 1);
            ASSERT_EQ(engine.SaveFile(ours.string()), 1);
            EXPECT_EQ(QpdfProblems(ours), "");

            SavedDocument saved(ours);
            ASSERT_EQ(saved.Pages().size(), 1u);
            const auto streams = saved.ContentStreams(*saved.Pages()[0]);
            ASSERT_FALSE(streams.empty());
            const std::string drawing = saved.Decoded(*(under ? streams.front() : streams.back()));
            EXPECT_NE(drawing.find("q\n" + std::string(c.first_matrix) + "\n0.1 0 0 0.1 0 0 cm\n"),
                      std::string::npos)
                << drawing;
            const std::regex form_name("/(TessaronXO[0-9a-f]{8}) Do");
            std::smatch name;
            ASSERT_TRUE(std::regex_search(drawing, name, form_name)) << drawing;
            TPDFDictionary* xobjects =
                saved.Pages()[0]->TryDictionary("Resources")->TryDictionary("XObject");
            ASSERT_NE(xobjects, nullptr);
            TPDFStream* form = xobjects->TryStream(name[1].str());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(SavedDocument::Text(*form->Dictionary().Get("BBox")), c.bbox);

            // What a person sees: the same as qpdf's overlay or underlay; no
            // green from the stationery's hidden area.
            const fs::path theirs = folder.Path() / "qpdf.pdf";
            const auto qpdf =
                test::RunProgram({"qpdf", input.string(), under ? "--underlay" : "--overlay",
                                  stationery.string(), "--", theirs.string()});
            ASSERT_LE(qpdf.exit_code, 3) << qpdf.err;
            const Raster a = RenderPage(ours, 1, 30);
            const Raster b = RenderPage(theirs, 1, 30);
            ASSERT_GT(a.width, 0);
            EXPECT_LT(test::DifferingShare(a, b), 0.01);
            for (int y = 0; y < a.height; ++y) {
                for (int x = 0; x < a.width; ++x) {
                    const auto pixel = a.At(x, y);
                    ASSERT_FALSE(pixel[1] > 200 && pixel[0] < 60 && pixel[2] < 60)
                        << "hidden area shows at " << x << "," << y;
                }
            }
        }
    }
}

// The stretching operation stays as it was: a Letter stationery into an A4
// box is stretched onto the box, whatever its shape.
TEST(FacadeFitting, PlaceCapturedPageStillStretches) {
    TempFolder folder;
    const fs::path input = folder.Write("in.pdf", OnePagePdf("[0 0 595 842]", "0 g"));
    const fs::path stationery = folder.Write("lh.pdf", OnePagePdf("[0 0 612 792]", "0 g"));
    PdfEngine engine;
    ASSERT_EQ(engine.OpenFile(input.string()), 1);
    const DocumentId document = engine.CurrentDocument();
    ASSERT_EQ(engine.OpenFile(stationery.string()), 1);
    const DocumentId paper = engine.CurrentDocument();
    ASSERT_EQ(engine.UseDocument(document), 1);
    ASSERT_EQ(engine.AppendDocument(paper), 1);
    const CaptureId capture = engine.CapturePageAsForm(2, kCaptureVisibleBox);
    ASSERT_EQ(engine.UsePage(1), 1);
    ASSERT_EQ(engine.PlaceCapturedPage(capture, 0, 842, 595, 842), 1);
    EXPECT_EQ(engine.CapturePageAsForm(1, 7), 0u);
    const fs::path out = folder.Path() / "out.pdf";
    ASSERT_EQ(engine.SaveFile(out.string()), 1);
    SavedDocument saved(out);
    const auto streams = saved.ContentStreams(*saved.Pages()[0]);
    EXPECT_NE(saved.Decoded(*streams.back()).find("q\n9.7222 0 0 10.6313 0 0 cm\n"),
              std::string::npos);
}

}  // namespace
}  // namespace papyrion::pdf
