/*
 * Makes an output appear under its final name only once it is complete. SideFolder creates and
 * locks a hidden folder in the target's own folder and removes it when destroyed, and RemoveStale
 * clears such folders whose run no longer holds the lock. PublishFile gives the finished side file
 * its owner and mode, syncs it and renames it onto the target. AccessOf and WritableByItsBits read
 * a file's permission bits, and FreeName finds a numbered name when the wanted one is taken. A
 * caller sweeps the target folder, builds a SideFolder, writes into its file and then publishes
 * it.
 */
#include "processing/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/text.h"

namespace papyrion {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLockName = ".lock";
// An unlocked side folder younger than this is left alone by RemoveStale, because its run may
// still be about to lock it.
constexpr std::chrono::minutes kLockGrace{10};

// Turns an errno value into its message text, which PublishFile returns as its failure string.
std::string Reason(int error) { return std::strerror(error); }

}  // namespace

// The folder is made in the target's own folder, so publishing is a rename within that folder.
SideFolder::SideFolder(const std::string& target) {
    fs::path parent = fs::path(target).parent_path();
    // A bare file name has an empty parent, so "." keeps the pattern in the current folder.
    if (parent.empty()) parent = ".";
    std::string pattern = (parent / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, NUL-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // On failure folder_ stays empty, and the destructor then has nothing to clean up.
    if (::mkdtemp(buffer.data()) == nullptr) return;
    folder_ = buffer.data();
    file_ = folder_ + "/out.pdf";
    // The held lock marks the folder as in use, so the RemoveStale of another run skips it.
    lock_ = FileLock::Acquire(folder_ + "/" + kLockName);
}

// The lock is released first, then the whole tree goes, including a side file that was never
// published.
SideFolder::~SideFolder() {
    if (folder_.empty()) return;
    lock_.Release();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void SideFolder::RemoveStale(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code type_error;
        // Only directories that carry the temporary prefix count; symlink_status keeps a symlink
        // with that prefix from being taken for a directory.
        if (name.rfind(kTemporaryPrefix, 0) != 0 ||
            !fs::is_directory(it->symlink_status(type_error))) {
            continue;
        }
        FileLock::Try result = FileLock::Try::kHeldElsewhere;
        FileLock lock = FileLock::TryAcquire(it->path() / kLockName, result);
        // The folder goes only when its lock could be taken (its run is gone) or when it has no
        // lock file and is older than kLockGrace; a lock held elsewhere keeps it.
        if (result == FileLock::Try::kNoFile) {
            // Made a moment ago by a run that has not locked it yet, or left
            // by one killed in that moment: only an old one is taken as left.
            const auto written = fs::last_write_time(it->path(), type_error);
            if (type_error || fs::file_time_type::clock::now() - written < kLockGrace) continue;
        } else if (result != FileLock::Try::kTaken) {
            continue;
        }
        // The lock taken above is still held while the folder is removed.
        fs::remove_all(it->path(), type_error);
    }
}

std::optional<FileAccess> AccessOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Only the 0777 permission bits are kept; setuid, setgid and sticky bits are dropped.
    return FileAccess{info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 0777)};
}

// Picks the class the way the mode bits apply: owner first, then the primary or a supplementary
// group, then others. The first matching class decides, even when a later class would allow
// writing. ACLs are not looked at.
bool WritableByItsBits(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) != 0;
    if (info.st_gid == ::getegid()) return (info.st_mode & S_IWGRP) != 0;
    // getgroups(0, nullptr) gives the count; a negative result is clamped to an empty list.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < count; ++i) {
        if (groups[static_cast<std::size_t>(i)] == info.st_gid)
            return (info.st_mode & S_IWGRP) != 0;
    }
    return (info.st_mode & S_IWOTH) != 0;
}

std::string PublishFile(const std::string& side, const std::string& target,
                        const FileAccess& access, bool keep_owner) {
    // fchown, fchmod and fsync all work on a read-only descriptor.
    const int fd = ::open(side.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Reason(errno);
    int failure = 0;
    // Each step runs only after the earlier ones succeed, and the first errno is kept. The
    // descriptor is closed either way.
    if (keep_owner && ::fchown(fd, access.owner, access.group) != 0) failure = errno;
    if (failure == 0 && ::fchmod(fd, access.mode) != 0) failure = errno;
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    ::close(fd);
    if (failure != 0) return Reason(failure);
    // The new name itself is made durable with its folder.
    if (const std::error_code ec = RenameDurably(side, target)) return Reason(ec.value());
    return std::string();
}

// Examples: "report_output.pdf" becomes "report (2)_output.pdf", "a.txt" becomes "a (2).txt", and
// ".profile" becomes ".profile (2)", because a cut at 0 keeps the whole name as the stem. Numbers
// go up from 2 until taken returns false.
std::string FreeName(const std::string& wanted,
                     const std::function<bool(const std::string&)>& taken) {
    if (!taken(wanted)) return wanted;
    const fs::path path(wanted);
    const std::string name = path.filename().string();
    constexpr std::string_view kOutputEnding = "_output.pdf";
    std::size_t cut = name.rfind('.');
    if (EndsWithNoCase(name, kOutputEnding)) cut = name.size() - kOutputEnding.size();
    if (cut == std::string::npos || cut == 0) cut = name.size();
    const std::string stem = name.substr(0, cut);
    const std::string ending = name.substr(cut);
    for (int n = 2;; ++n) {
        const std::string candidate =
            (path.parent_path() / (stem + " (" + std::to_string(n) + ")" + ending)).string();
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace papyrion
