/*
 * Writes new contents beside a target file and renames them over it, so the target name leads to
 * either the old bytes or the whole new ones. ReplaceFile wraps a byte string into a write
 * callback for ReplaceFileWith. ReplaceFileWith creates an exclusive side file and copies the
 * target's permission bits onto it. It then streams the callback's output through DescriptorBuffer
 * and WriteAll, and fsyncs, closes and renames the side file before fsyncing the folder. A failure
 * once the side file exists unlinks it and reports false.
 */
#include "writer/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>

#include "crypto/primitives.h"

namespace papyrion::pdf {

namespace {

namespace fs = std::filesystem;

// Joins the decimal values of six random bytes, each one to three digits, so the result has 6 to
// 18 digits; bytes 7 and 200 give "7200".
std::string RandomDigits() {
    std::string digits;
    for (char c : crypto::RandomBytes(6)) {
        digits += std::to_string(static_cast<unsigned char>(c));
    }
    return digits;
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // An interrupted write is retried rather than reported as a failure.
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure too, so the loop cannot spin without progress.
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A stream buffer writing to a file descriptor in large blocks.
class DescriptorBuffer : public std::streambuf {
  public:
    // The whole 64 KiB array is the put area; the stream fills it until overflow or xsputn drains
    // it.
    explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

  protected:
    // Called when the put area is full: pending bytes go out first, then `c` takes the first slot
    // of the emptied area. Returning eof makes the stream set badbit.
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    // Writes shorter than the buffer are copied into it by the base class, which calls overflow as
    // it fills. Longer ones drain what is pending first, so bytes keep their order, and then skip
    // the copy.
    std::streamsize xsputn(const char* data, std::streamsize n) override {
        if (n < static_cast<std::streamsize>(sizeof buffer_))
            return std::streambuf::xsputn(data, n);
        // Large blocks (stream data) go straight to the file.
        if (!Drain() || !WriteAll(fd_, std::string_view(data, static_cast<std::size_t>(n)))) {
            // Returning fewer than `n` makes the ostream mark itself bad, which the caller sees
            // through flush().good().
            return 0;
        }
        return n;
    }
    // flush() ends here, so a failed final write turns into a bad stream.
    int sync() override { return Drain() ? 0 : -1; }

  private:
    // The view points into buffer_, whose bytes setp leaves alone, so the put area can be reset
    // before the write. Pending bytes are discarded even when the write fails.
    bool Drain() {
        const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(buffer_, buffer_ + sizeof buffer_);
        return WriteAll(fd_, pending);
    }

    int fd_;
    char buffer_[1 << 16];
};

}  // namespace

// The lambda captures the view, not a copy: `bytes` must stay alive until ReplaceFileWith returns,
// which it does before this call ends.
bool ReplaceFile(const fs::path& requested, std::string_view bytes) {
    return ReplaceFileWith(requested, [bytes](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    });
}

bool ReplaceFileWith(const fs::path& requested, const std::function<bool(std::ostream&)>& write) {
    fs::path target = requested;
    std::error_code ec;
    // For a symbolic link, the rename goes to the file it resolves to, so the link itself stays in
    // place. If resolving fails, the link path is used as is.
    if (fs::is_symlink(requested, ec)) {
        const fs::path resolved = fs::weakly_canonical(requested, ec);
        if (!ec) target = resolved;
    }
    fs::path side;
    int fd = -1;
    // The side file sits in the target's own folder, so the later rename stays within one file
    // system.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        side = target.parent_path() / ("." + target.filename().string() + "." +
                                       std::to_string(::getpid()) + RandomDigits() + ".part");
        // O_EXCL refuses any existing name, so a leftover or foreign file is never written into;
        // 0666 is narrowed by the umask.
        fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name clash is retried with fresh digits; any other open error ends at once, with
        // nothing created.
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // A new file gets what the umask allows, as an ordinary create would.
    struct stat old_stat {};
    // If the target does not exist, stat fails and `ok` stays true. Otherwise its mode bits,
    // including setuid, setgid and sticky, are copied onto the side file.
    bool ok = ::stat(target.c_str(), &old_stat) != 0 || ::fchmod(fd, old_stat.st_mode & 07777) == 0;
    if (ok) {
        DescriptorBuffer buffer(fd);
        std::ostream out(&buffer);
        try {
            // Exceptions from the callback or the stream become a false result, so nothing escapes
            // to the caller.
            ok = write(out) && out.flush().good();
        } catch (...) {
            ok = false;
        }
    }
    // Data reaches the disk before the rename lets the target name point at it.
    ok = ok && ::fsync(fd) == 0;
    // close runs whether or not earlier steps failed, so the descriptor is released in every path.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(side.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(side.c_str());
        return false;
    }
    // An empty parent means the target is in the working folder. Syncing the folder makes the
    // rename itself durable; a failure there is ignored once the rename succeeded.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace papyrion::pdf
