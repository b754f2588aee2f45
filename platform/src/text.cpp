/*
 * Provides ASCII-only case folding, trimming and case-insensitive comparison over string_view. The
 * trim functions return views into the caller's text, so that text must outlive the result.
 * CompareNoCase folds each byte with LowerAscii and compares the folded bytes as unsigned values.
 * EqualsNoCase, StartsWithNoCase, EndsWithNoCase, LessNoCase and ListsBefore are all built on it,
 * and ListsBefore breaks case-only ties by plain byte order.
 */
#include "platform/text.h"

#include <algorithm>

namespace papyrion {

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
    return out;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
    return out;
}

std::string_view TrimStart(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    // Empty or all-blank input gives npos, and it returns an empty view so that substr is never
    // called with npos.
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimEnd(std::string_view text, std::string_view blanks) {
    const std::size_t last = text.find_last_not_of(blanks);
    // last + 1 keeps the last non-blank byte, so "ab  " gives last = 1 and then "ab".
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text, std::string_view blanks) {
    return TrimEnd(TrimStart(text, blanks), blanks);
}

std::string_view TrimSpaceAndControls(std::string_view text) {
    // Every byte up to 0x20 counts as blank, which covers space, tab, CR, LF and NUL. DEL and
    // bytes of 0x80 and above are kept because of the unsigned cast.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The size test comes first, so CompareNoCase runs only for strings of equal length.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    // The size guard stops text.size() - ending.size() from wrapping around when the ending is
    // longer than the text.
    return text.size() >= ending.size() &&
           EqualsNoCase(text.substr(text.size() - ending.size()), ending);
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        // Comparing as unsigned sorts bytes of 0x80 and above after all ASCII bytes.
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // When one string is a prefix of the other, the shorter sorts first, so "ab" comes before
    // "abc".
    return a.size() < b.size() ? -1 : 1;
}

bool LessNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) < 0; }

bool ListsBefore(std::string_view a, std::string_view b) {
    const int folded = CompareNoCase(a, b);
    // Case-only ties are broken by byte order, so "B" (0x42) sorts before "b" (0x62); distinct
    // strings never compare equal, which keeps sorted lists stable.
    return folded != 0 ? folded < 0 : a < b;
}

}  // namespace papyrion
