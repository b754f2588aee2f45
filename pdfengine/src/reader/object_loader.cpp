// Lazy parsing of indirect objects from the kept file bytes or from object
// streams, with "Length" repair and per-object decryption.

#include <algorithm>

#include "document/pdf_document.h"
#include "object/pdf_keys.h"
#include "object/pdf_parser.h"
#include "reader/stream_decoding.h"

namespace papyrion::pdf {

namespace {

// An object whose parsing needs another object ("Length", object stream)
// nests one level; real files need two or three.
constexpr int kMaxLoadDepth = 32;
// Strings and streams nested in one object, walked for decryption.
constexpr int kMaxDecryptDepth = 600;

// Marks the end of stream data whenever "Length" is missing or cannot be trusted.
constexpr std::string_view kEndstream = "endstream";

// The data end moved back over the line end that belongs to "endstream".
std::size_t BeforeEndOfLine(std::string_view text, std::size_t start, std::size_t end) {
    // The '\n' is dropped first and then a '\r', so "\r\n", a lone "\r" and a lone "\n" are all
    // removed. The end > start checks keep empty data from moving before its start. Example:
    // "ab\r\nendstream" with start 0 and end 4 gives 3, then 2, so the data is "ab".
    if (end > start && text[end - 1] == '\n') --end;
    if (end > start && text[end - 1] == '\r') --end;
    return end;
}

}  // namespace

// Each entry is parsed at most once. Later calls return the cached object, including the null
// object that stands in for a failed parse. entry.parsing catches an object that needs itself, for
// example a stream whose "Length" points back to it. load_depth_ bounds long chains of different
// objects.
TPDFObject* TPDFDocument::Load(TPDFIndObj& entry) {
    if (entry.parsed) return entry.object;
    if (entry.parsing || load_depth_ >= kMaxLoadDepth) {
        AddWarning("object " + std::to_string(entry.number) + " needs itself to be read");
        return nullptr;
    }
    entry.parsing = true;
    ++load_depth_;
    TPDFObject* object = nullptr;
    // Any exception from either parser counts as a failed parse, so the depth counter and the
    // parsing flag below are restored on every path.
    try {
        object = entry.in_object_stream ? ParseFromObjectStream(entry) : ParseFromFile(entry);
    } catch (...) {
        object = nullptr;
    }
    // Both must be undone before returning; otherwise every later load of this entry would be
    // reported as needing itself.
    --load_depth_;
    entry.parsing = false;
    if (object == nullptr) {
        AddWarning("object " + std::to_string(entry.number) + " is unreadable; read as null");
        // The unreadable object is cached as null, so it is warned about and parsed only once.
        object = structure_.MakeNull();
    }
    object->MarkIndirect(entry.number, entry.generation);
    entry.object = object;
    entry.parsed = true;
    // Objects inside an object stream were decrypted with their stream.
    if (security_ && !entry.in_object_stream && entry.number != encrypt_object_number_ &&
        !SkipsEncryption(*object)) {
        // The handler is keyed by this object's own number and generation. The encryption
        // dictionary, xref streams, and (when the parameters say so) metadata streams are left as
        // read.
        Decrypt(*object, entry.number, entry.generation);
    }
    // Set even when nothing was decrypted; it records that the decryption step for this entry is
    // finished.
    entry.decrypted = true;
    return object;
}

// Only streams can skip decryption. A stream with /Type /XRef always skips it, while a /Metadata
// stream skips it only when the security parameters leave metadata unencrypted.
bool TPDFDocument::SkipsEncryption(const TPDFObject& object) const {
    const auto* stream = object.As<TPDFStream>();
    if (stream == nullptr) return false;
    const TPDFDictionary& dictionary = stream->Dictionary();
    if (dictionary.HasName(key::kType, name::kXRef)) return true;
    return security_ && !security_->Params().encryptMetadata &&
           dictionary.HasName(key::kType, name::kMetadata);
}

// Recursively replaces, in place, each string's bytes and each stream's data with the handler's
// output. The number is passed as 32 bits and the generation as 16 bits.
void TPDFDocument::Decrypt(TPDFObject& object, int number, int generation) {
    const auto num = static_cast<std::uint32_t>(number);
    const auto gen = static_cast<std::uint16_t>(generation);
    struct Walker {
        const StandardSecurityHandler& handler;
        std::uint32_t num;
        std::uint16_t gen;
        void Walk(TPDFObject* item, int depth) {
            // Anything nested deeper than kMaxDecryptDepth levels is left as it was read.
            if (item == nullptr || depth > kMaxDecryptDepth) return;
            switch (item->Kind()) {
                case ObjectKind::kString: {
                    auto* string = item->As<TPDFString>();
                    string->SetBytes(handler.DecryptString(string->Bytes(), num, gen));
                    break;
                }
                case ObjectKind::kArray:
                    for (TPDFObject* child : item->As<TPDFArray>()->Items()) Walk(child, depth + 1);
                    break;
                case ObjectKind::kDictionary:
                    for (const auto& e : item->As<TPDFDictionary>()->Entries())
                        Walk(e.value, depth + 1);
                    break;
                case ObjectKind::kStream: {
                    auto* stream = item->As<TPDFStream>();
                    // Strings in the stream's dictionary are decrypted along with its data.
                    Walk(&stream->Dictionary(), depth + 1);
                    stream->SetData(handler.DecryptStream(stream->Data(), num, gen));
                    break;
                }
                default:
                    break;
            }
        }
    };
    Walker{*security_, num, gen}.Walk(&object, 0);
}

// Returns nullopt when "Length" is absent, not numeric, not an integer, or negative. Callers then
// look for "endstream" instead.
std::optional<std::int64_t> TPDFDocument::StreamLength(const TPDFDictionary& dictionary) {
    TPDFObject* length = dictionary.Resolve(key::kLength);
    const auto* number = length != nullptr ? length->As<TPDFNumeric>() : nullptr;
    if (number == nullptr) return std::nullopt;
    auto value = number->TryInteger();
    if (!value || *value < 0) return std::nullopt;
    return value;
}

// Reads "N G obj" from the entry's slice of the file and returns nullptr if N or G differs from
// the entry. A non-dictionary object, or a dictionary not followed by "stream", is returned as
// parsed.
TPDFObject* TPDFDocument::ParseFromFile(const TPDFIndObj& entry) {
    std::string_view text = bytes_.substr(entry.offset, entry.length);
    std::size_t pos = 0;
    while (pos < text.size() && !(text[pos] >= '0' && text[pos] <= '9') && text[pos] != '.') ++pos;
    TPDFParser parser(structure_, text, pos);
    auto number = parser.ReadUnsignedInteger();
    auto generation = parser.ReadUnsignedInteger();
    if (!number || !generation || *number != entry.number || *generation != entry.generation ||
        !parser.ConsumeKeyword("obj")) {
        return nullptr;
    }
    TPDFObject* object = parser.ParseObject();
    auto* dictionary = object != nullptr ? object->As<TPDFDictionary>() : nullptr;
    if (dictionary == nullptr || !parser.ConsumeKeyword("stream")) return object;

    pos = parser.Position();
    // Only spaces, tabs, form feeds and NULs may sit between "stream" and its line end. The line
    // end must be "\r\n", "\r" or "\n"; otherwise just the dictionary is returned.
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\f' || text[pos] == '\0')) {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '\r') {
        ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    } else if (pos < text.size() && text[pos] == '\n') {
        ++pos;
    } else {
        return dictionary;
    }
    const std::size_t start = pos;
    std::size_t end;
    // There are three cases. With no usable "Length", the data ends at the first "endstream". When
    // "Length" passes the slice, it ends at the last one. Otherwise "Length" is checked against a
    // following "endstream".
    auto length = StreamLength(*dictionary);
    if (!length) {
        std::size_t found = text.find(kEndstream, start);
        end = found == std::string_view::npos ? text.size() : BeforeEndOfLine(text, start, found);
    } else if (static_cast<std::uint64_t>(*length) > text.size() - start) {
        // "Length" runs past the object: end the data at the last "endstream".
        std::size_t found = text.rfind(kEndstream);
        end = found == std::string_view::npos || found < start
                  ? text.size()
                  : BeforeEndOfLine(text, start, found);
    } else {
        // Example: start 10 and Length 5 give end 15. Blanks, one '\r' and one '\n' are then
        // skipped, and "endstream" must come next.
        end = start + static_cast<std::size_t>(*length);
        std::size_t after = end;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
        if (after < text.size() && text[after] == '\r') ++after;
        if (after < text.size() && text[after] == '\n') ++after;
        if (text.substr(after, kEndstream.size()) != kEndstream) {
            // "Length" too short: the data runs on to "endstream".
            std::size_t found = text.find(kEndstream, after);
            // When no "endstream" is found, the end given by "Length" is kept.
            if (found != std::string_view::npos) end = BeforeEndOfLine(text, start, found);
        }
    }
    if (end < start) end = start;
    // The warning appears only when a "Length" was given and the data used differs from it.
    if (length && *length != static_cast<std::int64_t>(end - start)) {
        AddWarning("object " + std::to_string(entry.number) + ": stream length repaired");
    }
    // The data stays in the file's bytes, which live as long as the document.
    return structure_.MakeStreamInPlace(text.substr(start, end - start), dictionary);
}

// Each object stream is built once per number and cached, and an unusable one is cached too, so
// its warning appears once. The stream is decoded, and the first "First" bytes are read as "N"
// pairs of object number and offset. It is usable only when all N pairs were read.
const TPDFDocument::ObjectStreamData* TPDFDocument::ObjectStream(int number) {
    auto cached = object_streams_.find(number);
    if (cached != object_streams_.end()) return &cached->second;
    ObjectStreamData data;
    TPDFIndObj* entry = FindIndObj(number);
    // An object stream inside an object stream is not allowed; refusing it
    // also keeps a chain of them from nesting without bound.
    if (entry != nullptr && !entry->in_object_stream) {
        TPDFObject* object = Load(*entry);
        const auto* stream = object != nullptr ? object->As<TPDFStream>() : nullptr;
        if (stream != nullptr && stream->Dictionary().HasName(key::kType, name::kObjStm)) {
            auto first = stream->Dictionary().TryInteger(objstm_key::kFirst);
            auto count = stream->Dictionary().TryInteger(objstm_key::kN);
            data.data = DecodedStreamData(*stream);
            // "First" and "N" must both be positive. The header slice is clamped to the decoded
            // size.
            if (first && count && *first > 0 && *count > 0) {
                data.first = static_cast<std::size_t>(*first);
                std::string_view header = std::string_view(data.data).substr(0, data.first);
                TPDFParser parser(structure_, header);
                // Reading stops after N pairs or at the first malformed number. Any pairs past N
                // are ignored.
                while (static_cast<std::int64_t>(data.header.size()) < *count) {
                    auto object_number = parser.ReadUnsignedInteger();
                    auto offset = parser.ReadUnsignedInteger();
                    if (!object_number || !offset) break;
                    data.header.emplace_back(*object_number, *offset);
                }
                data.usable = static_cast<std::int64_t>(data.header.size()) == *count;
            }
        }
    }
    if (!data.usable) AddWarning("object stream " + std::to_string(number) + " is unusable");
    return &object_streams_.emplace(number, std::move(data)).first->second;
}

// The entry's index must name a pair whose object number matches the entry. The object's bytes run
// from First plus its offset to the next pair's offset, or to the data end for the last pair.
// Example: with First 20, offsets 0 and 15, and 50 bytes of data, index 0 reads [20,35) and index
// 1 reads [35,50).
TPDFObject* TPDFDocument::ParseFromObjectStream(const TPDFIndObj& entry) {
    const ObjectStreamData* stream = ObjectStream(entry.stream_number);
    if (stream == nullptr || !stream->usable || entry.stream_index < 0) return nullptr;
    const auto index = static_cast<std::size_t>(entry.stream_index);
    if (index >= stream->header.size() || stream->header[index].first != entry.number) {
        return nullptr;
    }
    const std::size_t size = stream->data.size();
    // Offsets are clamped to the data size, so a bad offset gives an empty or short slice instead
    // of running past the end.
    auto at = [&](std::int64_t offset) {
        return static_cast<std::size_t>(
            std::min<std::uint64_t>(stream->first + static_cast<std::uint64_t>(offset), size));
    };
    std::size_t begin = at(stream->header[index].second);
    std::size_t end =
        index + 1 < stream->header.size() ? at(stream->header[index + 1].second) : size;
    // When offsets are not ascending, the object is read to the end of the data.
    if (end < begin) end = size;
    TPDFParser parser(structure_, std::string_view(stream->data).substr(begin, end - begin));
    return parser.ParseObject();
}

}  // namespace papyrion::pdf
