#include <sys/random.h>

#include <cerrno>

#include "crypto/primitives.h"

namespace papyrion::pdf::crypto {

std::string RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // Large requests may come back short, and a signal may interrupt a
        // call before the pool is ready; both simply ask again.
        const ssize_t got = ::getrandom(out.data() + filled, count - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        filled += static_cast<std::size_t>(got);
    }
    return out;
}

}  // namespace papyrion::pdf::crypto
