#include "reader/page_leaf_scan.h"

#include <cstddef>
#include <cstdint>

#include "object/pdf_parser.h"

namespace papyrion::pdf {

namespace {

// Fewer brackets than this cannot nest as deep as the parser refuses.
constexpr std::ptrdiff_t kMaxBrackets = TPDFParser::kMaxDepth / 2;

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsPdfWhitespace(text[pos])) ++pos;
    return pos;
}

bool ReadUnsigned(std::string_view text, std::size_t& pos, std::int64_t& value) {
    pos = SkipBlanks(text, pos);
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < 10 && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
    }
    return pos > start && (pos >= text.size() || IsPdfWhitespace(text[pos]));
}

// How often `c` occurs in `text`, counted up to `limit`.
std::ptrdiff_t CountUpTo(std::string_view text, char c, std::ptrdiff_t limit) {
    std::ptrdiff_t count = 0;
    for (std::size_t at = text.find(c); at != std::string_view::npos && count < limit;
         at = text.find(c, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

bool IsPageLeafText(std::string_view text, int number, int generation) {
    std::size_t pos = 0;
    std::int64_t read_number = 0;
    std::int64_t read_generation = 0;
    if (!ReadUnsigned(text, pos, read_number) || !ReadUnsigned(text, pos, read_generation) ||
        read_number != number || read_generation != generation) {
        return false;
    }
    pos = SkipBlanks(text, pos);
    if (text.compare(pos, 3, "obj") != 0) return false;
    pos = SkipBlanks(text, pos + 3);
    if (text.compare(pos, 2, "<<") != 0) return false;
    const std::string_view body = text.substr(pos);
    // The parser reads a dictionary here, whatever follows inside. It is a
    // page-tree node only through a "Kids" key or a /Pages type, which
    // cannot be written without these letters ("#" escapes aside), and a
    // stream only with its keyword. A page holding any of them anywhere,
    // even in a string, is left to the parser: it is rare and the answer
    // stays right.
    for (std::string_view word : {"Kids", "Pages", "#", "stream"}) {
        if (body.find(word) != std::string_view::npos) return false;
    }
    // A page holds a few brackets: counted by search, not byte by byte.
    const std::ptrdiff_t square = CountUpTo(body, '[', kMaxBrackets);
    return square + CountUpTo(body, '<', kMaxBrackets - square) < kMaxBrackets;
}

}  // namespace papyrion::pdf
