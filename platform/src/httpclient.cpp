/*
 * Builds percent-encoded text and form-encoded request bodies.
 */
#include "platform/httpclient.h"

#include <cctype>

namespace papyrion {

// Keeps only ASCII letters, digits and -._~ ; every other byte becomes %XX in upper case. Example:
// "a b" becomes "a%20b", and "é" (UTF-8 C3 A9) becomes "%C3%A9".
std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Pairs are joined with & in the given order; repeated names are kept.
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& form) {
    std::string out;
    for (const auto& [name, value] : form) {
        if (!out.empty()) out += '&';
        out += PercentEncode(name) + "=" + PercentEncode(value);
    }
    return out;
}

}  // namespace papyrion
