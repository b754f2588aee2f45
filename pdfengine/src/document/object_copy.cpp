/*
 * Deep-copies PDF objects into a target structure and lists the object numbers an object refers
 * to. Copy recurses through arrays, dictionaries and a top-level stream's dictionary, building
 * every new object with the target's Make functions. Below the top, indirect objects turn into
 * references: unchanged within one document, or renumbered through a ReferenceMap across
 * documents. Visit walks the same shape without copying and reports each reference instead of
 * following it. Both give up beyond a fixed depth.
 */
#include "document/object_copy.h"

namespace papyrion::pdf {

namespace {

// The parser never nests deeper than 256; anything deeper was built in code
// with a cycle.
constexpr int kMaxCopyDepth = 300;

// Without `map` (a copy within one document) references stay as they are,
// generation included.
TPDFObject* Copy(const TPDFObject& object, TPDFStructure& target, const ReferenceMap* map,
                 int depth, bool top) {
    // Below the top, an indirect object is referenced rather than copied inline; a map result of 0
    // or less means it is not carried over, so it becomes null.
    if (!top && object.IsIndirect()) {
        if (map == nullptr) return target.MakeReference(object);
        const int number = (*map)(object.ObjectNumber());
        // Mapped references always get generation 0: object 12 mapped to 3 becomes 3 0 R.
        return number > 0 ? target.MakeReference(number, 0)
                          : static_cast<TPDFObject*>(target.MakeNull());
    }
    // Past the cap the copy ends in null rather than recursing forever.
    if (depth > kMaxCopyDepth) return target.MakeNull();
    switch (object.Kind()) {
        case ObjectKind::kBoolean:
            return target.MakeBoolean(static_cast<const TPDFBoolean&>(object).Value());
        case ObjectKind::kNumeric:
            return target.MakeNumeric(static_cast<const TPDFNumeric&>(object).Value());
        case ObjectKind::kString: {
            const auto& string = static_cast<const TPDFString&>(object);
            return target.MakeString(string.Bytes(), string.Mode());
        }
        case ObjectKind::kName:
            return target.MakeName(static_cast<const TPDFName&>(object).Bytes());
        case ObjectKind::kIndRef: {
            const auto& reference = static_cast<const TPDFIndRef&>(object);
            if (map == nullptr) {
                return target.MakeReference(reference.Number(), reference.RefGeneration());
            }
            const int number = (*map)(reference.Number());
            return number > 0 ? target.MakeReference(number, 0)
                              : static_cast<TPDFObject*>(target.MakeNull());
        }
        case ObjectKind::kNull:
            return target.MakeNull();
        case ObjectKind::kArray: {
            TPDFArray* copy = target.MakeArray();
            for (const TPDFObject* item : static_cast<const TPDFArray&>(object).Items()) {
                // A null item still becomes an explicit null, so later items keep their indices.
                copy->Append(item != nullptr ? Copy(*item, target, map, depth + 1, false)
                                             : target.MakeNull());
            }
            return copy;
        }
        case ObjectKind::kDictionary: {
            TPDFDictionary* copy = target.MakeDictionary();
            for (const auto& entry : static_cast<const TPDFDictionary&>(object).Entries()) {
                // An entry without a value is left out entirely.
                if (entry.value == nullptr) continue;
                copy->Set(entry.key, Copy(*entry.value, target, map, depth + 1, false));
            }
            return copy;
        }
        case ObjectKind::kStream: {
            const auto& stream = static_cast<const TPDFStream&>(object);
            // A stream can only be copied as the top object; a direct stream nested inside another
            // object becomes null.
            if (!top) return target.MakeNull();
            auto* dictionary =
                Copy(stream.Dictionary(), target, map, depth + 1, true)->As<TPDFDictionary>();
            return target.MakeStream(std::string(stream.Data()), dictionary);
        }
    }
    return target.MakeNull();
}

void Visit(const TPDFObject& object, const std::function<void(int)>& visit, int depth) {
    if (depth > kMaxCopyDepth) return;
    // The top object is walked even when indirect, while nested indirect objects are only
    // reported, so the walk never enters another object.
    if (depth > 0 && object.IsIndirect()) {
        visit(object.ObjectNumber());
        return;
    }
    switch (object.Kind()) {
        case ObjectKind::kIndRef:
            visit(static_cast<const TPDFIndRef&>(object).Number());
            break;
        case ObjectKind::kArray:
            for (const TPDFObject* item : static_cast<const TPDFArray&>(object).Items()) {
                if (item != nullptr) Visit(*item, visit, depth + 1);
            }
            break;
        case ObjectKind::kDictionary:
            for (const auto& entry : static_cast<const TPDFDictionary&>(object).Entries()) {
                if (entry.value != nullptr) Visit(*entry.value, visit, depth + 1);
            }
            break;
        case ObjectKind::kStream:
            Visit(static_cast<const TPDFStream&>(object).Dictionary(), visit, depth + 1);
            break;
        default:
            break;
    }
}

}  // namespace

TPDFObject* CopyObject(const TPDFObject& object, TPDFStructure& target, const ReferenceMap& map) {
    return Copy(object, target, &map, 0, true);
}

TPDFObject* CopyWithinDocument(const TPDFObject& object, TPDFStructure& structure) {
    return Copy(object, structure, nullptr, 0, true);
}

// Depth starts at 0, so the object itself is walked rather than reported.
void ForEachReference(const TPDFObject& object, const std::function<void(int)>& visit) {
    Visit(object, visit, 0);
}

}  // namespace papyrion::pdf
