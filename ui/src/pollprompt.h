#pragma once
// The occasional invitation to a short user poll on the maker's web site,
// asked of Dutch users at a few fixed start counts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace papyrion::ui {

class Program;

// The poll page for `start_count` (the count before this start adds 1) and
// the configuration window's country code: its path on the web site, or
// nothing when no poll is due. Polls come at start counts 4, 11, 19, 23,
// 30, 37 and 42, and only for country "031".
std::optional<std::string_view> PollPage(std::int64_t start_count, std::string_view country);

// Asks whether the user takes part in the poll that is due, if any, and
// opens its page in the browser on Yes. Called once, at the configuration
// window's creation, before the start is counted.
void PollPrompt(Program& program);

}  // namespace papyrion::ui
