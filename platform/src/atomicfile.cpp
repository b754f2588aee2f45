/*
 * Replaces a file's content so that readers see either the whole old file or the whole new one.
 * Bytes go into a hidden side file in the same folder, which is synced, closed and renamed over
 * the target; the folder is then synced so the rename itself lasts. ReplaceFileContent and
 * ReplaceFileWithCopy both run through Replace, each passing a callback that fills the side file's
 * descriptor. CreateSideFile and RenameDurably expose the two halves separately for callers that
 * fill the side file themselves. Nothing here removes the side file when RenameDurably fails.
 */
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <random>
#include <string>

namespace papyrion {
namespace {

namespace fs = std::filesystem;

// Reads errno at the moment of the call, so it must run before any later call that could overwrite
// errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 makes no progress and sets no errno; EIO gives LastError a
            // code to report.
            if (n == 0) errno = EIO;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a replacement lands in: the link's target for a symbolic link.
fs::path Destination(const fs::path& target) {
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        // weakly_canonical follows the whole chain of links, so the rename replaces the final file
        // and the link stays a link. On error the link's own path is used.
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) return resolved;
    }
    return target;
}

// Opens a new side file beside `target` that no other writer holds: the
// process number keeps processes apart, the counter threads, the random part
// a file left by a process that had the same number before.
int OpenSideFile(const fs::path& target, fs::path& side, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The three numbers are joined without separators. Example: pid 4321, counter 7 and random
        // 123456 for report.txt give ".report.txt.43217123456.part".
        const std::string digits = std::to_string(::getpid()) + std::to_string(counter++) +
                                   std::to_string(random() % 1000000);
        side = target.parent_path() / ("." + target.filename().string() + "." + digits + ".part");
        const int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // O_EXCL makes an existing name fail with EEXIST instead of opening someone else's file.
        // Any other error ends the loop at once, because a new name would not change it.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    // After 100 names that were all taken, the caller sees EEXIST.
    errno = EEXIST;
    return -1;
}

void SyncFolderOf(const fs::path& file) {
    // A bare file name has an empty parent, which stands for the current folder.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // A folder that cannot be opened or synced is ignored: the rename has already happened.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::error_code Replace(const fs::path& requested, mode_t mode_if_new,
                        const std::function<bool(int)>& fill) {
    const fs::path target = Destination(requested);
    fs::path side;
    // The side file starts out readable only by its owner, so partial content is not exposed
    // before the final mode is set.
    const int fd = OpenSideFile(target, side, 0600);
    if (fd < 0) return LastError();
    struct stat old_stat {};
    // An existing target keeps its permission bits, including setuid, setgid and sticky. Only a
    // new file gets mode_if_new. fchmod is not filtered by the umask.
    const mode_t mode =
        ::stat(target.c_str(), &old_stat) == 0 ? old_stat.st_mode & 07777 : mode_if_new & 07777;
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && fill(fd);
    ok = ok && ::fsync(fd) == 0;
    // errno is captured before close can change it; close's own error counts only if nothing
    // failed earlier.
    std::error_code error = ok ? std::error_code() : LastError();
    if (::close(fd) != 0 && !error) error = LastError();
    // The rename runs only after the data is synced, so a crash leaves either the old content or
    // the new, never a mix.
    if (!error && ::rename(side.c_str(), target.c_str()) != 0) error = LastError();
    // On any failure the target is untouched and the partial side file is removed.
    if (error) {
        ::unlink(side.c_str());
        return error;
    }
    SyncFolderOf(target);
    return {};
}

}  // namespace

std::error_code ReplaceFileContent(const fs::path& target, std::string_view content,
                                   mode_t mode_if_new) {
    return Replace(target, mode_if_new,
                   [content](int fd) { return WriteAll(fd, content.data(), content.size()); });
}

std::error_code ReplaceFileWithCopy(const fs::path& target, const fs::path& source) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return LastError();
    struct stat source_stat {};
    if (::fstat(in, &source_stat) != 0) {
        const std::error_code error = LastError();
        ::close(in);
        return error;
    }
    // The source's mode is used only when the target does not exist yet; an existing target keeps
    // its own mode.
    const std::error_code error = Replace(target, source_stat.st_mode, [in](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            // A read of 0 is end of file: the whole source has been copied.
            if (n == 0) return true;
            if (!WriteAll(fd, buffer, static_cast<std::size_t>(n))) return false;
        }
    });
    ::close(in);
    return error;
}

// The side file sits beside the given path itself; unlike Replace, no symbolic link is followed.
int CreateSideFile(const fs::path& target, fs::path& side, mode_t mode) {
    const int fd = OpenSideFile(target, side, mode);
    // The creation mode passed through the umask; the caller asked for this one.
    if (fd >= 0) ::fchmod(fd, mode & 07777);
    return fd;
}

// rename only works within one file system, which the side file guarantees by sitting in the
// target's folder. The folder of `to` is synced so the new name lasts.
std::error_code RenameDurably(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
    SyncFolderOf(to);
    return {};
}

}  // namespace papyrion
