#include "platform/SqliteFiles.h"

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace engine::sqlite_files {

namespace {

std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

bool permissionDenied(int error) { return error == EACCES || error == EPERM || error == EROFS; }

} // namespace

Result<void> checkWritable(const std::filesystem::path& file, const std::string& where) {
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    // The folder must take new files: the database itself when it is new,
    // and SQLite's -wal and -shm files beside it in any case.
    if (::access(folder.c_str(), W_OK | X_OK) != 0 && permissionDenied(errno))
        return Error{where + " cannot be " + (exists ? "written" : "created") + ": its folder " + quoted(folder) +
                     " cannot be written (" + std::strerror(errno) + "); nothing was changed."};
    if (exists && ::access(file.c_str(), R_OK | W_OK) != 0 && permissionDenied(errno))
        return Error{where + " cannot be written (" + std::string(std::strerror(errno)) +
                     "); it was left unchanged."};
    return {};
}

namespace {

// More than the largest single write SQLite makes to the database or its log
// here (a 4 kB page with its log header); the log's index grows by regions
// of 32 kB. The disk is full with less than this left.
constexpr std::uintmax_t PAGE_MARGIN = 8 * 1024;
constexpr std::uintmax_t INDEX_MARGIN = 32 * 1024;
constexpr std::uintmax_t ROOM_MARGIN = 64 * 1024;

enum class Room { Enough, DiskFull, SizeLimit };

// Why a write may have failed for want of room. SQLite reports a write that
// fails with EFBIG (past the file size limit) as a plain I/O error and does
// not keep its errno reliably, so the file system is looked at instead: the
// room left in the folder, and the file size limit against the sizes of the
// database and its log files.
Room roomFor(sqlite3* db) {
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!name || !*name) return Room::Enough;
    const std::filesystem::path file(name);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        std::error_code ec;
        for (const auto& [suffix, margin] : {std::pair{"", PAGE_MARGIN}, {"-wal", PAGE_MARGIN}, {"-shm", INDEX_MARGIN}}) {
            const std::uintmax_t size = std::filesystem::file_size(file.string() + suffix, ec);
            if (!ec && size + margin > static_cast<std::uintmax_t>(limit.rlim_cur)) return Room::SizeLimit;
        }
    }
    struct statvfs disk {};
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    if (::statvfs(folder.c_str(), &disk) == 0) {
        // Root may also fill the blocks kept back for it.
        const std::uintmax_t blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
        if (blocks * disk.f_frsize < ROOM_MARGIN) return Room::DiskFull;
    }
    return Room::Enough;
}

bool systemCall(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

} // namespace

std::string failureCause(sqlite3* db, int rc) {
    const int primary = rc & 0xFF;
    const int error = db && systemCall(rc) ? sqlite3_system_errno(db) : 0;
    const Room room = primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN ? roomFor(db)
                                                                                                     : Room::Enough;
    if (error == EFBIG || room == Room::SizeLimit) return "the file is at the file size limit of this program (ulimit -f)";
    if (primary == SQLITE_FULL || error == ENOSPC || error == EDQUOT || room == Room::DiskFull) return "the disk is full";
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || permissionDenied(error))
        return std::string("it cannot be written (") + (error ? std::strerror(error) : sqlite3_errstr(rc)) + ")";
    std::string cause = sqlite3_errstr(rc);
    if (error) cause += std::string(" (") + std::strerror(error) + ")";
    return cause;
}

bool outOfRoom(sqlite3* db, int rc) {
    const int primary = rc & 0xFF;
    if (primary == SQLITE_FULL) return true;
    if (primary != SQLITE_IOERR) return false;
    const int error = sqlite3_system_errno(db);
    return error == ENOSPC || error == EDQUOT || error == EFBIG || roomFor(db) != Room::Enough;
}

bool emptyLog(sqlite3* db) {
    int logFrames = 0, copied = 0;
    return sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied) == SQLITE_OK;
}

NewFiles::NewFiles(const std::filesystem::path& file)
    : _files{file, file.string() + "-wal", file.string() + "-shm"} {
    std::error_code ec;
    for (int i = 0; i < 3; ++i) _existed[i] = std::filesystem::exists(std::filesystem::symlink_status(_files[i], ec));
}

NewFiles::~NewFiles() {
    if (_keep) return;
    std::error_code ec;
    for (int i = 0; i < 3; ++i)
        if (!_existed[i]) std::filesystem::remove(_files[i], ec);
}

} // namespace engine::sqlite_files
