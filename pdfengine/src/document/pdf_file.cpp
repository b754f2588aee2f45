/*
 * Wraps one TPDFDocument behind the public file interface. Opening reads into a fresh document and
 * swaps it in only when reading succeeds, so a failed open leaves any previously open document
 * untouched. When nothing is open, queries return empty or zero values. Saving writes the whole
 * document either into a string or through ReplaceFileWith.
 */
#include "pdfengine/pdf_file.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <system_error>

#include "document/file_bytes.h"
#include "document/page_lookup.h"
#include "document/pdf_document.h"
#include "writer/file_replace.h"

namespace papyrion::pdf {

// Maps a read result to an engine error code. A missing cipher module is reported as an unreadable
// file; kRead and kFileError both give 0.
int OpenErrorCode(PdfReadResult result) {
    switch (result) {
        case PdfReadResult::kNotReadable:
        case PdfReadResult::kCipherUnavailable:
            return kErrorFileNotReadable;
        case PdfReadResult::kPasswordRejected:
            return kErrorWrongPassword;
        case PdfReadResult::kRead:
        case PdfReadResult::kFileError:
            break;
    }
    return 0;
}

PdfFile::PdfFile() = default;
PdfFile::~PdfFile() = default;
PdfFile::PdfFile(PdfFile&&) noexcept = default;
PdfFile& PdfFile::operator=(PdfFile&&) noexcept = default;

PdfFile PdfFile::NewDocument() {
    PdfFile file;
    // The document exists only once a blank one has been built, so IsOpen is true from here on.
    file.document_ = std::make_unique<TPDFDocument>();
    file.document_->MakeNewDocument();
    return file;
}

namespace {

PdfReadResult ReadInto(std::unique_ptr<TPDFDocument>& document, ByteStore bytes,
                       std::string_view password) {
    // Reading goes into a separate document, and `document` is replaced only on kRead.
    auto read = std::make_unique<TPDFDocument>();
    ReadResult result = read->Read(std::move(bytes), password);
    switch (result) {
        case ReadResult::kRead:
            break;
        case ReadResult::kPasswordRejected:
            return PdfReadResult::kPasswordRejected;
        case ReadResult::kCipherUnavailable:
            return PdfReadResult::kCipherUnavailable;
        case ReadResult::kNotReadable:
            return PdfReadResult::kNotReadable;
    }
    document = std::move(read);
    return PdfReadResult::kRead;
}

}  // namespace

PdfReadResult PdfFile::OpenBytes(std::string bytes, std::string_view password) {
    return ReadInto(document_, ByteStore(std::move(bytes)), password);
}

PdfReadResult PdfFile::OpenFile(const std::filesystem::path& path, std::string_view password) {
    std::error_code error;
    // A path that is missing, unreadable or not a regular file gives kFileError; the error code is
    // ignored and the open document is kept.
    if (!std::filesystem::is_regular_file(path, error)) return PdfReadResult::kFileError;
    ByteStore bytes;
    if (!bytes.ReadFile(path)) return PdfReadResult::kFileError;
    PdfReadResult result = ReadInto(document_, std::move(bytes), password);
    // The file name is recorded only for a successful read.
    if (result == PdfReadResult::kRead) document_->SetFileName(path.string());
    return result;
}

bool PdfFile::IsOpen() const { return document_ != nullptr; }

std::string PdfFile::Version() const { return document_ ? document_->Version() : std::string(); }

bool PdfFile::IsEncrypted() const { return document_ && document_->IsEncrypted(); }

int PdfFile::PageCount() const {
    if (!document_) return 0;
    // Reading set every /Count of the tree to the pages it holds.
    TPDFDictionary* catalog = document_->Catalog();
    TPDFDictionary* root = catalog != nullptr ? catalog->TryDictionary("Pages") : nullptr;
    const auto count = root != nullptr ? root->TryInteger("Count") : std::nullopt;
    // The catalog's Count is used when it fits in an int and is not negative. Otherwise the page
    // tree is walked and its leaves counted.
    if (count && *count >= 0 && *count <= std::numeric_limits<int>::max()) {
        return static_cast<int>(*count);
    }
    return static_cast<int>(CollectPages(*document_).size());
}

std::optional<PdfPageSize> PdfFile::PageSize(int page_number) const {
    if (!document_ || page_number < 1) return std::nullopt;
    auto pages = CollectPages(*document_, static_cast<std::size_t>(page_number));
    // page_number is 1-based and is checked against the number of pages collected before indexing
    // at page_number - 1.
    if (static_cast<std::size_t>(page_number) > pages.size()) return std::nullopt;
    auto box = InheritedMediaBox(*pages[static_cast<std::size_t>(page_number - 1)]);
    if (!box) return std::nullopt;
    // Taking absolute differences allows for corners given in either order; [612 792 0 0] and [0 0
    // 612 792] both give 612 x 792.
    return PdfPageSize{std::fabs((*box)[2] - (*box)[0]), std::fabs((*box)[3] - (*box)[1])};
}

bool PdfFile::SaveToBytes(std::string& out) const {
    if (!document_) return false;
    std::ostringstream stream(std::ios::binary);
    bool ok = document_->Write(stream);
    // `out` receives whatever was written, even when Write reports failure.
    out = std::move(stream).str();
    return ok;
}

bool PdfFile::SaveToFile(const std::filesystem::path& path) const {
    if (!document_) return false;
    // The document is streamed into ReplaceFileWith's output through a writer callback rather than
    // built in memory first.
    return ReplaceFileWith(path, [this](std::ostream& out) { return document_->Write(out); });
}

std::vector<std::string> PdfFile::Warnings() const {
    return document_ ? document_->Warnings() : std::vector<std::string>{};
}

}  // namespace papyrion::pdf
