/*
 * Opens the path, judges what was opened, and reads exactly the size found then; failures come
 * back as a fault with no bytes.
 */
#include "engine/services/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rb {

LocalFile ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    LocalFile f;
    // Non-blocking, so that opening a pipe or a device cannot hold the thread that asked.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        f.fault = LocalFile::Fault::Open;
        f.reason = std::strerror(errno);
        return f;
    }
    struct stat st {};
    // Asks the open descriptor and not the path, so the answer holds for the very file that is
    // read, even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        f.fault = LocalFile::Fault::NotRegular;
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        f.fault = LocalFile::Fault::TooLarge;
    } else {
        f.bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        // Cleared so that, after a short read, zero means the file ended early and anything else
        // is the system's error.
        errno = 0;
        while (got < f.bytes.size()) {
            ssize_t n = read(fd, f.bytes.data() + got, f.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got != f.bytes.size()) {
            f.fault = LocalFile::Fault::Read;
            f.reason = errno ? std::strerror(errno) : "it got shorter while read";
            f.bytes.clear();
        }
    }
    close(fd);
    return f;
}

}  // namespace rb
