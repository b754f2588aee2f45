// PdfEngine: the registry of documents and the selections, forwarding every
// operation to the document model and the page mechanisms. Every public
// operation catches whatever the layers below might throw, so callers only
// ever see results.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "document/bmp_image.h"
#include "document/doc_info.h"
#include "document/engine_document.h"
#include "document/file_bytes.h"
#include "document/page_lookup.h"
#include "document/page_operations.h"
#include "document/resource_names.h"
#include "document/win_ansi.h"
#include "object/pdf_keys.h"
#include "pdfengine/pdfengine.h"
#include "writer/file_replace.h"

namespace papyrion::pdf {

namespace {

// Upper bound on the pages one AppendPages call may add.
constexpr int kMaxAppendedPages = 99999;
constexpr double kFontSize = 12;
constexpr std::string_view kFontCategory = "Font";
constexpr std::string_view kXObjectCategory = "XObject";

// One open document in the engine's registry. Its id stays fixed while its index in the registry
// changes as other documents close.
struct RegisteredDocument {
    DocumentId id = 0;
    std::unique_ptr<EngineDocument> document;
    std::string file_name;
    // Read without repair or encryption and not changed since (selecting
    // pages aside): the bytes it was read from show exactly what it holds.
    bool as_read = false;
};

// The page's lower-left corner: where the caller's coordinates start.
void PageOrigin(TPDFPageTree& pages, double& x, double& y) {
    // Starts at 0,0 so that a missing page or MediaBox leaves no offset.
    x = 0;
    y = 0;
    if (pages.SelectedPage() == nullptr) return;
    if (auto box = InheritedMediaBox(*pages.SelectedPage())) {
        // fmin takes the lower-left corner whichever order the box lists it in; [100 200 0 0]
        // gives 0,0.
        x = std::fmin((*box)[0], (*box)[2]);
        y = std::fmin((*box)[1], (*box)[3]);
    }
}

// Rejects NaN and infinities, so they never reach the page content.
bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

std::string EngineIdentification() {
    return std::string(kEngineName) + " " + std::string(kEngineVersion);
}

// Engine-wide state. `selected` indexes registry and means something only when registry is not
// empty. next_handle is shared by capture ids and image ids, so the two never collide; both
// counters start at 1, leaving 0 free to mean none or failure.
struct PdfEngine::State {
    std::vector<RegisteredDocument> registry;
    std::size_t selected = 0;
    DocumentId next_document_id = 1;
    std::uint64_t next_handle = 1;
    int last_error = kErrorNone;
    TPDFImage* selected_image = nullptr;
    TPDFFont* selected_font = nullptr;

    RegisteredDocument& Selected() { return registry[selected]; }
    // Called by every operation that may change the selected document.
    void Touch() {
        // Clears as_read on the selected entry only; it also does nothing when the registry is
        // empty, so callers may call it before their own emptiness check.
        if (!registry.empty()) registry[selected].as_read = false;
    }
    EngineDocument& Document() { return *registry[selected].document; }
    TPDFPageTree& Pages() { return Document().Pages(); }

    std::ptrdiff_t IndexOf(DocumentId id) const {
        for (std::size_t i = 0; i < registry.size(); ++i) {
            if (registry[i].id == id) return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    }

    // Switching documents resets the selected image and font to the first ones the document holds,
    // or to none.
    void Select(std::size_t index) {
        selected = index;
        EngineDocument& document = Document();
        selected_image = document.Images().empty() ? nullptr : document.Images().front().get();
        selected_font = document.Fonts().empty() ? nullptr : document.Fonts().front().get();
    }

    // The selected font onto the selected page, at the engine's text size.
    void ApplyFont() {
        // Enters the font into the page's Font resources under its resource name, then sets it on
        // the painter at 12 points.
        if (selected_font == nullptr || Pages().SelectedPage() == nullptr) return;
        EnterResource(Pages(), kFontCategory, selected_font->resource_name,
                      selected_font->object_number, 0);
        Pages().Painter().SetFont(selected_font->resource_name, kFontSize);
    }

    bool SelectPage(int number) {
        Pages().SelectPage(number);
        ApplyFont();
        // Reports failure unless the tree now has a selected page whose number is exactly the one
        // asked for.
        return Pages().SelectedPage() != nullptr && Pages().SelectedNumber() == number;
    }

    // A blank one-page document whose Producer and Creator name this engine, with both dates set
    // to now.
    std::unique_ptr<EngineDocument> MakeBlank() {
        auto document = std::make_unique<EngineDocument>();
        TPDFDocument& d = document->Document();
        d.MakeNewDocument();
        const std::string identification = EngineIdentification();
        const std::string now = CurrentPdfDate();
        WriteInfoEntry(d, info_key::kProducer, identification);
        WriteInfoEntry(d, info_key::kCreator, identification);
        WriteInfoEntry(d, info_key::kCreationDate, now);
        WriteInfoEntry(d, info_key::kModDate, now);
        return document;
    }

    DocumentId Register(std::unique_ptr<EngineDocument> document, std::string file_name) {
        const DocumentId id = next_document_id++;
        registry.push_back(RegisteredDocument{id, std::move(document), std::move(file_name)});
        // A newly registered document becomes the selected one, with its first page selected and
        // the font applied.
        Select(registry.size() - 1);
        SelectPage(1);
        return id;
    }

    bool Close(DocumentId id) {
        std::ptrdiff_t index = IndexOf(id);
        if (index < 0) return false;
        // The registry is never left empty: closing the last document first registers a blank one.
        // That shifts nothing, so the index is looked up again only for safety.
        if (registry.size() == 1) {
            Register(MakeBlank(), {});
            index = IndexOf(id);
        }
        const auto at = static_cast<std::size_t>(index);
        if (at == selected) {
            // When the selected document closes, its neighbour is selected first. If it was at
            // index 0 that neighbour is index 1, which moves down to 0 after the erase; for
            // example, closing the only document selects the new blank at 1, and the decrement
            // then makes it 0.
            Select(at > 0 ? at - 1 : 1);
        }
        registry.erase(registry.begin() + index);
        // Entries past the erased one move down by one, so the selected index follows them.
        if (selected > at) --selected;
        return true;
    }

    // The document written as SaveFile writes it, "ModDate" stamped first.
    bool Serialise(EngineDocument& document, std::string& bytes) {
        WriteInfoEntry(document.Document(), info_key::kModDate, CurrentPdfDate());
        std::ostringstream out(std::ios::binary);
        const bool ok = document.Document().Write(out);
        bytes = std::move(out).str();
        return ok;
    }

    // Reads bytes into a new registered document; sets 401/404 on failure
    // (401 also for an AES file when the crypto module cannot be loaded).
    bool OpenBytes(ByteStore bytes, const std::string& password, std::string file_name) {
        auto document = std::make_unique<EngineDocument>();
        ReadResult result = ReadResult::kNotReadable;
        try {
            // Any exception while reading counts as an unreadable file.
            result = document->Document().Read(std::move(bytes), password);
        } catch (...) {
            result = ReadResult::kNotReadable;
        }
        if (result == ReadResult::kPasswordRejected) {
            last_error = kErrorWrongPassword;
            return false;
        }
        // Every result other than kRead and kPasswordRejected, including kCipherUnavailable,
        // becomes kErrorFileNotReadable.
        if (result != ReadResult::kRead) {
            last_error = kErrorFileNotReadable;
            return false;
        }
        // Only a file read without encryption and without any warning counts as as-read.
        const bool as_read =
            !document->Document().IsEncrypted() && document->Document().Warnings().empty();
        Register(std::move(document), std::move(file_name));
        registry.back().as_read = as_read;
        return true;
    }

    TPDFCapturedPage* FindCapture(CaptureId id) {
        // Id 0 never matches, because handles start at 1.
        if (id == 0) return nullptr;
        for (auto& captured : Document().CapturedPages()) {
            if (captured->id == id) return captured.get();
        }
        return nullptr;
    }

    // Adds a Type1 Helvetica font with WinAnsiEncoding, matching the Utf8ToWinAnsi text PlaceText
    // writes, registers it as an indirect object, and records it under a fresh resource name.
    TPDFFont* AddStandardFont() {
        TPDFDocument& d = Document().Document();
        TPDFStructure& s = d.Structure();
        TPDFDictionary* font = s.MakeDictionary();
        font->Set(key::kType, s.MakeName("Font"));
        font->Set(key::kSubtype, s.MakeName("Type1"));
        font->Set("BaseFont", s.MakeName("Helvetica"));
        font->Set("Encoding", s.MakeName("WinAnsiEncoding"));
        d.RegisterIndirect(*font);
        auto entry = std::make_unique<TPDFFont>();
        entry->resource_name = MakeResourceName(kFontNamePrefix);
        entry->object_number = font->ObjectNumber();
        Document().Fonts().push_back(std::move(entry));
        return Document().Fonts().back().get();
    }
};

PdfEngine::PdfEngine() : state_(std::make_unique<State>()) {
    try {
        // A failure here leaves the registry empty, which every public operation checks for.
        state_->Register(state_->MakeBlank(), {});
    } catch (...) {
        // Only memory exhaustion gets here; the registry then starts empty
        // and every operation below checks for that.
    }
}

PdfEngine::~PdfEngine() = default;

int PdfEngine::LastError() const { return state_->last_error; }

int PdfEngine::OpenFile(const std::string& file_name, const std::string& password) {
    try {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file_name, error)) return 0;
        ByteStore bytes;
        if (!bytes.ReadFile(file_name)) return 0;
        // last_error is reset only once the file has been read into memory; the two early returns
        // above leave the previous value in place.
        state_->last_error = kErrorNone;
        return state_->OpenBytes(std::move(bytes), password, file_name) ? 1 : 0;
    } catch (...) {
        state_->last_error = kErrorFileNotReadable;
        return 0;
    }
}

DocumentId PdfEngine::CurrentDocument() const {
    return state_->registry.empty() ? 0 : state_->registry[state_->selected].id;
}

int PdfEngine::UseDocument(DocumentId document) {
    const std::ptrdiff_t index = state_->IndexOf(document);
    if (index < 0) return 0;
    // Only the document changes; each document's page tree keeps its own selected page.
    state_->Select(static_cast<std::size_t>(index));
    return 1;
}

DocumentId PdfEngine::CreateDocument() {
    try {
        return state_->Register(state_->MakeBlank(), {});
    } catch (...) {
        return 0;
    }
}

int PdfEngine::CloseDocument(DocumentId document) {
    try {
        return state_->Close(document) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::CountPages() {
    if (state_->registry.empty()) return 0;
    return state_->Pages().PageCount();
}

int PdfEngine::UsePage(int page_number) {
    if (state_->registry.empty()) return 0;
    try {
        return state_->SelectPage(page_number) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

double PdfEngine::GetPageWidth() {
    return state_->registry.empty() ? 0 : state_->Pages().PageWidth();
}

double PdfEngine::GetPageHeight() {
    return state_->registry.empty() ? 0 : state_->Pages().PageHeight();
}

int PdfEngine::GetPageVisibleBox(double& left, double& top, double& width, double& height) {
    if (state_->registry.empty() || state_->Pages().SelectedPage() == nullptr) return 0;
    try {
        const TPDFDictionary& page = *state_->Pages().SelectedPage();
        const auto visible = VisibleBox(page);
        const auto media = InheritedMediaBox(page);
        if (!visible || !media) {
            // A page without a MediaBox is read as the page tree's size.
            left = 0;
            width = state_->Pages().PageWidth();
            top = height = state_->Pages().PageHeight();
            return 1;
        }
        // Measured from the MediaBox's lower-left corner, as all positions are.
        const double origin_x = std::fmin((*media)[0], (*media)[2]);
        const double origin_y = std::fmin((*media)[1], (*media)[3]);
        // For a MediaBox of [0 0 612 792] and a visible box of [36 36 576 756], the result is left
        // 36, top 756, width 540 and height 720.
        left = (*visible)[0] - origin_x;
        top = (*visible)[3] - origin_y;
        width = (*visible)[2] - (*visible)[0];
        height = (*visible)[3] - (*visible)[1];
        return 1;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::SetPageSize(double width, double height) {
    state_->Touch();
    if (state_->registry.empty() || state_->Pages().SelectedPage() == nullptr) return 0;
    // A box without area (or not a number) is no page size.
    if (!Finite({width, height}) || width <= 0 || height <= 0) return 0;
    try {
        TPDFPageTree& pages = state_->Pages();
        const double old_width = pages.PageWidth();
        const double old_height = pages.PageHeight();
        pages.SetPageWidth(width);
        pages.SetPageHeight(height);
        // If the tree does not keep exactly the values asked for, the previous size is restored
        // and 0 is returned.
        if (pages.PageWidth() == width && pages.PageHeight() == height) return 1;
        pages.SetPageWidth(old_width);
        pages.SetPageHeight(old_height);
        return 0;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::GetPageRotation() {
    if (state_->registry.empty() || state_->Pages().SelectedPage() == nullptr) return 0;
    return PageRotation(*state_->Pages().SelectedPage());
}

int PdfEngine::SetPageRotation(int degrees) {
    state_->Touch();
    if (state_->registry.empty() || state_->Pages().SelectedPage() == nullptr) return 0;
    // Only multiples of 90 are accepted; negative ones are allowed.
    if (degrees % 90 != 0) return 0;
    TPDFStructure& s = state_->Document().Document().Structure();
    state_->Pages().SelectedPage()->Set(page_key::kRotate,
                                        s.MakeNumeric(((degrees % 360) + 360) % 360));
    return 1;
}

int PdfEngine::AppendPages(int count) {
    state_->Touch();
    if (state_->registry.empty() || count < 1 || count > kMaxAppendedPages) return 0;
    try {
        TPDFPageTree& pages = state_->Pages();
        const int before = pages.PageCount();
        // New pages take the selected page's size, or 612 x 792 points when no page is selected.
        const double width = pages.SelectedPage() != nullptr ? pages.PageWidth() : 612;
        const double height = pages.SelectedPage() != nullptr ? pages.PageHeight() : 792;
        if (!pages.InsertPages(before + 1, count, width, height)) return 0;
        state_->ApplyFont();
        const int after = pages.PageCount();
        // Returns the new page count only when it grew by exactly `count`.
        return after == before + count ? after : 0;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::RemoveCurrentPage() {
    state_->Touch();
    if (state_->registry.empty()) return 0;
    try {
        TPDFPageTree& pages = state_->Pages();
        if (!pages.DeleteSelectedPage()) return 0;
        // Another page is selected after the deletion, and the font is applied to it.
        pages.Reselect();
        state_->ApplyFont();
        return 1;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::AppendDocument(DocumentId other) {
    state_->Touch();
    state_->last_error = kErrorNone;
    const std::ptrdiff_t index = state_->IndexOf(other);
    // A document cannot be appended to itself.
    if (index < 0 || static_cast<std::size_t>(index) == state_->selected) return 0;
    try {
        EngineDocument& source = *state_->registry[static_cast<std::size_t>(index)].document;
        if (!MergeDocument(state_->Document(), source)) return 0;
    } catch (...) {
        return 0;
    }
    try {
        const DocumentId destination = CurrentDocument();
        // The source document is closed after merging. The destination is then selected again by
        // id, since closing can move indices and Select also resets the image and font.
        state_->Close(other);
        UseDocument(destination);
        WriteInfoEntry(state_->Document().Document(), info_key::kProducer, EngineIdentification());
    } catch (...) {
        // The pages are appended; what failed afterwards does not undo that.
    }
    return 1;
}

CaptureId PdfEngine::CapturePageAsForm(int page_number, int box) {
    state_->Touch();
    if (state_->registry.empty()) return 0;
    if (box != kCaptureMediaBox && box != kCaptureVisibleBox) return 0;
    try {
        const int count = CountPages();
        // At least two pages are needed because the captured page is removed from the document
        // afterwards.
        if (page_number < 1 || page_number > count || count < 2) return 0;
        if (!state_->SelectPage(page_number)) return 0;
        TPDFCapturedPage* captured =
            CaptureSelectedPage(state_->Document(), box == kCaptureVisibleBox ? CaptureBox::kVisible
                                                                              : CaptureBox::kMedia);
        RemoveCurrentPage();
        if (captured == nullptr) return 0;
        captured->id = state_->next_handle++;
        return captured->id;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::PlaceCapturedPage(CaptureId capture, double left, double top, double width,
                                 double height) {
    state_->Touch();
    if (state_->registry.empty() || !Finite({left, top, width, height})) return 0;
    try {
        TPDFCapturedPage* captured = state_->FindCapture(capture);
        if (captured == nullptr) return 0;
        return DrawCapturedPage(state_->Document(), *captured, left, top, width, height) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::PlaceCapturedPageUnder(CaptureId capture, double left, double top, double width,
                                      double height) {
    state_->Touch();
    if (state_->registry.empty() || !Finite({left, top, width, height})) return 0;
    try {
        TPDFCapturedPage* captured = state_->FindCapture(capture);
        if (captured == nullptr) return 0;
        // The trailing true places the captured page under the existing content.
        return DrawCapturedPage(state_->Document(), *captured, left, top, width, height, true) ? 1
                                                                                               : 0;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::FitCapturedPage(CaptureId capture, double left, double top, double width,
                               double height, int under) {
    state_->Touch();
    if (state_->registry.empty() || !Finite({left, top, width, height})) return 0;
    try {
        TPDFCapturedPage* captured = state_->FindCapture(capture);
        if (captured == nullptr) return 0;
        // under == 1 is the only value that places the page under the content.
        return DrawCapturedPage(state_->Document(), *captured, left, top, width, height, under == 1,
                                true)
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::SaveFile(const std::string& file_name) {
    state_->last_error = kErrorNone;
    if (state_->registry.empty()) return 0;
    try {
        // Written into the side file as it is made: the document is not held
        // in memory a second time as text.
        TPDFDocument& document = state_->Document().Document();
        // ModDate is stamped before writing, so the saved file carries the time of saving.
        WriteInfoEntry(document, info_key::kModDate, CurrentPdfDate());
        return ReplaceFileWith(file_name, [&](std::ostream& out) { return document.Write(out); })
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::ExtractPageList(const std::string& page_list) {
    state_->last_error = kErrorNone;
    if (state_->registry.empty()) return 0;
    try {
        const DocumentId source_id = CurrentDocument();
        EngineDocument& source = state_->Document();
        // Pages are counted in the source document before the work document is registered, because
        // registering changes the selection.
        const std::vector<int> pages = ParsePageList(page_list, source.Pages().PageCount());
        const DocumentId work_id = state_->Register(state_->MakeBlank(), {});
        EngineDocument& work = state_->Document();
        if (pages.empty() || !CopyListedPages(work, source, pages)) {
            state_->last_error = kErrorNoListedPage;
            // On failure the source is selected again before the work document is closed, so
            // closing does not move the selection.
            UseDocument(source_id);
            state_->Close(work_id);
            return 0;
        }
        std::string bytes;
        // The work document is written out and read back as a new registered document, which then
        // becomes the selection. It can count as as-read if reading gives no warnings.
        bool read = state_->Serialise(work, bytes) &&
                    state_->OpenBytes(ByteStore(std::move(bytes)), {}, {});
        if (!read) UseDocument(source_id);
        state_->Close(work_id);
        return read ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

std::string PdfEngine::GetDocInfo(int key) {
    state_->last_error = kErrorNone;
    if (state_->registry.empty()) return {};
    try {
        TPDFDocument& d = state_->Document().Document();
        static constexpr std::string_view kKeys[] = {
            info_key::kAuthor,  info_key::kTitle,    info_key::kSubject,      info_key::kKeywords,
            info_key::kCreator, info_key::kProducer, info_key::kCreationDate, info_key::kModDate};
        // The version is read from the document itself, not from the Info dictionary.
        if (key == kInfoVersion) return d.Version();
        if (key < kInfoAuthor || key > kInfoModDate) return {};
        // kKeys is indexed at key - 1, so its order must follow the info key constants, starting
        // from kInfoAuthor at index 0.
        return ReadInfoEntry(d, kKeys[key - 1]);
    } catch (...) {
        return {};
    }
}

int PdfEngine::SetDocInfo(int key, const std::string& value) {
    state_->Touch();
    state_->last_error = kErrorNone;
    if (state_->registry.empty()) return 0;
    // Only the version and the Info keys up to kInfoProducer can be written; the two dates are
    // not.
    if (key < kInfoVersion || key > kInfoProducer) {
        state_->last_error = kErrorInfoKeyNotWritable;
        return 0;
    }
    try {
        TPDFDocument& d = state_->Document().Document();
        if (key == kInfoVersion) {
            static constexpr std::string_view kVersions[] = {"1.0", "1.1", "1.2", "1.3",
                                                             "1.4", "1.5", "1.6", "1.7"};
            // An unlisted version is ignored. The check below then fails unless the version
            // already equals the value.
            if (std::find(std::begin(kVersions), std::end(kVersions), value) !=
                std::end(kVersions)) {
                d.SetVersion(value);
            }
        } else {
            static constexpr std::string_view kKeys[] = {info_key::kAuthor,  info_key::kTitle,
                                                         info_key::kSubject, info_key::kKeywords,
                                                         info_key::kCreator, info_key::kProducer};
            WriteInfoEntry(d, kKeys[key - 1], value);
        }
        // Success is confirmed by reading the value back. GetDocInfo also clears last_error.
        return GetDocInfo(key) == value ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::PlaceText(double left, double top, const std::string& text) {
    state_->Touch();
    // Empty text succeeds at once, even when no document is open.
    if (text.empty()) return 1;
    if (state_->registry.empty() || !Finite({left, top})) return 0;
    try {
        TPDFPageTree& pages = state_->Pages();
        if (pages.SelectedPage() == nullptr || !pages.Painter().IsBound()) return 0;
        // Without a selected font, a standard one is added and applied to the page first.
        if (state_->selected_font == nullptr || state_->Document().Fonts().empty()) {
            state_->selected_font = state_->AddStandardFont();
            state_->ApplyFont();
        }
        double x = 0, y = 0;
        PageOrigin(pages, x, y);
        // Positions are shifted by the page origin, so the caller's 0,0 is the MediaBox's
        // lower-left corner.
        pages.IsolateForeignContent();
        pages.Painter().Text(left + x, top + y, Utf8ToWinAnsi(text));
        return 1;
    } catch (...) {
        return 0;
    }
}

ImageId PdfEngine::LoadImageFile(const std::string& file_name, int index) {
    state_->Touch();
    if (state_->registry.empty()) return 0;
    try {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file_name, error)) return 0;
        ByteStore bytes;
        if (!bytes.ReadFile(file_name)) return 0;
        // A bitmap file holds one image.
        if (index > 0) return 0;
        std::optional<BitmapImage> bitmap = DecodeBmp(bytes.View());
        if (!bitmap) return 0;
        TPDFDocument& d = state_->Document().Document();
        TPDFStream* stream = MakeImageStream(d.Structure(), *bitmap);
        d.RegisterIndirect(*stream);
        auto image = std::make_unique<TPDFImage>();
        image->id = state_->next_handle++;
        image->resource_name = MakeResourceName(kImageNamePrefix);
        image->object_number = stream->ObjectNumber();
        image->width = bitmap->width;
        image->height = bitmap->height;
        state_->Document().Images().push_back(std::move(image));
        // The new image becomes the selected one, so the size getters and PlaceImage refer to it.
        state_->selected_image = state_->Document().Images().back().get();
        return state_->selected_image->id;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::GetImageWidth() {
    return state_->selected_image != nullptr ? state_->selected_image->width : 0;
}

int PdfEngine::GetImageHeight() {
    return state_->selected_image != nullptr ? state_->selected_image->height : 0;
}

int PdfEngine::GetImageColorKey() {
    return state_->selected_image != nullptr ? static_cast<int>(state_->selected_image->colour_key)
                                             : 0;
}

int PdfEngine::PlaceImage(double left, double top, double width, double height) {
    state_->Touch();
    if (state_->registry.empty() || state_->selected_image == nullptr) return 0;
    if (!Finite({left, top, width, height})) return 0;
    try {
        TPDFPageTree& pages = state_->Pages();
        if (pages.SelectedPage() == nullptr || !pages.Painter().IsBound()) return 0;
        const TPDFImage& image = *state_->selected_image;
        // Enters the image into the page's XObject resources before drawing it.
        EnterResource(pages, kXObjectCategory, image.resource_name, image.object_number, 0);
        double x = 0, y = 0;
        PageOrigin(pages, x, y);
        pages.IsolateForeignContent();
        pages.Painter().Image(image.resource_name, left + x, top + y, width, height, image.is_mask);
        return 1;
    } catch (...) {
        return 0;
    }
}

int PdfEngine::SetFillRGB(double red, double green, double blue) {
    state_->Touch();
    if (state_->registry.empty() || !Finite({red, green, blue})) return 0;
    // The colour goes straight to the painter, with no selected-page check.
    state_->Pages().Painter().SetFillRGB(red, green, blue);
    return 1;
}

int PdfEngine::SetStrokeRGB(double red, double green, double blue) {
    state_->Touch();
    if (state_->registry.empty() || !Finite({red, green, blue})) return 0;
    state_->Pages().Painter().SetStrokeRGB(red, green, blue);
    return 1;
}

int PdfEngine::PaintCircle(double x, double y, double radius, int mode) {
    state_->Touch();
    if (state_->registry.empty() || !Finite({x, y, radius})) return 0;
    try {
        TPDFPageTree& pages = state_->Pages();
        if (pages.SelectedPage() == nullptr || !pages.Painter().IsBound()) return 0;
        double ox = 0, oy = 0;
        PageOrigin(pages, ox, oy);
        pages.IsolateForeignContent();
        pages.Painter().Circle(x + ox, y + oy, radius, mode);
        return 1;
    } catch (...) {
        return 0;
    }
}

double PdfEngine::GetFieldBound(int field_index, int edge) {
    // Edges 1 to 3 read the first three numbers of the field's Rect; a missing field, Rect or
    // number gives 0.
    if (state_->registry.empty() || field_index < 1 || edge < 1 || edge > 3) return 0;
    try {
        TPDFDictionary* catalog = state_->Document().Document().Catalog();
        TPDFDictionary* form = catalog != nullptr ? catalog->TryDictionary("AcroForm") : nullptr;
        TPDFArray* fields = form != nullptr ? form->TryArray("Fields") : nullptr;
        if (fields == nullptr || static_cast<std::size_t>(field_index) > fields->Size()) return 0;
        TPDFObject* field = fields->Resolve(static_cast<std::size_t>(field_index - 1));
        auto* dictionary = field != nullptr ? field->As<TPDFDictionary>() : nullptr;
        TPDFArray* rect = dictionary != nullptr ? dictionary->TryArray("Rect") : nullptr;
        if (rect == nullptr) return 0;
        return rect->TryNumber(static_cast<std::size_t>(edge - 1)).value_or(0);
    } catch (...) {
        return 0;
    }
}

bool PdfEngine::SelectedIsAsRead() const {
    // False when no document is open.
    return !state_->registry.empty() && state_->registry[state_->selected].as_read;
}

TPDFDocument* PdfEngine::SelectedDocumentModel() {
    return state_->registry.empty() ? nullptr : &state_->Document().Document();
}

}  // namespace papyrion::pdf
