#include "engine/prefs/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/debug.h"

namespace rb {

bool LockDataFolder(const std::string& folder, std::string* fault) {
    const std::string file = (std::filesystem::path(folder) / kDataFolderLockFile).string();
    // Never closed: the lock lasts as long as the process, and the system drops it at the end.
    // Not inherited by programs the game starts, which must not keep the folder after it.
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        Debug::LogWarning("cannot make " + file + " (" + std::strerror(errno) +
                          "): a second game on this data folder would not be kept out");
        return true;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            *fault = "another game is running on the data folder " + folder + "; close it first, or give this one its own --data-dir";
            return false;
        }
        Debug::LogWarning("cannot lock " + file + " (" + std::strerror(error) +
                          "): a second game on this data folder would not be kept out");
        return true;
    }
    return true;
}

}  // namespace rb
