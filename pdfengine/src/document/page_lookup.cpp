#include "document/page_lookup.h"

#include <cmath>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "object/pdf_keys.h"

namespace papyrion::pdf {

namespace {

// Page trees are shallow; a longer "Parent" chain is a loop.
constexpr int kMaxParentSteps = 256;

bool IsPagesNode(const TPDFDictionary& node) {
    return node.HasName(key::kType, name::kPages) || node.TryArray(page_key::kKids) != nullptr;
}

std::optional<PdfBox> BoxOf(const TPDFDictionary& dictionary, std::string_view key) {
    const TPDFArray* array = dictionary.TryArray(key);
    if (array == nullptr || array->Size() < 4) return std::nullopt;
    PdfBox box{};
    for (std::size_t i = 0; i < 4; ++i) {
        auto value = array->TryNumber(i);
        if (!value || !std::isfinite(*value)) return std::nullopt;
        box[i] = *value;
    }
    return box;
}

std::optional<PdfBox> InheritedBox(const TPDFDictionary& page, std::string_view key) {
    const TPDFDictionary* node = &page;
    for (int step = 0; node != nullptr && step < kMaxParentSteps; ++step) {
        if (auto box = BoxOf(*node, key)) return box;
        node = node->TryDictionary(page_key::kParent);
    }
    return std::nullopt;
}

PdfBox Normalised(PdfBox box) {
    if (box[0] > box[2]) std::swap(box[0], box[2]);
    if (box[1] > box[3]) std::swap(box[1], box[3]);
    return box;
}

}  // namespace

std::vector<TPDFDictionary*> CollectPages(TPDFDocument& document, std::size_t limit) {
    std::vector<TPDFDictionary*> pages;
    TPDFDictionary* catalog = document.Catalog();
    TPDFDictionary* root = catalog != nullptr ? catalog->TryDictionary(page_key::kPages) : nullptr;
    if (root == nullptr || limit == 0) return pages;
    std::unordered_set<const TPDFDictionary*> visited_nodes;
    // Kids are resolved when their turn comes, not when their node is
    // entered: the first page of a flat 5000-page tree parses one page.
    std::vector<TPDFObject*> stack{root};
    while (!stack.empty()) {
        TPDFObject* kid = ResolveObject(stack.back());
        stack.pop_back();
        auto* node = kid != nullptr ? kid->As<TPDFDictionary>() : nullptr;
        if (node == nullptr) continue;
        // The root is the tree's root whatever it holds: a catalog whose
        // "Pages" is a page dictionary has no page tree, as the count says.
        if (node != root && !IsPagesNode(*node)) {
            pages.push_back(node);
            if (pages.size() == limit) break;
            continue;
        }
        if (!visited_nodes.insert(node).second) continue;
        const TPDFArray* kids = node->TryArray(page_key::kKids);
        if (kids == nullptr) continue;
        for (std::size_t i = kids->Size(); i-- > 0;) stack.push_back(kids->At(i));
    }
    return pages;
}

std::optional<PdfBox> InheritedMediaBox(const TPDFDictionary& page) {
    return InheritedBox(page, page_key::kMediaBox);
}

std::optional<PdfBox> VisibleBox(const TPDFDictionary& page) {
    auto media = InheritedMediaBox(page);
    if (!media) return std::nullopt;
    const PdfBox m = Normalised(*media);
    auto crop = InheritedBox(page, page_key::kCropBox);
    if (!crop) return m;
    // Viewers show the part of the CropBox that lies on the medium.
    const PdfBox c = Normalised(*crop);
    const PdfBox visible{std::fmax(m[0], c[0]), std::fmax(m[1], c[1]), std::fmin(m[2], c[2]),
                         std::fmin(m[3], c[3])};
    if (!(visible[2] > visible[0]) || !(visible[3] > visible[1])) return m;
    return visible;
}

}  // namespace papyrion::pdf
