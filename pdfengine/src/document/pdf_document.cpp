/*
 * Holds one PDF document's table of indirect objects and its trailer. objects_ owns one TPDFIndObj
 * per object, and index_ pairs each object number with its position in objects_, kept sorted by
 * number so lookups can binary-search it and then load the entry through Load on first use. A new
 * object gets a number above both the highest one present and the file's claimed Size; registering
 * it appends to both lists and updates the trailer's Size. The file also builds the blank one-page
 * document and tracks whether the mapped source files changed after reading.
 */
#include "document/pdf_document.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "crypto/primitives.h"
#include "document/mapped_file_guard.h"
#include "object/pdf_keys.h"
#include "reader/stream_decoding.h"

namespace papyrion::pdf {

// pages_lost_before_ takes a snapshot of MappedPagesLost() at construction, so SourceFileChanged
// can tell whether that count has risen since.
TPDFDocument::TPDFDocument() : structure_(this), pages_lost_before_(MappedPagesLost()) {
    trailer_ = structure_.MakeDictionary();
}

TPDFDocument::~TPDFDocument() = default;

// Resets to the freshly constructed state. file_name_, pages_lost_before_ and source_changed_ are
// left as they are, so a change seen in a source file is still reported after clearing.
void TPDFDocument::Clear() {
    objects_.clear();
    index_.clear();
    section_offsets_.clear();
    object_streams_.clear();
    security_.reset();
    encrypt_object_number_ = 0;
    linearised_ = false;
    rebuilt_ = false;
    load_depth_ = 0;
    claimed_numbers_ = 0;
    warnings_.clear();
    store_ = ByteStore();
    bytes_ = {};
    version_.clear();
    structure_.Clear();
    // A new trailer is made because the old one was built by structure_, which has just been
    // cleared.
    trailer_ = structure_.MakeDictionary();
}

// True in three cases: a document objects were taken from had changed, the global lost-page count
// has risen since the snapshot, or the byte store itself reports a change.
bool TPDFDocument::SourceFileChanged() const {
    return source_changed_ || MappedPagesLost() != pages_lost_before_ || store_.FileChanged();
}

void TPDFDocument::WatchSourceFilesOf(const TPDFDocument& source) {
    // What is taken now is copied; the source's file may change later.
    pages_lost_before_ = std::min(pages_lost_before_, source.pages_lost_before_);
    if (source.SourceFileChanged()) source_changed_ = true;
}

void TPDFDocument::AddWarning(std::string text) {
    // A damaged file can repeat the same complaint for every object.
    constexpr std::size_t kMaxWarnings = 200;
    // Once 200 warnings are held, later ones are dropped without notice.
    if (warnings_.size() < kMaxWarnings) warnings_.push_back(std::move(text));
}

TPDFDictionary* TPDFDocument::Catalog() {
    TPDFObject* root = trailer_->Resolve(trailer_key::kRoot);
    return root != nullptr ? root->As<TPDFDictionary>() : nullptr;
}

// Rebuilds the whole index from objects_; a list read in order skips the sort.
void TPDFDocument::RebuildIndex() {
    index_.clear();
    index_.reserve(objects_.size());
    for (std::size_t i = 0; i < objects_.size(); ++i) index_.emplace_back(objects_[i]->number, i);
    // A freshly read list is in number order already.
    if (!std::is_sorted(index_.begin(), index_.end())) std::sort(index_.begin(), index_.end());
}

TPDFIndObj* TPDFDocument::FindIndObj(int number) {
    // Searching for (number, 0) finds the first pair with that number, because position 0 sorts
    // below every real position; for example, looking up 7 in [(5,0),(7,1),(9,2)] stops at (7,1).
    auto it =
        std::lower_bound(index_.begin(), index_.end(), std::make_pair(number, std::size_t{0}));
    if (it == index_.end() || it->first != number) return nullptr;
    return objects_[it->second].get();
}

int TPDFDocument::HighestObjectNumber() const { return index_.empty() ? 0 : index_.back().first; }

int TPDFDocument::NextObjectNumber() const {
    // For example, a highest number of 10 with a claimed Size of 25 gives 25, and a highest of 30
    // gives 31.
    return std::max(HighestObjectNumber() + 1, claimed_numbers_);
}

TPDFObject* TPDFDocument::ObjectByNumber(int number) {
    TPDFIndObj* entry = FindIndObj(number);
    return entry != nullptr ? Load(*entry) : nullptr;
}

TPDFObject* TPDFDocument::ResolveIndirect(int number, int generation) {
    TPDFIndObj* entry = FindIndObj(number);
    // A reference whose generation differs from the stored one resolves to nothing rather than to
    // the object.
    if (entry == nullptr || entry->generation != generation) return nullptr;
    return Load(*entry);
}

IndirectId TPDFDocument::RegisterIndirect(TPDFObject& object) {
    // An object that is already indirect keeps its id, so registering it twice adds no second
    // entry.
    if (object.IsIndirect()) return IndirectId{object.ObjectNumber(), object.Generation()};
    IndirectId id{NextObjectNumber(), 0};
    object.MarkIndirect(id.number, id.generation);
    auto entry = std::make_unique<TPDFIndObj>();
    entry->number = id.number;
    // The entry has no text in the file bytes, so it is marked as already parsed and decrypted,
    // with the object pointer set directly.
    entry->parsed = true;
    entry->decrypted = true;
    entry->object = &object;
    objects_.push_back(std::move(entry));
    // The new number is the highest, so appending keeps the index sorted.
    index_.emplace_back(id.number, objects_.size() - 1);
    // Size is one past the new number; registering object 7 sets Size to 8.
    trailer_->Set(trailer_key::kSize, structure_.MakeNumeric(id.number + 1));
    return id;
}

TPDFIndRef* TPDFDocument::AddIndirect(TPDFObject& object) {
    IndirectId id = RegisterIndirect(object);
    return structure_.MakeReference(id.number, id.generation);
}

bool TPDFDocument::RemoveIndirect(int number) {
    auto it =
        std::lower_bound(index_.begin(), index_.end(), std::make_pair(number, std::size_t{0}));
    if (it == index_.end() || it->first != number) return false;
    // Erasing shifts the positions of every later entry, so the index is rebuilt rather than
    // patched.
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(it->second));
    RebuildIndex();
    return true;
}

std::string TPDFDocument::DecodedStreamData(const TPDFStream& stream) const {
    return DecodeStreamData(stream.Data(), stream.Dictionary()).data;
}

namespace {

TPDFArray* NumberArray(TPDFStructure& s, std::initializer_list<double> values) {
    TPDFArray* array = s.MakeArray();
    for (double v : values) array->Append(s.MakeNumeric(v));
    return array;
}

TPDFArray* NameArray(TPDFStructure& s, std::initializer_list<std::string_view> names) {
    TPDFArray* array = s.MakeArray();
    for (std::string_view n : names) array->Append(s.MakeName(std::string(n)));
    return array;
}

// Local time down to microseconds, in day-month-year order. It serves only as input to the hash
// that makes the file ID.
std::string CurrentDateTimeText() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%d-%m-%Y %H:%M:%S", &local);
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    return std::string(buffer) + "." + std::to_string(micros);
}

}  // namespace

void TPDFDocument::MakeNewDocument() {
    // After Clear the index is empty and claimed_numbers_ is 0, so the four objects below get
    // numbers 1 to 4 (page tree node, page, catalog, info), and Size ends at 5.
    Clear();
    version_ = "1.4";
    TPDFStructure& s = structure_;

    TPDFDictionary* root = s.MakeDictionary();
    TPDFIndRef* root_ref = AddIndirect(*root);
    TPDFDictionary* page = s.MakeDictionary();
    TPDFIndRef* page_ref = AddIndirect(*page);
    TPDFDictionary* catalog = s.MakeDictionary();
    TPDFIndRef* catalog_ref = AddIndirect(*catalog);
    TPDFDictionary* info = s.MakeDictionary();
    TPDFIndRef* info_ref = AddIndirect(*info);

    root->Set(key::kType, s.MakeName(std::string(name::kPages)));
    root->Set(page_key::kCount, s.MakeNumeric(1));
    TPDFArray* kids = s.MakeArray();
    kids->Append(page_ref);
    root->Set(page_key::kKids, kids);

    page->Set(key::kType, s.MakeName(std::string(name::kPage)));
    // Parent refers to the page tree node, which was already registered above.
    page->Set(page_key::kParent, s.MakeReference(*root));
    // 612 x 792 points, used for both the MediaBox and the CropBox.
    page->Set(page_key::kMediaBox, NumberArray(s, {0, 0, 612, 792}));
    page->Set(page_key::kCropBox, NumberArray(s, {0, 0, 612, 792}));
    TPDFDictionary* resources = s.MakeDictionary();
    resources->Set(page_key::kProcSet, NameArray(s, {"PDF", "Text", "ImageB", "ImageC", "ImageI"}));
    page->Set(page_key::kResources, resources);

    catalog->Set(key::kType, s.MakeName(std::string(name::kCatalog)));
    catalog->Set(page_key::kPages, root_ref);

    trailer_->Set(trailer_key::kRoot, catalog_ref);
    trailer_->Set(trailer_key::kInfo, info_ref);
    // Both entries of the ID array are the same hash, written as hexadecimal strings.
    std::string id = crypto::Md5(CurrentDateTimeText());
    TPDFArray* ids = s.MakeArray();
    ids->Append(s.MakeString(id, StringMode::kHexadecimal));
    ids->Append(s.MakeString(id, StringMode::kHexadecimal));
    trailer_->Set(trailer_key::kId, ids);
}

}  // namespace papyrion::pdf
