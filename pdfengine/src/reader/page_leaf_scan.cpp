#include "reader/page_leaf_scan.h"

#include <cstddef>
#include <cstdint>

#include "object/pdf_parser.h"

namespace papyrion::pdf {

namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c) {
    return IsWhite(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
           c == '{' || c == '}' || c == '/' || c == '%';
}

// A cursor over the object's text that steps over whitespace, comments and
// whole strings. Every step moves forward, so the scan ends.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool AtEnd() {
        SkipWhite();
        return pos_ >= text_.size();
    }
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    char PeekAt(std::size_t ahead) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    void Advance(std::size_t n) { pos_ += n; }

    void SkipWhite() {
        while (pos_ < text_.size()) {
            if (IsWhite(text_[pos_])) {
                ++pos_;
            } else if (text_[pos_] == '%') {
                while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
            } else {
                break;
            }
        }
    }

    // A run of regular characters (a name's bytes after "/", a number, a keyword).
    std::string_view Word() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsDelimiter(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // Past a literal string starting at "("; false when it does not end.
    bool SkipLiteralString() {
        int depth = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '\\') {
                ++pos_;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return true;
            }
        }
        return false;
    }

    // Past a hexadecimal string starting at "<"; false when it does not end.
    bool SkipHexString() {
        while (pos_ < text_.size()) {
            if (text_[pos_++] == '>') return true;
        }
        return false;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool ReadUnsigned(Scanner& scanner, std::int64_t& value) {
    scanner.SkipWhite();
    const std::string_view word = scanner.Word();
    if (word.empty() || word.size() > 10) return false;
    value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

constexpr int kMaxScanDepth = TPDFParser::kMaxDepth / 4;

}  // namespace

bool IsPageLeafText(std::string_view text, int number, int generation) {
    Scanner s(text);
    std::int64_t read_number = 0;
    std::int64_t read_generation = 0;
    if (!ReadUnsigned(s, read_number) || !ReadUnsigned(s, read_generation) ||
        read_number != number || read_generation != generation) {
        return false;
    }
    s.SkipWhite();
    if (s.Word() != "obj") return false;
    s.SkipWhite();
    if (s.Peek() != '<' || s.PeekAt(1) != '<') return false;
    s.Advance(2);

    // Keys and values of the page's own dictionary; nested containers are
    // stepped over by their depth.
    bool expect_key = true;
    int depth = 0;  // nesting inside the value being stepped over
    while (!s.AtEnd()) {
        const char c = s.Peek();
        if (c == '(') {
            if (expect_key && depth == 0) return false;
            if (!s.SkipLiteralString()) return false;
            if (depth == 0) expect_key = true;
            continue;
        }
        if (c == '<' && s.PeekAt(1) == '<') {
            // Nesting the parser refuses makes the page unreadable to it;
            // with far less it is an odd page, for the parser to judge.
            if ((expect_key && depth == 0) || depth >= kMaxScanDepth) return false;
            s.Advance(2);
            ++depth;
            continue;
        }
        if (c == '<') {
            if (expect_key && depth == 0) return false;
            if (!s.SkipHexString()) return false;
            if (depth == 0) expect_key = true;
            continue;
        }
        if (c == '[') {
            if ((expect_key && depth == 0) || depth >= kMaxScanDepth) return false;
            s.Advance(1);
            ++depth;
            continue;
        }
        if ((c == '>' && s.PeekAt(1) == '>') || c == ']') {
            s.Advance(c == ']' ? 1 : 2);
            if (depth == 0) {
                // The end of the page's own dictionary: it must not be a
                // stream's, and a key must not be left without its value.
                if (c == ']' || !expect_key) return false;
                s.SkipWhite();
                return s.Word() != "stream";
            }
            if (--depth == 0) expect_key = true;
            continue;
        }
        if (c == '/') {
            s.Advance(1);
            const std::string_view name = s.Word();
            if (depth > 0) continue;
            if (expect_key) {
                // A "#" escape could spell either key; such a page is parsed.
                if (name == "Kids" || name.find('#') != std::string_view::npos) return false;
                if (name == "Type") {
                    s.SkipWhite();
                    if (s.Peek() != '/') return false;
                    s.Advance(1);
                    const std::string_view type = s.Word();
                    if (type == "Pages" || type.find('#') != std::string_view::npos) return false;
                    continue;  // key and value read
                }
                expect_key = false;
            } else {
                expect_key = true;
            }
            continue;
        }
        if (c == ')' || c == '>' || c == '{' || c == '}') return false;
        // A number, a reference ("12 0 R") or a keyword: one value at depth 0.
        const std::string_view word = s.Word();
        if (word.empty()) return false;
        if (depth > 0) continue;
        if (expect_key) return false;
        if (word == "R") return false;  // an "R" without its numbers
        if (word.front() >= '0' && word.front() <= '9') {
            // "n g R" is one value; look for the two words after it.
            s.SkipWhite();
            if (s.Peek() >= '0' && s.Peek() <= '9') {
                s.Word();
                s.SkipWhite();
                if (s.Word() != "R") return false;
            }
        }
        expect_key = true;
    }
    return false;
}

}  // namespace papyrion::pdf
