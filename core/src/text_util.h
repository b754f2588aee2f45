#pragma once
// Reading numbers from the settings file and the environment; the general
// text helpers are platform/text.h.

#include <cstdint>
#include <optional>
#include <string_view>

namespace papyrion {

// A whole decimal number, optionally signed and surrounded by blanks, that fits
// in int64; nullopt otherwise (also for "").
std::optional<std::int64_t> ParseStrictInteger(std::string_view text);

// The value of the text's leading integer part ("12abc" -> 12), 0 when there
// is none; out-of-range values are clamped.
std::int64_t ParseLeadingInteger(std::string_view text);

}  // namespace papyrion
