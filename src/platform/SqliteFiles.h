#pragma once
// What the two SQLite files of the game (the save and the event store) share
// about writing: a start that checks the file and its folder can be written
// before SQLite makes anything, a failure named for what it is (a full disk,
// a file size limit, a folder or file without write permission) instead of
// SQLite's generic "disk I/O error", and a start that fails leaving no file
// it made behind.

#include "platform/Result.h"

#include <filesystem>
#include <string>

struct sqlite3;

namespace engine::sqlite_files {

// Whether `file` can be opened for writing: it, or a new file of its name,
// and the -wal and -shm files SQLite makes beside it in its folder. The
// error is `where` followed by what stands in the way.
Result<void> checkWritable(const std::filesystem::path& file, const std::string& where);

// The cause of the failed call `rc` on `db`, in a player's words: "the disk
// is full", "the file is at the file size limit of this program (ulimit
// -f)", "it cannot be written (Permission denied)", or else SQLite's own
// text with the system's error beside it.
std::string failureCause(sqlite3* db, int rc);

// Whether `rc` says the disk, or the file size limit, has no more room: the
// failures that freeing the room the write-ahead log holds can cure.
bool outOfRoom(sqlite3* db, int rc);

// Copies the write-ahead log into the database and cuts it to nothing (a
// checkpoint in TRUNCATE mode); whether it did. One that cannot finish (no
// room for the database to grow) leaves the database and the log whole.
bool emptyLog(sqlite3* db);

// The files an opening may make: the database and its -wal and -shm files.
// Those that did not exist when it was made are removed again when it goes,
// unless `keep` was called: a start that fails leaves the folder as it was.
// Declared before the connection, so it goes after the connection closed.
class NewFiles {
public:
    explicit NewFiles(const std::filesystem::path& file);
    ~NewFiles();
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;
    void keep() { _keep = true; }

private:
    std::filesystem::path _files[3];
    bool _existed[3] = {};
    bool _keep = false;
};

} // namespace engine::sqlite_files
