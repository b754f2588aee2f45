/*
 * Turns TPDFObject trees into PDF syntax, appended to a caller's string. TextWriter::Write
 * dispatches on the object's kind and recurses through arrays and dictionaries with a depth count.
 * Below the top level, indirect objects appear only as "N G R" references. PdfTextOptions supplies
 * the number precision and an optional transform. The transform is applied to string bytes with
 * false and to stream data with true. The free Format functions do the lexical escaping for
 * numbers, names, literal strings and hex strings, and are also public on their own.
 */
#include "writer/pdf_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "object/pdf_keys.h"

namespace papyrion::pdf {

namespace {

// Well above what the parser accepts, so every parsed object can be written;
// only objects built in code with a cycle reach it.
constexpr int kMaxWriteDepth = 512;
// Arrays break their line once it has grown past this.
constexpr std::size_t kArrayLineWidth = 80;

// Uppercase digits indexed by nibble; both name escapes and hex strings use them.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Bytes outside 33..126 and the PDF delimiters, plus '#' itself, must be written as #XX; "A B"
// becomes "/A#20B".
bool NameByteNeedsEscape(unsigned char c) {
    if (c <= 32 || c >= 127) return true;
    switch (c) {
        case '#':
        case '%':
        case '(':
        case ')':
        case '/':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

// True only when something was appended since `from` and it ended in a line feed, as a nested
// dictionary's ">>\n" does, so no second separator follows.
bool EndsWithLineFeed(const std::string& text, std::size_t from) {
    return text.size() > from && text.back() == '\n';
}

// Counts the characters after the last line feed, or the whole text when there is none.
std::size_t CurrentLineLength(const std::string& text) {
    std::size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text.size() : text.size() - newline - 1;
}

// Holds references only: the output string and options must outlive the writer, which
// AppendPdfText guarantees by using it as a temporary.
class TextWriter {
  public:
    TextWriter(std::string& out, const PdfTextOptions& options) : out_(out), options_(options) {}

    // `depth` is 0 only for the object being written in full; every nested value is written at
    // depth + 1.
    void Write(const TPDFObject& object, int depth) {
        // Only a reference cycle among objects built in code can reach this depth. The exception
        // is caught by the nearest enclosing dictionary entry, or otherwise leaves AppendPdfText.
        if (depth > kMaxWriteDepth) throw std::runtime_error("object nested too deeply to write");
        // An indirect object nested in another is written as a reference. This is also why only
        // the top-level object can be a full stream.
        if (depth > 0 && object.IsIndirect()) {
            out_ += std::to_string(object.ObjectNumber());
            out_ += ' ';
            out_ += std::to_string(object.Generation());
            out_ += " R";
            return;
        }
        switch (object.Kind()) {
            case ObjectKind::kBoolean:
                out_ += object.As<TPDFBoolean>()->Value() ? "true" : "false";
                break;
            case ObjectKind::kNumeric:
                out_ += FormatPdfNumber(object.As<TPDFNumeric>()->Value(), options_.precision);
                break;
            case ObjectKind::kString:
                WriteString(*object.As<TPDFString>());
                break;
            case ObjectKind::kName:
                out_ += FormatPdfName(object.As<TPDFName>()->Bytes());
                break;
            case ObjectKind::kArray:
                WriteArray(*object.As<TPDFArray>(), depth);
                break;
            case ObjectKind::kDictionary:
                WriteDictionary(*object.As<TPDFDictionary>(), depth, nullptr);
                break;
            case ObjectKind::kStream:
                if (depth > 0) throw std::runtime_error("a stream must be an indirect object");
                WriteStream(*object.As<TPDFStream>(), depth);
                break;
            // A reference object prints the same "N G R" form as an indirect object met below the
            // top level.
            case ObjectKind::kIndRef: {
                const auto* ref = object.As<TPDFIndRef>();
                out_ += std::to_string(ref->Number());
                out_ += ' ';
                out_ += std::to_string(ref->RefGeneration());
                out_ += " R";
                break;
            }
            case ObjectKind::kNull:
                out_ += "null";
                break;
        }
    }

  private:
    void WriteString(const TPDFString& string) {
        const std::string* bytes = &string.Bytes();
        std::string transformed;
        // The transform returns new bytes, so they are kept in a local that `bytes` then points
        // at; the original string object is left unchanged.
        if (options_.transform != nullptr) {
            transformed = (*options_.transform)(*bytes, false);
            bytes = &transformed;
        }
        out_ += string.Mode() == StringMode::kHexadecimal ? FormatHexString(*bytes)
                                                          : FormatLiteralString(*bytes);
    }

    // A null item pointer is written as the PDF null keyword. Each item is followed by a space
    // unless it ended a line; for example, two numbers give "[ 1 2 ]".
    void WriteArray(const TPDFArray& array, int depth) {
        out_ += "[ ";
        for (const TPDFObject* item : array.Items()) {
            std::size_t start = out_.size();
            if (item == nullptr) {
                out_ += "null";
            } else {
                Write(*item, depth + 1);
            }
            if (!EndsWithLineFeed(out_, start)) out_ += ' ';
            // Once the current line passes 80 characters a line feed is added after the item, so
            // long arrays wrap between items, never inside one.
            if (CurrentLineLength(out_) > kArrayLineWidth) out_ += '\n';
        }
        out_ += ']';
    }

    // `length` replaces the "Length" entry of a stream dictionary.
    void WriteDictionary(const TPDFDictionary& dictionary, int depth, const std::string* length) {
        out_ += "<<\n";
        // Records whether the dictionary had its own Length, so the replacement is written exactly
        // once.
        bool length_written = false;
        for (const auto& entry : dictionary.Entries()) {
            std::size_t start = out_.size();
            // Each entry is written or dropped as a whole: on an exception, everything from the
            // entry's key on is cut away and replaced by a comment line.
            try {
                out_ += FormatPdfName(entry.key);
                out_ += ' ';
                std::size_t value_start = out_.size();
                if (length != nullptr && entry.key == key::kLength) {
                    out_ += *length;
                    length_written = true;
                } else if (entry.value == nullptr) {
                    out_ += "null";
                } else {
                    Write(*entry.value, depth + 1);
                }
                // Entries end with a line feed, which a nested dictionary value already supplies.
                if (!EndsWithLineFeed(out_, value_start)) out_ += '\n';
            } catch (const std::exception&) {
                out_.resize(start);
                out_ += "% bug \n";
            }
        }
        // A stream dictionary without a Length entry still gets one, after all other entries.
        if (length != nullptr && !length_written) {
            out_ += FormatPdfName(key::kLength);
            out_ += ' ';
            out_ += *length;
            out_ += '\n';
        }
        out_ += ">>\n";
    }

    // Stream data is transformed before the dictionary is written, because the Length entry must
    // give the size of the transformed bytes.
    void WriteStream(const TPDFStream& stream, int depth) {
        std::string_view data = stream.Data();
        std::string transformed;
        if (options_.transform != nullptr) {
            transformed = (*options_.transform)(data, true);
            data = transformed;
        }
        // The written "Length" is always the length of the bytes written.
        std::string length = std::to_string(data.size());
        WriteDictionary(stream.Dictionary(), depth, &length);
        out_ += "stream\n";
        out_ += data;
        out_ += "\nendstream";
    }

    std::string& out_;
    const PdfTextOptions& options_;
};

}  // namespace

// Fixed-point text with trailing zeros cut. With precision 4, 1.5 gives "1.5000" and then "1.5",
// and 2.0 gives "2.0000", "2." and then "2".
std::string FormatPdfNumber(double value, int precision) {
    // NaN and infinities have no PDF number form and become 0.
    if (!std::isfinite(value)) return "0";
    if (precision < 0) precision = 0;
    if (precision > 10) precision = 10;
    // 400 bytes hold the widest "%f" output of a finite double: 309 integer digits, a sign, a
    // point and at most 10 decimals.
    char buffer[400];
    const int written = std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
    if (written <= 0) return "0";
    std::size_t length = std::min(static_cast<std::size_t>(written), sizeof buffer - 1);
    // Zeros are only trimmed after a decimal point; with precision 0, 100 prints "100" and keeps
    // its zeros.
    if (std::string_view(buffer, length).find('.') != std::string_view::npos) {
        while (length > 0 && buffer[length - 1] == '0') --length;
        if (length > 0 && buffer[length - 1] == '.') --length;
    }
    const std::string_view text(buffer, length);
    // Rounding can leave a negative zero: -0.001 with precision 2 becomes "-0.00" and then "-0",
    // which is written as "0".
    if (text.empty() || text == "-0") return "0";
    return std::string(text);
}

// Every byte is kept or escaped on its own, so an empty view gives just "/".
std::string FormatPdfName(std::string_view bytes) {
    std::string out = "/";
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (NameByteNeedsEscape(u)) {
            out += '#';
            out += kHexDigits[u >> 4];
            out += kHexDigits[u & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

// Parentheses, backslash and five control characters are escaped; all other bytes, including
// non-ASCII ones, are copied as they are. For example, "a(b" becomes "(a\(b)".
std::string FormatLiteralString(std::string_view bytes) {
    std::string out = "(";
    for (char c : bytes) {
        switch (c) {
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case '(':
                out += "\\(";
                break;
            case ')':
                out += "\\)";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
                break;
        }
    }
    out += ')';
    return out;
}

// Two uppercase digits per byte, high nibble first: byte 10 becomes "0A", and empty input gives
// "<>".
std::string FormatHexString(std::string_view bytes) {
    std::string out = "<";
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        out += kHexDigits[u >> 4];
        out += kHexDigits[u & 0x0F];
    }
    out += '>';
    return out;
}

// The object is written at depth 0, so a top-level indirect object or stream is written in full
// rather than as a reference.
void AppendPdfText(const TPDFObject& object, std::string& out, const PdfTextOptions& options) {
    TextWriter(out, options).Write(object, 0);
}

// Convenience form of AppendPdfText into a fresh string; it throws what AppendPdfText throws.
std::string PdfText(const TPDFObject& object, const PdfTextOptions& options) {
    std::string out;
    AppendPdfText(object, out, options);
    return out;
}

}  // namespace papyrion::pdf
