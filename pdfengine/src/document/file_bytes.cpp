#include "document/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "document/mapped_file_guard.h"

namespace papyrion::pdf {

namespace {

// Files from this size on are mapped: the bytes come straight from the
// system's file cache, nothing is zeroed or copied, and a page count touches
// only the pages it parses. Smaller files cost less to read than to map.
constexpr std::size_t kMapThreshold = 64u << 10;

// Files from this size on are read into memory aligned to and backed by huge
// pages where the system offers them: a few page faults instead of thousands,
// which is most of what opening a large file costs besides reading it.
constexpr std::size_t kHugePageThreshold = 4u << 20;
constexpr std::size_t kHugePage = 2u << 20;

// Memory for `size` bytes that is not filled first: the file's bytes are
// read straight into it.
char* AllocateBlock(std::size_t size) {
    if (size < kHugePageThreshold)
        return static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1)));
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    auto* block = static_cast<char*>(std::aligned_alloc(kHugePage, rounded));
    // Only advice: where it is not followed, nothing changes.
    if (block != nullptr) ::madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

}  // namespace

ByteStore::ByteStore(std::string bytes) : text_(std::make_unique<std::string>(std::move(bytes))) {
    data_ = text_->data();
    size_ = text_->size();
}

ByteStore& ByteStore::operator=(ByteStore&& other) noexcept {
    text_ = std::move(other.text_);
    block_ = std::move(other.block_);
    mapping_ = std::move(other.mapping_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

void ByteStore::DropFront(std::size_t count) {
    count = std::min(count, size_);
    data_ += count;
    size_ -= count;
}

void file_bytes_detail::Unmap::operator()(char* address) const {
    UnguardMapping(address);
    ::munmap(address, size);
    if (descriptor >= 0) ::close(descriptor);
}

bool ByteStore::FileChanged() const {
    if (!mapping_) return false;
    const Unmap& mapped = mapping_.get_deleter();
    struct stat info {};
    if (::fstat(mapped.descriptor, &info) != 0) return true;
    return static_cast<std::size_t>(info.st_size) != mapped.size ||
           info.st_mtim.tv_sec != mapped.modified_seconds ||
           info.st_mtim.tv_nsec != mapped.modified_nanoseconds;
}

void ByteStore::Release(std::string_view range) const {
    constexpr std::size_t kWorthReleasing = 64u << 10;
    if (!mapping_ || range.size() < kWorthReleasing) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(range.data());
    const auto mapped = reinterpret_cast<std::uintptr_t>(mapping_.get());
    if (begin < mapped || begin + range.size() > mapped + mapping_.get_deleter().size) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + range.size()) & ~(page - 1);
    // Never written to, the pages are the file's: dropping them loses nothing.
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

bool ByteStore::ReadFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
    const auto size = ok ? static_cast<std::size_t>(info.st_size) : 0;
    if (ok && size >= kMapThreshold) {
        void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address != MAP_FAILED) {
            std::unique_ptr<char, Unmap> mapping(
                static_cast<char*>(address),
                Unmap{size, fd, info.st_mtim.tv_sec, info.st_mtim.tv_nsec});
            if (GuardMapping(mapping.get(), size)) {
                text_.reset();
                block_.reset();
                mapping_ = std::move(mapping);
                data_ = mapping_.get();
                size_ = size;
                return true;
            }
            // Unwatched, a mapping could bring the program down: read instead.
            mapping.get_deleter().descriptor = -1;
            mapping.reset();
        }
    }
    std::unique_ptr<char, FreeBlock> block(ok ? AllocateBlock(size) : nullptr);
    ok = ok && block != nullptr;
    std::size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = ::read(fd, block.get() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (!ok) return false;
    text_.reset();
    mapping_.reset();
    block_ = std::move(block);
    data_ = block_.get();
    size_ = size;
    return true;
}

}  // namespace papyrion::pdf
