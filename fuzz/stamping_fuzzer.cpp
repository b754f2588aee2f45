// The stamping path as the composition runs it, on arbitrary bytes: the
// bytes are the document stamped with a small letterhead, and the stationery
// stamped onto a small letter (its CropBox, rotation and resources are what
// capture and placement read). Stationery is captured by its visible box
// and fitted under and over each page's visible box; the saved result must
// read back with the same page count.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdfengine/pdf_file.h"
#include "pdfengine/pdfengine.h"

#ifndef PAPYRION_FUZZ_ENTRY
#define PAPYRION_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

namespace {

namespace fs = std::filesystem;
using namespace papyrion::pdf;

// Pages stamped at most: a page tree claiming millions must not make one
// input take minutes.
constexpr int kMaxStampedPages = 40;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "stamping_fuzzer: %s\n", what);
    std::abort();
}

std::string Folder() {
    std::error_code error;
    const fs::path shm = "/dev/shm";
    return (fs::is_directory(shm, error) ? shm : fs::temp_directory_path()).string() +
           "/stamping-fuzz-" + std::to_string(getpid());
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A letter of two pages, the second landscape with a CropBox, or a one-page
// letterhead of A4 with a CropBox: the fixed side of each stamping.
std::string SmallPdf(bool letterhead) {
    std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        letterhead ? "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
                   : "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /CropBox [20 20 575 822] "
        "/Contents 4 0 R >>",
        "<< /Length 19 >>\nstream\n0 0 1 rg 0 0 9 9 re f\nendstream",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /CropBox [10 10 800 580] "
        "/Rotate 90 /Contents 4 0 R >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::string table = "xref\n0 6\n0000000000 65535 f \n";
    for (int i = 0; i < 5; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        table += entry;
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t start = pdf.size();
    return pdf + table + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) +
           "\n%%EOF\n";
}

// Stamps `stationery` onto every page of `document` as the composition
// does; the page count the saved `output` must have, or 0 when the engine
// saved none. A stationery file of several pages leaves all but the
// captured one in the result (the composition itself refuses such files).
int Stamp(const std::string& document, const std::string& stationery, const std::string& output,
          bool under) {
    PdfEngine engine;
    if (engine.OpenFile(document) != 1) return 0;
    const DocumentId letter = engine.CurrentDocument();
    const int pages = engine.CountPages();
    if (engine.OpenFile(stationery) != 1) return 0;
    const DocumentId paper = engine.CurrentDocument();
    const int paper_pages = engine.CountPages();
    if (engine.UseDocument(letter) != 1 || engine.AppendDocument(paper) != 1) return 0;
    if (engine.CountPages() != pages + paper_pages) {
        std::fprintf(stderr, "stamping_fuzzer: %d + %d pages appended make %d\n", pages,
                     paper_pages, engine.CountPages());
        Fail("appending lost or made pages");
    }
    // The stationery's last page, as the composition takes it.
    const CaptureId capture = engine.CapturePageAsForm(engine.CountPages(), kCaptureVisibleBox);
    if (capture == 0) return 0;
    if (engine.CountPages() != pages + paper_pages - 1) Fail("capturing took more than its page");
    for (int p = 1; p <= pages && p <= kMaxStampedPages; ++p) {
        if (engine.UsePage(p) != 1) continue;
        double left = 0, top = 0, width = 0, height = 0;
        if (engine.GetPageVisibleBox(left, top, width, height) != 1) continue;
        engine.FitCapturedPage(capture, left, top, width, height, (under != (p % 2 == 0)) ? 1 : 0);
    }
    return engine.SaveFile(output) == 1 ? engine.CountPages() : 0;
}

void CheckReadsBack(const std::string& output, int pages) {
    PdfFile after;
    if (after.OpenFile(output) != PdfReadResult::kRead) Fail("the stamped file does not read back");
    if (after.PageCount() != pages) {
        std::fprintf(stderr, "stamping_fuzzer: saved %d pages, read back %d\n", pages,
                     after.PageCount());
        Fail("the stamped file has another page count");
    }
}

}  // namespace

extern "C" int PAPYRION_FUZZ_ENTRY(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        const std::string made = Folder();
        fs::create_directories(made);
        Write(made + "/letter.pdf", SmallPdf(false));
        Write(made + "/letterhead.pdf", SmallPdf(true));
        return made;
    }();
    const std::string input = folder + "/input.pdf";
    const std::string output = folder + "/output.pdf";
    Write(input, std::string(reinterpret_cast<const char*>(data), size));
    const bool under = size > 0 && (data[0] & 1) != 0;
    if (const int pages = Stamp(input, folder + "/letterhead.pdf", output, under)) {
        CheckReadsBack(output, pages);
    }
    if (const int pages = Stamp(folder + "/letter.pdf", input, output, !under)) {
        CheckReadsBack(output, pages);
    }
    return 0;
}
