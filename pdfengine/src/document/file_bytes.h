#pragma once
// Reading a whole file into memory, as the engine keeps every document it
// reads.

#include <filesystem>
#include <string>

namespace papyrion::pdf {

// The file's bytes; false when it cannot be read. Never throws.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);

}  // namespace papyrion::pdf
