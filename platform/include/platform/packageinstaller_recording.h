#pragma once
// Test double of the package installer: remembers the files it was given.

#include <string>
#include <vector>

#include "platform/packageinstaller.h"

namespace papyrion {

class RecordingPackageInstaller : public PackageInstaller {
  public:
    bool Open(const std::string& package_file) override {
        files.push_back(package_file);
        return installer_found;
    }

    bool installer_found = true;
    std::vector<std::string> files;
};

}  // namespace papyrion
