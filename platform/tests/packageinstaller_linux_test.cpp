/*
 * Checks that LinuxPackageInstaller, whose PATH holds only a recorder named xdg-open, opens a
 * package only when its path is absolute and names an existing file, not a folder. Refused calls
 * return false without starting the recorder, so no args file exists until the valid call.
 */
#include "platform/packageinstaller_linux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/mailcomposer_recorder.h"

namespace papyrion {
namespace {

using testing::RecordedArguments;
using testing::ScratchFolder;
using testing::WriteFile;
using testing::WriteRecorder;

TEST(LinuxPackageInstaller, HandsOnlyAnExistingPackageFileToXdgOpen) {
    ScratchFolder dir;
    WriteRecorder(dir / "bin/xdg-open", dir / "args");
    LinuxPackageInstaller installer({{"PATH", (dir / "bin").string()}});
    const std::string package = (dir / "papyrion_2.0_amd64.deb").string();
    EXPECT_FALSE(installer.Open(package)) << "not there yet";
    EXPECT_FALSE(installer.Open("papyrion_2.0_amd64.deb")) << "a relative path";
    EXPECT_FALSE(installer.Open((dir / "bin").string())) << "a folder";
    EXPECT_FALSE(std::filesystem::exists(dir / "args"));
    // The file now exists; its content only needs to be present.
    WriteFile(package, "!<arch>\n");
    EXPECT_TRUE(installer.Open(package));
    EXPECT_EQ(RecordedArguments(dir / "args"), std::vector<std::string>{package});
}

}  // namespace
}  // namespace papyrion
