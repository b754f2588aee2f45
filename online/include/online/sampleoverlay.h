#pragma once
// "Sample.pdf": a one-page overlay the program makes once, after the first
// stationery download, so that a new user sees what stationery does.

#include <string>
#include <string_view>

namespace papyrion {

inline constexpr std::string_view kSampleOverlayName = "Sample.pdf";
// The picture it places, shipped in the program folder (drawn by
// scripts/make-sample-picture).
inline constexpr std::string_view kSamplePictureName = "Sample_Picture.bmp";

// Writes `data_dir` + "Sample.pdf" with the engine's drawing operations: two
// lines of text (the second the site's address in capitals), the picture
// (left out when it cannot be read), ten rings, and author, title and
// subject. The file appears whole or not at all. Returns whether it was
// written.
bool CreateSampleOverlay(const std::string& data_dir, const std::string& picture_file,
                         std::string_view site_address);

}  // namespace papyrion
