#include "platform/packageinstaller_linux.h"

#include <filesystem>

#include "platform/childprocess.h"

namespace papyrion {

LinuxPackageInstaller::LinuxPackageInstaller(
    std::vector<std::pair<std::string, std::string>> environment)
    : environment_(std::move(environment)) {}

LinuxPackageInstaller::~LinuxPackageInstaller() { ReapFinishedChildren(running_); }

bool LinuxPackageInstaller::Open(const std::string& package_file) {
    ReapFinishedChildren(running_);
    std::error_code error;
    const std::filesystem::path file(package_file);
    // A relative path or a name starting with "-" could be read as something
    // else than this file.
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, error)) return false;

    ChildCommand command;
    command.program = "xdg-open";
    command.arguments = {package_file};
    command.environment = environment_;
    // The installer may stay open for as long as the user looks at it.
    command.wait_limit = std::chrono::seconds(10);
    command.on_timeout = ChildCommand::OnTimeout::kLeaveRunning;
    const ChildResult result = RunChild(command);
    if (result.status == ChildResult::Status::kStillRunning) {
        running_.push_back(result.pid);
        return true;
    }
    return result.status == ChildResult::Status::kExited && result.exit_code == 0;
}

}  // namespace papyrion
