#pragma once
// The desktop's package installer: takes a downloaded installer package and
// asks the user (and authenticates) itself. Nothing downloaded is run by the
// program.

#include <string>

namespace papyrion {

class PackageInstaller {
  public:
    virtual ~PackageInstaller() = default;
    // Hands the local package file to the installer; true when one took it.
    virtual bool Open(const std::string& package_file) = 0;
};

}  // namespace papyrion
