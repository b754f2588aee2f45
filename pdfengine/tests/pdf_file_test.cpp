// The public door: open, ask, save.

#include "pdfengine/pdf_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/pdf_fixtures.h"

namespace papyrion::pdf {
namespace {

TEST(PdfFile, ReportsPagesAndInheritedSizes) {
    auto objects = testing::SimplePageObjects(3);
    // Page 2 has a box of its own with a non-zero origin; pages 1 and 3 inherit.
    objects[3].body = "<< /Type /Page /Parent 2 0 R /MediaBox [ 10 20 110 170 ] >>";
    PdfFile file;
    ASSERT_EQ(file.OpenBytes(testing::BuildClassicPdf(objects)), PdfReadResult::kRead);
    EXPECT_EQ(file.PageCount(), 3);
    EXPECT_EQ(file.Version(), "1.4");
    EXPECT_FALSE(file.IsEncrypted());
    const std::pair<int, std::optional<std::pair<double, double>>> cases[] = {
        {1, std::make_pair(200.0, 300.0)},
        {2, std::make_pair(100.0, 150.0)},
        {3, std::make_pair(200.0, 300.0)},
        {0, std::nullopt},
        {4, std::nullopt},
    };
    for (const auto& [page, expected] : cases) {
        auto size = file.PageSize(page);
        ASSERT_EQ(size.has_value(), expected.has_value()) << page;
        if (size) {
            EXPECT_EQ(size->width, expected->first) << page;
            EXPECT_EQ(size->height, expected->second) << page;
        }
    }
}

TEST(PdfFile, FailuresCarryTheEngineErrorCodes) {
    test::TempFolder folder;
    PdfFile file;
    EXPECT_EQ(file.OpenBytes("not a pdf"), PdfReadResult::kNotReadable);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.OpenFile(folder.Path() / "missing.pdf"), PdfReadResult::kFileError);
    EXPECT_EQ(file.OpenFile(folder.Path()), PdfReadResult::kFileError);  // a folder
    EXPECT_EQ(OpenErrorCode(PdfReadResult::kNotReadable), 401);
    EXPECT_EQ(OpenErrorCode(PdfReadResult::kPasswordRejected), 404);
    EXPECT_EQ(OpenErrorCode(PdfReadResult::kRead), 0);
    EXPECT_EQ(OpenErrorCode(PdfReadResult::kFileError), 0);
}

TEST(PdfFile, SavingReplacesTheTargetWholeOrNotAtAll) {
    test::TempFolder folder;
    PdfFile blank = PdfFile::NewDocument();
    auto target = folder.Write("target.pdf", "old contents");
    ASSERT_TRUE(blank.SaveToFile(target));
    PdfFile reread;
    ASSERT_EQ(reread.OpenFile(target), PdfReadResult::kRead);
    EXPECT_EQ(reread.PageCount(), 1);
    EXPECT_EQ(reread.PageSize(1)->width, 612);

    EXPECT_FALSE(blank.SaveToFile(folder.Path() / "missing" / "out.pdf"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);  // no partial file left behind

    PdfFile empty;
    std::string bytes;
    EXPECT_FALSE(empty.SaveToBytes(bytes));
    EXPECT_FALSE(empty.SaveToFile(folder.Path() / "never.pdf"));
}

TEST(PdfFile, AMappedFileChangedWhileOpenGivesNoCrashAndNoSave) {
    // Large files are mapped, not copied. Cutting one short while it is open
    // makes the system raise SIGBUS on the lost pages, and a file written over
    // in place shows its new text on pages not read yet; the engine must not
    // die of either, nor save what it then reads as a sound document.
    test::TempFolder folder;
    auto objects = testing::SimplePageObjects(3);
    objects[4].body = "<< /Type /Page /Parent 2 0 R /PieceInfo 6 0 R >>";
    objects.push_back({6, "(" + std::string(512 * 1024, 'x') + ")"});
    const std::string pdf = testing::BuildClassicPdf(objects);
    const auto source = folder.Write("changing.pdf", pdf);
    const auto an_hour_ago = std::filesystem::last_write_time(source) - std::chrono::hours(1);
    const std::vector<std::function<void()>> changes = {
        [&] { std::filesystem::resize_file(source, 4096); },
        [&] {
            std::fstream in_place(source, std::ios::in | std::ios::out | std::ios::binary);
            in_place.seekp(static_cast<std::streamoff>(pdf.size() / 2));
            in_place << "yyyy";
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        folder.Write("changing.pdf", pdf);
        std::filesystem::last_write_time(source, an_hour_ago);
        PdfFile file;
        ASSERT_EQ(file.OpenFile(source), PdfReadResult::kRead) << i;
        changes[i]();
        EXPECT_FALSE(file.SaveToFile(folder.Path() / "out.pdf")) << i;
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.pdf")) << i;
    }
    // Reading the cut file now is an ordinary damaged file, and documents
    // read afterwards are not held to what happened to another one.
    PdfFile cut;
    cut.OpenFile(source);
    PdfFile later;
    ASSERT_EQ(later.OpenBytes(testing::BuildClassicPdf(testing::SimplePageObjects(2))),
              PdfReadResult::kRead);
    EXPECT_TRUE(later.SaveToFile(folder.Path() / "later.pdf"));
}

}  // namespace
}  // namespace papyrion::pdf
