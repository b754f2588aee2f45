#include "core/restart.h"

#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/childprocess.h"

namespace papyrion {

namespace fs = std::filesystem;

fs::path RunningExecutable() {
    std::error_code ec;
    const fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}

std::string ProgramFolder() {
    const fs::path executable = RunningExecutable();
    if (executable.empty()) return {};
    std::string folder = executable.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void RestartProgram(const fs::path& executable, const std::function<void()>& terminate) {
    // Not our child: the new program outlives us and does not wait as our
    // zombie while we shut down.
    ChildStart start;
    start.executable = executable;
    int error = 0;
    try {
        error = StartDetached(start);
    } catch (const std::system_error& failure) {
        error = failure.code().value();
    }
    if (error != 0) {
        throw std::runtime_error("Unable to start " + executable.string() + ": " +
                                 std::strerror(error));
    }
    if (terminate) terminate();
}

}  // namespace papyrion
