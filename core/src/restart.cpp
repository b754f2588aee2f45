#include "core/restart.h"

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/childprocess.h"

namespace papyrion {

namespace fs = std::filesystem;

fs::path ExecutableFromLink(const std::string& link) {
    constexpr std::string_view kReplaced = " (deleted)";
    if (link.ends_with(kReplaced)) return link.substr(0, link.size() - kReplaced.size());
    return link;
}

fs::path RunningExecutable() {
    std::error_code ec;
    const fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : ExecutableFromLink(path.string());
}

namespace {

std::string WithTrailingSlash(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

}  // namespace

std::string ProgramFolderFor(const fs::path& executable) {
    if (executable.empty()) return {};
    // The translation table is the one file every program reads: where it
    // lies, the rest of the shipped data lies too.
    constexpr const char* kMarker = "Translate.txt";
    const fs::path beside = executable.parent_path();
    std::error_code ec;
    if (fs::is_regular_file(beside / kMarker, ec)) return WithTrailingSlash(beside);
    const fs::path installed = (beside / ".." / "share" / "papyrion").lexically_normal();
    if (fs::is_regular_file(installed / kMarker, ec)) return WithTrailingSlash(installed);
    return WithTrailingSlash(beside);
}

std::string ProgramFolder() { return ProgramFolderFor(RunningExecutable()); }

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
