#pragma once
// Small text helpers. Letter case here is ASCII's only, whatever the locale:
// the texts compared this way are file endings, keywords, setting and
// environment names, mail header words and URL schemes, all ASCII; bytes of
// other characters are left as they are and compare as they are. Paths are
// not among them: on Linux "Letter.pdf" and "letter.pdf" are two files.

#include <string>
#include <string_view>

namespace papyrion {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);

// Space, tab, CR and LF.
inline constexpr std::string_view kBlanks = " \t\r\n";

// Without leading and/or trailing `blanks`.
std::string_view Trim(std::string_view text, std::string_view blanks = kBlanks);
std::string_view TrimStart(std::string_view text, std::string_view blanks = kBlanks);
std::string_view TrimEnd(std::string_view text, std::string_view blanks = kBlanks);

// Without leading and trailing spaces and control characters (every byte up
// to 0x20): for addresses and header values, where none of them belongs.
std::string_view TrimSpaceAndControls(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view ending);

// Below, equal to or above zero as `a` sorts before, with or after `b` when
// letter case is ignored; other bytes compare unsigned (code point order for
// UTF-8).
int CompareNoCase(std::string_view a, std::string_view b);

// The order of a case-blind set or lookup: texts that differ only in case are
// equivalent.
bool LessNoCase(std::string_view a, std::string_view b);

// Case-blind order first, so a list reads naturally, then the exact bytes, so
// names that differ only in case stay two entries in a fixed order.
bool ListsBefore(std::string_view a, std::string_view b);

}  // namespace papyrion
