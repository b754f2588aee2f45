#pragma once
// The bytes a document is read from: a file mapped or read into memory, or
// bytes the caller already holds. The engine keeps them for the document's
// life and parses objects from them when they are needed.

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace papyrion::pdf {

namespace file_bytes_detail {
struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
};
struct Unmap {
    std::size_t size = 0;
    void operator()(char* address) const;
};
}  // namespace file_bytes_detail

class ByteStore {
  public:
    ByteStore() = default;
    explicit ByteStore(std::string bytes);

    std::string_view View() const { return {data_, size_}; }
    bool Empty() const { return size_ == 0; }
    // Leaves out the first `count` bytes (junk before a file's header)
    // without copying the rest.
    void DropFront(std::size_t count);

    // The file's bytes; false when it cannot be read. Never throws. A large
    // file is mapped rather than copied, so only what is parsed is read from
    // it; a page of it lost while mapped reads as zeros and counts in
    // MappedPagesLost() (mapped_file_guard.h).
    bool ReadFile(const std::filesystem::path& path);

  private:
    using FreeBlock = file_bytes_detail::FreeBlock;
    using Unmap = file_bytes_detail::Unmap;
    // One of them holds the bytes; each keeps its address when the store moves.
    std::unique_ptr<std::string> text_;
    std::unique_ptr<char, FreeBlock> block_;
    std::unique_ptr<char, Unmap> mapping_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace papyrion::pdf
