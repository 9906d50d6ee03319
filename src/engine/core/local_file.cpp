/*
 * Opens local files for reading or writing and refuses the wrong kinds. Both readers share one
 * opening step, which checks the descriptor it has just opened and records any fault in the
 * LocalFile; one then closes it, the other reads it to the size found. Output files are checked by
 * path before opening and by descriptor after. Writing goes through a loop that finishes partial
 * writes.
 */
#include "engine/core/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rb {

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Only exact multiples are shortened, so no figure is rounded: 8388608 gives "8 MB", but 1536
// leaves 512 over a KB and stays "1536 bytes".
std::string Sized(std::uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

// Opens and checks; the descriptor stays open for reading when the file passed (-1 otherwise).
int OpenChecked(const std::string& path, std::size_t maxBytes, LocalFile& f) {
    // Non-blocking, so that opening a pipe or a device cannot hold the thread that asked.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        f.fault = LocalFile::Fault::Open;
        f.error = errno;
        f.reason = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        f.fault = LocalFile::Fault::Open;
        f.error = errno;
        f.reason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        f.fault = LocalFile::Fault::NotRegular;
        f.error = S_ISDIR(st.st_mode) ? EISDIR : 0;
        f.reason = KindOf(st.st_mode);
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        f.fault = LocalFile::Fault::TooLarge;
        f.size = static_cast<std::uint64_t>(st.st_size);
    } else {
        f.size = static_cast<std::uint64_t>(st.st_size);
        return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

// Pass the same cap the file was opened with, since only the size is kept here: cap 1024 and size
// 3000 give "larger than the cap of 1 KB (3000 bytes)".
std::string LocalFile::Why(std::size_t maxBytes) const {
    switch (fault) {
        case Fault::None: return {};
        case Fault::Open: return reason;
        case Fault::NotRegular: return "not a regular file but " + reason;
        case Fault::TooLarge:
            return "larger than the cap of " + Sized(maxBytes) + " (" + std::to_string(size) + " bytes)";
        case Fault::Read: return "cannot read it: " + reason;
    }
    return {};
}

LocalFile CheckRegularFile(const std::string& path, std::size_t maxBytes) {
    LocalFile f;
    int fd = OpenChecked(path, maxBytes, f);
    if (fd >= 0) close(fd);
    return f;
}

LocalFile ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    LocalFile f;
    int fd = OpenChecked(path, maxBytes, f);
    if (fd < 0) return f;
    f.bytes.resize(static_cast<std::size_t>(f.size));
    std::size_t got = 0;
    // Reading at the end of a file leaves errno alone, so an old value would make a shortened file
    // look like a system error.
    errno = 0;
    while (got < f.bytes.size()) {
        ssize_t n = read(fd, f.bytes.data() + got, f.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A partial read is dropped whole, so bytes never holds half a file. Empty files skip the loop
    // and pass.
    if (got != f.bytes.size()) {
        f.fault = LocalFile::Fault::Read;
        f.error = errno;
        f.reason = errno ? std::strerror(errno) : "it got shorter while read";
        f.bytes.clear();
    }
    close(fd);
    return f;
}

int OpenOutputFile(const std::string& path, bool append, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return -1;
    };
    // Checked before opening, so that a pipe is neither waited on nor emptied.
    struct stat st {};
    // A failed stat is let through: the file may not exist yet, and open reports any other
    // trouble.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
        return fail(std::string("it is ") + KindOf(st.st_mode) + ", not a file");
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = open(path.c_str(), flags, 0644);
    // Opening a pipe for writing without blocking fails with ENXIO when nobody is reading it.
    if (fd < 0) return fail(errno == ENXIO ? "it is a pipe, not a file" : std::strerror(errno));
    // What was opened, in case it changed since the check.
    if (fstat(fd, &st) != 0) {
        // Saved before close, which may change errno.
        const std::string reason = std::strerror(errno);
        close(fd);
        return fail(reason);
    }
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
        close(fd);
        return fail(std::string("it is ") + KindOf(st.st_mode) + ", not a file");
    }
    // Later writes must wait for room; left non-blocking, they could fail with EAGAIN, which
    // WriteAll treats as an error.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool WriteAll(int fd, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::size_t put = 0;
    while (put < size) {
        ssize_t n = write(fd, p + put, size - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the caller.
            if (n == 0) errno = EIO;
            return false;
        }
        put += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace rb
