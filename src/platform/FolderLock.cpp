/*
 * Takes an exclusive lock on a folder through a descriptor opened on the folder itself, and ties
 * the lock to an object that owns that descriptor. A failed open or lock comes back as an error
 * text naming the folder.
 */
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

Result<std::unique_ptr<FolderLock>> FolderLock::acquire(const std::filesystem::path& folder) {
    const std::string where = "the data folder \"" + folder.string() + "\"";
    // Not inherited by programs this one starts: the lock is this process's.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Error{where + " cannot be opened to lock it (" + std::strerror(errno) + ")"};
    int rc = 0;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting; only a call interrupted
    // by a signal is repeated.
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        // Kept now, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Error{where + " is in use by another game (a window or a headless run of iron-idle); one save "
                                 "is played by one game at a time. Close the other game, or use another --data-dir."};
        return Error{where + " cannot be locked (" + std::strerror(error) + ")"};
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() {
    if (_fd >= 0) ::close(_fd); // closing the last descriptor drops the lock
}

} // namespace engine
