#pragma once
// The package installer of a Linux desktop, reached through xdg-open, which
// hands a .deb to whatever the desktop installs packages with.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/packageinstaller.h"

namespace papyrion {

class LinuxPackageInstaller : public PackageInstaller {
  public:
    // `environment` replaces variables for xdg-open (tests put a stand-in
    // first on PATH).
    explicit LinuxPackageInstaller(
        std::vector<std::pair<std::string, std::string>> environment = {});
    ~LinuxPackageInstaller() override;
    LinuxPackageInstaller(const LinuxPackageInstaller&) = delete;
    LinuxPackageInstaller& operator=(const LinuxPackageInstaller&) = delete;

    // Only an existing regular file with an absolute path is handed on.
    bool Open(const std::string& package_file) override;

  private:
    std::vector<std::pair<std::string, std::string>> environment_;
    std::vector<pid_t> running_;
};

}  // namespace papyrion
