#pragma once
// Text helpers of the translation table: UTF-8 character positions and the
// byte order mark. Keywords compare case-blind with platform/text.h.

#include <cstddef>
#include <string_view>

namespace papyrion::translation_text {

// Up to `count` characters (code points) from character index `first`
// (0-based); positions beyond the end give a shorter or empty result.
std::string_view Utf8Substring(std::string_view text, std::size_t first, std::size_t count);

std::string_view WithoutByteOrderMark(std::string_view text);

}  // namespace papyrion::translation_text
