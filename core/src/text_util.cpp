/*
 * Two number readers: a strict one that accepts only a whole, possibly signed number filling the
 * trimmed text, and a lenient one that takes whatever leading digits there are.
 */
#include "text_util.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "platform/text.h"

namespace papyrion {

std::optional<std::int64_t> ParseStrictInteger(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars accepts '-' but not '+', so a leading '+' is removed by hand, and "+-5" is
        // rejected.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error check catches values beyond int64; the end check rejects trailing text such as
    // "12abc".
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::int64_t ParseLeadingInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (char c : text) {
        // Stops at the first non-digit, so "-" alone or "abc" gives 0.
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        const int digit = c - '0';
        // Saturates instead of overflowing: "99999999999999999999" gives the int64 maximum, and
        // its negative gives minus that maximum.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace papyrion
