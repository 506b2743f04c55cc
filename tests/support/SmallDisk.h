#pragma once
// A disk with room for a given number of bytes, for SQLite: while a
// SmallDisk lives it is SQLite's default file system (a VFS over the real
// one), and a write that would make the files opened through it larger, all
// together, than its capacity fails as on a full disk (SQLITE_FULL), writing
// nothing. Files shrink (a truncated log) and deletions give room back. No
// mount and no privileges are needed, so the tests that fill it run as any
// user.
//
// Connections opened while it lives must be closed before it goes.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3_vfs;

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(std::int64_t capacity);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // The room, in bytes, for all the files opened through the disk.
    void setCapacity(std::int64_t capacity);
    // Their size now, all together.
    std::int64_t used() const;
    // How many writes the disk has refused.
    int refusedWrites() const;

    // The file system's side, called by its files.
    bool grow(const std::string& file, std::int64_t end);
    void resize(const std::string& file, std::int64_t size);
    void forget(const std::string& file);

private:
    mutable std::mutex _mutex;
    std::int64_t _capacity;
    std::map<std::string, std::int64_t> _sizes;
    int _refused = 0;
    std::unique_ptr<sqlite3_vfs> _vfs;
    sqlite3_vfs* _previous = nullptr;
};

} // namespace testsupport
