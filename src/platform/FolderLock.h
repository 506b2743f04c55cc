#pragma once
// One process at a time in a folder: an advisory lock of the operating
// system on the folder itself. The system drops it when the process ends in
// any way (an exit, a crash, a kill), so a lock is never left behind.

#include "platform/Result.h"

#include <filesystem>
#include <memory>

namespace engine {

class FolderLock {
public:
    // Locks `folder` (which must exist) for this process; an error naming
    // the folder when another process holds it.
    static Result<std::unique_ptr<FolderLock>> acquire(const std::filesystem::path& folder);
    ~FolderLock();

    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : _fd(fd) {}
    int _fd = -1;
};

} // namespace engine
