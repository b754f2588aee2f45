#pragma once
// The bytes a document is read from: a file mapped or read into memory, or
// bytes the caller already holds. The engine keeps them for the document's
// life and parses objects from them when they are needed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace papyrion::pdf {

namespace file_bytes_detail {
struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
};
// Unmaps a mapped file and closes it; the file stays open while mapped so
// that a change to it can be told (ByteStore::FileChanged).
struct Unmap {
    std::size_t size = 0;
    int descriptor = -1;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    void operator()(char* address) const;
};
}  // namespace file_bytes_detail

class ByteStore {
  public:
    ByteStore() = default;
    explicit ByteStore(std::string bytes);
    // A store moved from is empty: its view never outlives the bytes.
    ByteStore(ByteStore&& other) noexcept { *this = std::move(other); }
    ByteStore& operator=(ByteStore&& other) noexcept;

    std::string_view View() const { return {data_, size_}; }
    // Leaves out the first `count` bytes (junk before a file's header)
    // without copying the rest.
    void DropFront(std::size_t count);

    // Done with `range` of a mapped file's bytes for now: its pages leave the
    // program's memory and come back from the file cache when read again.
    // Ranges of 64 KiB or more only; anything else is left as it is.
    void Release(std::string_view range) const;

    // Whether the mapped file was written to since it was mapped (another
    // program saving over it in place): pages read from then on may hold the
    // new text. Bytes read into memory never change.
    bool FileChanged() const;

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
