/*
 * Implements TPDFPageTree over the catalog's "Pages" tree, plus free helpers for inherited entries
 * and rotation. Locate finds a page by number, through a flat-array shortcut or a bounded walk
 * that skips subtrees by "Count", and remembers each hit per number; PageCount drops those
 * memories whenever the root's "Count" changes, and InsertPages and DeleteSelectedPage clear them
 * too. SelectPage gives the page a "Contents" array of its own that ends in a marked engine
 * stream, mirrors that array in streams_ and binds the painter to the last stream. SelectPage must
 * run before drawing, IsolateForeignContent or PrependContent, because those work on contents_ and
 * streams_. Size reads fill width_ and height_ lazily and keep them until a selection or resize.
 */
#include "document/page_tree.h"

#include <cmath>
#include <unordered_set>

#include "document/page_lookup.h"
#include "object/pdf_keys.h"

namespace papyrion::pdf {

namespace {

// Real page trees are a few levels deep; a longer "Parent" chain is a loop.
constexpr int kMaxParentSteps = 256;
// Used by LoadSize when neither the page nor the root yields a MediaBox.
constexpr double kDefaultWidth = 612;
constexpr double kDefaultHeight = 792;

// A rectangle with its origin at 0 0, as written to MediaBox and CropBox.
TPDFArray* BoxArray(TPDFStructure& s, double width, double height) {
    TPDFArray* box = s.MakeArray();
    box->Append(s.MakeNumeric(0));
    box->Append(s.MakeNumeric(0));
    box->Append(s.MakeNumeric(width));
    box->Append(s.MakeNumeric(height));
    return box;
}

// Passes nullptr through, so callers can chain it after a failed resolve.
TPDFDictionary* AsDictionary(TPDFObject* object) {
    return object != nullptr ? object->As<TPDFDictionary>() : nullptr;
}

}  // namespace

bool IsEngineStream(const TPDFStream& stream) {
    return stream.Dictionary().HasName(kEngineMarkerKey, kEngineMarkerValue);
}

bool IsPageTreeNode(const TPDFDictionary& node) {
    return node.HasName(key::kType, name::kPages) || node.TryArray(page_key::kKids) != nullptr;
}

TPDFObject* InheritedValue(const TPDFDictionary& page, std::string_view key) {
    const TPDFDictionary* node = &page;
    // The walk stops after kMaxParentSteps nodes, so a "Parent" loop ends with nullptr instead of
    // hanging.
    for (int step = 0; node != nullptr && step < kMaxParentSteps; ++step) {
        if (TPDFObject* value = node->Resolve(key)) {
            // An explicit null counts as absent, so the walk goes on to an ancestor's value.
            if (value->Kind() != ObjectKind::kNull) return value;
        }
        node = node->TryDictionary(page_key::kParent);
    }
    return nullptr;
}

int PageRotation(const TPDFDictionary& page) {
    TPDFObject* value = InheritedValue(page, page_key::kRotate);
    const auto* number = value != nullptr ? value->As<TPDFNumeric>() : nullptr;
    auto integer = number != nullptr ? number->TryInteger() : std::nullopt;
    // A missing or non-integer value, or one not a multiple of 90 (such as 45), gives 0.
    if (!integer || *integer % 90 != 0) return 0;
    // Normalises negative and large values, e.g. -90 gives ((-90 % 360) + 360) % 360 = 270, and
    // 450 gives 90.
    return static_cast<int>(((*integer % 360) + 360) % 360);
}

TPDFDictionary* TPDFPageTree::Root() {
    TPDFDictionary* catalog = document_.Catalog();
    return catalog != nullptr ? catalog->TryDictionary(page_key::kPages) : nullptr;
}

int TPDFPageTree::PageCount() {
    TPDFDictionary* root = Root();
    auto count = root != nullptr ? root->TryInteger(page_key::kCount) : std::nullopt;
    int result = 0;
    // The clamp keeps the cast to int from overflowing on huge "Count" values.
    if (count && *count > 0) result = static_cast<int>(std::min<std::int64_t>(*count, 1 << 30));
    // A changed count means the tree changed, so page positions cached under the old count are
    // dropped.
    if (result != cached_count_) {
        cache_.clear();
        cached_count_ = result;
    }
    return result;
}

TPDFDictionary* TPDFPageTree::Page(int number) {
    auto location = Locate(number);
    return location ? location->page : nullptr;
}

std::optional<PageLocation> TPDFPageTree::Locate(int number) {
    const int count = PageCount();
    // PageCount runs first so that a stale cache is already cleared before it is consulted.
    if (number < 1 || number > count) return std::nullopt;
    if (auto it = cache_.find(number); it != cache_.end()) return it->second;
    TPDFDictionary* root = Root();
    if (root == nullptr) return std::nullopt;
    TPDFArray* root_kids = root->TryArray(page_key::kKids);
    if (root_kids == nullptr) return std::nullopt;

    std::optional<PageLocation> found;
    // A flat tree: entry N is page N.
    if (root_kids->Size() == static_cast<std::size_t>(count)) {
        auto* page = AsDictionary(root_kids->Resolve(static_cast<std::size_t>(number - 1)));
        if (page != nullptr && page->HasName(key::kType, name::kPage)) {
            found = PageLocation{page, root_kids, static_cast<std::size_t>(number - 1), {root}};
        }
    }
    if (!found) {
        // Walk down, skipping whole subtrees by their "Count". Every node is
        // entered at most once, so a loop in "Kids" ends the walk.
        std::unordered_set<const TPDFDictionary*> entered{root};
        std::vector<TPDFDictionary*> path{root};
        TPDFArray* kids = root_kids;
        std::int64_t passed = 0;
        bool descended = true;
        // A page in the back half is looked for from the end of the root's
        // kids: pages appended as a subtree (a merged document) are then found
        // without walking past every page before them. Where the counts are
        // true this finds the same page as the walk from the front.
        if (number > count / 2) {
            // upto is the number of the last page at or before kid i. For example, with count 10
            // and kids [node with Count 7, page, page, page], number 9 is found at i = 2, while
            // number 6 descends into the node with passed = 0.
            descended = false;
            std::int64_t upto = count;  // pages up to and including kid i
            for (std::size_t i = root_kids->Size(); i-- > 0;) {
                TPDFObject* item = root_kids->At(i);
                // Only indirect references count as kids; direct objects are neither counted nor
                // searched.
                if (item == nullptr || item->Kind() != ObjectKind::kIndRef) continue;
                TPDFDictionary* kid = AsDictionary(ResolveObject(item));
                if (kid == nullptr) continue;
                if (!IsPageTreeNode(*kid)) {
                    if (upto == number) {
                        found = PageLocation{kid, root_kids, i, path};
                        break;
                    }
                    --upto;
                    continue;
                }
                auto kid_count = kid->TryInteger(page_key::kCount);
                const std::int64_t pages_below = kid_count && *kid_count > 0 ? *kid_count : 0;
                // The whole subtree lies after the wanted page, so it is skipped by its count.
                if (upto - pages_below >= number) {
                    upto -= pages_below;
                    continue;
                }
                entered.insert(kid);
                path.push_back(kid);
                kids = kid->TryArray(page_key::kKids);
                // This sets passed to the number of pages before this subtree, so the forward walk
                // inside it continues the numbering.
                passed = upto - pages_below;
                descended = true;
                break;
            }
            // The scan ran out without a hit or a descent.
            if (!found && !descended) {
                // Counts that do not add up: fall back to the walk from the front.
                kids = root_kids;
                passed = 0;
                descended = true;
            }
        }
        // Each pass scans one "Kids" array; a descent restarts the loop on the child's array, and
        // a pass with neither a hit nor a descent ends the search with nullopt.
        while (!found && descended && kids != nullptr) {
            descended = false;
            for (std::size_t i = 0; i < kids->Size(); ++i) {
                TPDFObject* item = kids->At(i);
                if (item == nullptr || item->Kind() != ObjectKind::kIndRef) continue;
                TPDFDictionary* kid = AsDictionary(ResolveObject(item));
                if (kid == nullptr) continue;
                if (!IsPageTreeNode(*kid)) {
                    if (++passed == number) {
                        found = PageLocation{kid, kids, i, path};
                        break;
                    }
                    continue;
                }
                auto kid_count = kid->TryInteger(page_key::kCount);
                const std::int64_t pages_below = kid_count && *kid_count > 0 ? *kid_count : 0;
                // The wanted page is past this subtree, so its pages are added to passed without
                // entering it.
                if (passed + pages_below < number) {
                    passed += pages_below;
                    continue;
                }
                // A node entered before means a loop in "Kids". The scan breaks with descended
                // still false, so the walk ends.
                if (!entered.insert(kid).second) break;
                path.push_back(kid);
                kids = kid->TryArray(page_key::kKids);
                descended = true;
                break;
            }
        }
    }
    // Only hits are cached; a failed lookup is walked again next time.
    if (found) cache_[number] = *found;
    return found;
}

TPDFStream* TPDFPageTree::NewContentStream(bool marked) {
    TPDFStructure& s = document_.Structure();
    TPDFStream* stream = s.MakeStream(std::string());
    if (marked) {
        stream->Dictionary().Set(kEngineMarkerKey, s.MakeName(std::string(kEngineMarkerValue)));
    }
    // The stream is registered so that it has an object number and can be referenced from
    // "Contents".
    document_.RegisterIndirect(*stream);
    return stream;
}

void TPDFPageTree::DropUnusedDrawingStream() {
    // Selecting a page gives it an empty stream to draw into; a page left
    // without a drawing keeps its contents as they were. (The stream itself
    // is no longer reached and is not written.)
    if (contents_ == nullptr || streams_.empty() || contents_->Size() == 0) return;
    TPDFStream* last = streams_.back();
    if (!IsEngineStream(*last) || !last->Data().empty() || !painter_.Buffer().empty()) return;
    const TPDFObject* listed = contents_->At(contents_->Size() - 1);
    const auto* reference = listed != nullptr ? listed->As<TPDFIndRef>() : nullptr;
    if (reference == nullptr || reference->Number() != last->ObjectNumber()) return;
    contents_->RemoveAt(contents_->Size() - 1);
    streams_.pop_back();
}

bool TPDFPageTree::SelectPage(int number) {
    // This runs before the new selection, while contents_ and streams_ still describe the previous
    // page.
    DropUnusedDrawingStream();
    const int count = PageCount();
    // An out-of-range number falls back to the current selection; with none (0), Locate fails and
    // false is returned with nothing changed.
    if (number < 1 || number > count) number = selected_number_;
    auto location = Locate(number);
    if (!location) return false;
    TPDFStructure& s = document_.Structure();
    TPDFDictionary* page = location->page;
    selected_number_ = number;
    selected_page_ = page;
    selected_node_ = location->path.back();
    streams_.clear();
    size_valid_ = false;

    // "Contents" can be missing, indirect (one stream or a shared array), a direct array, or junk;
    // each case ends in a direct array owned by this page.
    TPDFObject* contents = page->Get(page_key::kContents);
    TPDFArray* array = nullptr;
    if (contents == nullptr) {
        array = s.MakeArray();
        array->Append(s.MakeReference(*NewContentStream(true)));
        page->Set(page_key::kContents, array);
    } else if (contents->Kind() == ObjectKind::kIndRef || contents->IsIndirect()) {
        TPDFObject* target = ResolveObject(contents);
        const TPDFArray* shared = target != nullptr ? target->As<TPDFArray>() : nullptr;
        array = s.MakeArray();
        if (shared == nullptr) {
            // A direct reference is reused as it stands; an indirect object is referenced anew.
            array->Append(contents->IsIndirect() ? s.MakeReference(*contents) : contents);
        } else {
            // An array of its own object may serve other pages too: what is
            // drawn here goes into a copy that only this page holds.
            for (std::size_t i = 0; i < shared->Size(); ++i) {
                TPDFObject* element = shared->Resolve(i);
                array->Append(element != nullptr && element->IsIndirect()
                                  ? s.MakeReference(*element)
                                  : shared->At(i));
            }
        }
        page->Set(page_key::kContents, array);
    } else {
        array = contents->As<TPDFArray>();
        if (array == nullptr) {
            // Junk in place of the contents: the page is drawn as empty.
            array = s.MakeArray();
            page->Set(page_key::kContents, array);
        }
    }

    TPDFObject* last = array->Size() > 0 ? array->Resolve(array->Size() - 1) : nullptr;
    const TPDFStream* last_stream = last != nullptr ? last->As<TPDFStream>() : nullptr;
    // A new engine stream is appended unless the last entry already is one. An oversized one also
    // gets a sibling, but only while the document has no capture.
    if (last_stream == nullptr || !IsEngineStream(*last_stream) ||
        (last_stream->Data().size() > kMaxEngineStreamBytes && !captured_)) {
        array->Append(s.MakeReference(*NewContentStream(true)));
    }
    // An entry that is not a stream is replaced by an empty unmarked stream, so streams_[i] always
    // matches array entry i.
    for (std::size_t i = 0; i < array->Size(); ++i) {
        TPDFObject* element = array->Resolve(i);
        TPDFStream* stream = element != nullptr ? element->As<TPDFStream>() : nullptr;
        if (stream == nullptr) {
            stream = NewContentStream(false);
            array->Replace(i, s.MakeReference(*stream));
        }
        streams_.push_back(stream);
    }
    contents_ = array;
    TPDFStream* current = streams_.back();
    // The painter continues after the decoded data of the last stream, which is always the engine
    // stream here.
    painter_.Reset(current, document_.DecodedStreamData(*current));
    return true;
}

TPDFStream* TPDFPageTree::SharedContentStream(std::string data) {
    const auto found = shared_streams_.find(data);
    // Still as it was made: nothing writes into an unmarked stream, but a
    // caller holding the document may have.
    if (found != shared_streams_.end() && found->second->Data() == found->first &&
        found->second->Dictionary().Get(key::kFilter) == nullptr) {
        return found->second;
    }
    TPDFStream* stream = NewContentStream(false);
    stream->SetData(data);
    shared_streams_[std::move(data)] = stream;
    return stream;
}

void TPDFPageTree::IsolateForeignContent() {
    // Nothing to isolate without a selection, with only the engine stream, or when the first
    // stream is already an engine stream.
    if (contents_ == nullptr || streams_.size() < 2 || IsEngineStream(*streams_.front())) return;
    // One "q" stream serves every page: unmarked, so no drawing or capture
    // ever changes it.
    TPDFStream* opening = SharedContentStream("q\n");
    // The page was isolated before: its first stream is already the shared "q".
    if (streams_.front() == opening) return;
    contents_->Insert(0, document_.Structure().MakeReference(*opening));
    std::vector<TPDFStream*> streams;
    streams.reserve(streams_.size() + 1);
    streams.push_back(opening);
    for (TPDFStream* stream : streams_) streams.push_back(stream);
    streams_.swap(streams);
    // The order becomes q, foreign content, then "Q" ahead of the engine drawing, so the saved
    // state is restored before the engine draws.
    painter_.Prepend("Q\n");
}

// The stream is inserted at the front of both contents_ and streams_, keeping their indices
// aligned.
void TPDFPageTree::PrependContent(std::string data) {
    if (contents_ == nullptr) return;
    // Unmarked: the page's own content still gets isolated from later
    // drawings over it, and pages drawing the same thing share one stream.
    TPDFStream* under = SharedContentStream(std::move(data));
    contents_->Insert(0, document_.Structure().MakeReference(*under));
    streams_.insert(streams_.begin(), under);
}

void TPDFPageTree::Reselect() {
    const int count = PageCount();
    // The old number is clamped to the new count: a selection of 7 in a tree now of 5 pages
    // selects page 5, and an empty tree leaves nothing selected.
    const int wanted = std::min(selected_number_, count);
    selected_number_ = 0;
    selected_page_ = nullptr;
    selected_node_ = nullptr;
    streams_.clear();
    contents_ = nullptr;
    painter_.Unbind();
    size_valid_ = false;
    if (wanted >= 1) SelectPage(wanted);
}

bool TPDFPageTree::LoadSize() {
    if (selected_page_ == nullptr) return false;
    if (size_valid_) return true;
    if (auto box = InheritedMediaBox(*selected_page_)) {
        // Absolute differences give a positive size even for a box written with its corners
        // swapped.
        width_ = std::fabs((*box)[2] - (*box)[0]);
        height_ = std::fabs((*box)[3] - (*box)[1]);
    } else {
        TPDFDictionary* root = Root();
        std::optional<PdfBox> root_box = root != nullptr ? InheritedMediaBox(*root) : std::nullopt;
        width_ = root_box ? std::fabs((*root_box)[2] - (*root_box)[0]) : kDefaultWidth;
        height_ = root_box ? std::fabs((*root_box)[3] - (*root_box)[1]) : kDefaultHeight;
        // The page gets an explicit MediaBox, so later readers agree with the size reported here.
        selected_page_->Set(page_key::kMediaBox, BoxArray(document_.Structure(), width_, height_));
    }
    size_valid_ = true;
    return true;
}

double TPDFPageTree::PageWidth() { return LoadSize() ? width_ : 0; }
double TPDFPageTree::PageHeight() { return LoadSize() ? height_ : 0; }

void TPDFPageTree::SetSize(double width, double height) {
    if (selected_page_ == nullptr) return;
    TPDFStructure& s = document_.Structure();
    selected_page_->Remove(page_key::kMediaBox);
    selected_page_->Remove(page_key::kCropBox);
    selected_page_->Set(page_key::kMediaBox, BoxArray(s, width, height));
    selected_page_->Set(page_key::kCropBox, BoxArray(s, width, height));
    width_ = width;
    height_ = height;
    size_valid_ = true;
}

void TPDFPageTree::SetPageWidth(double width) {
    if (!LoadSize()) return;
    SetSize(width, height_);
}

void TPDFPageTree::SetPageHeight(double height) {
    if (!LoadSize()) return;
    SetSize(width_, height);
}

bool TPDFPageTree::InsertPages(int position, int count, double width, double height) {
    const int pages = PageCount();
    if (count < 1 || position < 1 || position > pages + 1) return false;
    TPDFDictionary* root = Root();
    if (root == nullptr) return false;
    TPDFArray* kids = nullptr;
    std::size_t index = 0;
    std::vector<TPDFDictionary*> path{root};
    // The first position and the position past the end go straight into the root's "Kids".
    // Elsewhere the pages go right after page position - 1 in its own array, e.g. position 5 lands
    // after page 4.
    if (position == pages + 1 || position == 1) {
        kids = root->TryArray(page_key::kKids);
        if (kids == nullptr) {
            // A root without "Kids": the new pages are its only kids.
            kids = document_.Structure().MakeArray();
            root->Set(page_key::kKids, kids);
        }
        index = position == 1 ? 0 : kids->Size();
    } else {
        auto before = Locate(position - 1);
        if (!before) return false;
        kids = before->kids;
        index = before->index + 1;
        path = before->path;
    }
    // Every node from the root down to the owning node gains `count`, so the subtree counts that
    // Locate skips by stay true.
    for (TPDFDictionary* node : path) {
        auto old = node->TryInteger(page_key::kCount);
        node->Set(page_key::kCount,
                  document_.Structure().MakeNumeric(static_cast<double>(old.value_or(0) + count)));
    }
    TPDFDictionary* owner = path.back();
    TPDFStructure& s = document_.Structure();
    for (int i = 0; i < count; ++i) {
        TPDFDictionary* page = s.MakeDictionary();
        page->Set(key::kType, s.MakeName(std::string(name::kPage)));
        // "Parent" is set only when the owner has an object number to refer to.
        if (owner->IsIndirect()) page->Set(page_key::kParent, s.MakeReference(*owner));
        page->Set(page_key::kMediaBox, BoxArray(s, width, height));
        page->Set(page_key::kCropBox, BoxArray(s, width, height));
        page->Set(page_key::kRotate, s.MakeNumeric(0));
        TPDFDictionary* resources = s.MakeDictionary();
        TPDFArray* procset = s.MakeArray();
        for (const char* name : {"PDF", "Text", "ImageB", "ImageC", "ImageI"}) {
            procset->Append(s.MakeName(name));
        }
        resources->Set(page_key::kProcSet, procset);
        page->Set(page_key::kResources, resources);
        document_.RegisterIndirect(*page);
        // index++ keeps the new pages in order after one another.
        kids->Insert(index++, s.MakeReference(*page));
        TPDFArray* contents = s.MakeArray();
        contents->Append(s.MakeReference(*NewContentStream(true)));
        page->Set(page_key::kContents, contents);
    }
    cache_.clear();
    // Selecting the first new page also drops an unused drawing stream of the page selected
    // before.
    SelectPage(position);
    return true;
}

bool TPDFPageTree::DeleteSelectedPage() {
    if (selected_page_ == nullptr) return false;
    auto location = Locate(selected_number_);
    // The selection must still be where Locate finds it; after an unnoticed change to the tree,
    // this returns false instead of removing some other entry.
    if (!location || location->page != selected_page_) return false;
    location->kids->RemoveAt(location->index);
    for (TPDFDictionary* node : location->path) {
        auto old = node->TryInteger(page_key::kCount);
        // A missing "Count" is treated as 1, so it becomes 0.
        node->Set(page_key::kCount,
                  document_.Structure().MakeNumeric(static_cast<double>(old.value_or(1) - 1)));
    }
    cache_.clear();
    // selected_number_ is kept, so a later SelectPage with an out-of-range number falls back to
    // that position.
    selected_page_ = nullptr;
    selected_node_ = nullptr;
    streams_.clear();
    contents_ = nullptr;
    painter_.Unbind();
    size_valid_ = false;
    return true;
}

}  // namespace papyrion::pdf
