#include "document/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace papyrion::pdf {

namespace {

// Files from this size on are read into memory backed by huge pages where
// the system offers them: a few page faults instead of thousands, which is
// most of what opening a large file costs besides reading it.
constexpr std::size_t kHugePageThreshold = 4u << 20;
constexpr std::uintptr_t kHugePage = 2u << 20;

void PreferHugePages(std::string& bytes) {
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto end = begin + bytes.capacity();
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    if (first >= end) return;
    // Only advice: where it is not followed, nothing changes.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
    try {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat info {};
        bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
        const auto size = ok ? static_cast<std::size_t>(info.st_size) : 0;
        if (ok) {
            bytes.clear();
            bytes.reserve(size);
            if (size >= kHugePageThreshold) PreferHugePages(bytes);
            bytes.resize(size);
            std::size_t done = 0;
            while (ok && done < size) {
                const ssize_t n = ::read(fd, bytes.data() + done, size - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    ok = false;
                } else {
                    done += static_cast<std::size_t>(n);
                }
            }
        }
        ::close(fd);
        return ok;
    } catch (...) {
        return false;
    }
}

}  // namespace papyrion::pdf
