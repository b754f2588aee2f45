/*
 * Supplies the default request limits, and the context's fall-backs for when no translator or
 * activity log is set.
 */
#include "online/online.h"

#include <chrono>

namespace papyrion {

OnlineLimits OnlineLimits::Defaults() {
    using std::chrono::minutes;
    OnlineLimits limits;
    // 299 keeps the version answer under 300 bytes; fields not set here keep HttpLimits' own
    // values.
    limits.version_answer.max_bytes = 299;
    limits.version_history.max_bytes = 1024 * 1024;
    limits.log_in.max_bytes = 4 * 1024;
    limits.file_list.max_bytes = 64 * 1024;
    limits.stationery.max_bytes = 50ull * 1024 * 1024;
    limits.stationery.total = minutes(15);
    limits.package.max_bytes = 200ull * 1024 * 1024;
    limits.package.total = minutes(60);
    return limits;
}

std::string OnlineContext::Text(std::string_view keyword) const {
    // Without a translator, the keyword itself is shown.
    return translate ? translate(keyword) : std::string(keyword);
}

void OnlineContext::Activity(const std::string& message) const {
    if (activity) activity(message);
}

}  // namespace papyrion
