/*
 * Puts a layer between SQLite and its usual file system that refuses writes past a byte budget.
 * SQLite opens files through diskOpen, which sets a DiskFile in front of the real file and hands
 * out FILE_METHODS; those functions forward to the real file. fileWrite first asks SmallDisk::grow
 * for room, while opening, truncating and deleting correct the recorded sizes. The sizes are kept
 * by file name under a mutex, since connections on several threads may share a disk. The
 * constructor sets g_real before registering, because diskOpen and diskDelete need it from the
 * first call.
 */
#include "support/SmallDisk.h"

#include <sqlite3.h>

#include <cstring>

namespace testsupport {

namespace {

// A file of the small disk: the real file follows it in the same block.
struct DiskFile {
    // Must stay the first member: SQLite knows the file only as a sqlite3_file pointer, and of()
    // casts that pointer back to the whole DiskFile.
    sqlite3_file base;
    SmallDisk* disk;
    sqlite3_file* real;
    std::string* name; // nullptr: a file without a name (SQLite's temporary files), not counted
};

DiskFile* of(sqlite3_file* f) { return reinterpret_cast<DiskFile*>(f); }

int fileClose(sqlite3_file* f) {
    DiskFile* d = of(f);
    const int rc = d->real->pMethods ? d->real->pMethods->xClose(d->real) : SQLITE_OK;
    // SQLite owns the memory of the DiskFile itself, so only the name allocated in diskOpen is
    // freed here.
    delete d->name;
    d->name = nullptr;
    return rc;
}
int fileRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return of(f)->real->pMethods->xRead(of(f)->real, buf, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    DiskFile* d = of(f);
    // Asks for the end of the write, not its length, so rewriting pages within the file costs
    // nothing: 4096 bytes at 8192 need a size of 12288. A refusal returns before the real file is
    // touched.
    if (d->name && !d->disk->grow(*d->name, offset + amount)) return SQLITE_FULL;
    return d->real->pMethods->xWrite(d->real, buf, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    DiskFile* d = of(f);
    const int rc = d->real->pMethods->xTruncate(d->real, size);
    // Recorded only after the real truncation succeeded, so a failed one frees no room.
    if (rc == SQLITE_OK && d->name) d->disk->resize(*d->name, size);
    return rc;
}
int fileSync(sqlite3_file* f, int flags) { return of(f)->real->pMethods->xSync(of(f)->real, flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return of(f)->real->pMethods->xFileSize(of(f)->real, size); }
int fileLock(sqlite3_file* f, int level) { return of(f)->real->pMethods->xLock(of(f)->real, level); }
int fileUnlock(sqlite3_file* f, int level) { return of(f)->real->pMethods->xUnlock(of(f)->real, level); }
int fileCheckLock(sqlite3_file* f, int* out) { return of(f)->real->pMethods->xCheckReservedLock(of(f)->real, out); }
int fileControl(sqlite3_file* f, int op, void* arg) {
    // A size hint would grow the file past the disk's check.
    if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE) return SQLITE_NOTFOUND;
    return of(f)->real->pMethods->xFileControl(of(f)->real, op, arg);
}
int fileSectorSize(sqlite3_file* f) { return of(f)->real->pMethods->xSectorSize(of(f)->real); }
int fileDevice(sqlite3_file* f) { return of(f)->real->pMethods->xDeviceCharacteristics(of(f)->real); }
// The shared-memory index is passed on without asking for room, so it takes nothing from the
// capacity.
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return of(f)->real->pMethods->xShmMap(of(f)->real, page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return of(f)->real->pMethods->xShmLock(of(f)->real, offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) { of(f)->real->pMethods->xShmBarrier(of(f)->real); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) { return of(f)->real->pMethods->xShmUnmap(of(f)->real, deleteFlag); }

// Version 2: the shared-memory index of the log, and no memory-mapped reads
// that would pass the disk by.
const sqlite3_io_methods FILE_METHODS = {
    2,           fileClose,    fileRead,       fileWrite,    fileTruncate,   fileSync,
    fileSize,    fileLock,     fileUnlock,     fileCheckLock, fileControl,   fileSectorSize,
    fileDevice,  fileShmMap,   fileShmLock,    fileShmBarrier, fileShmUnmap, nullptr,
    nullptr,
};

SmallDisk* diskOf(sqlite3_vfs* vfs) { return static_cast<SmallDisk*>(vfs->pAppData); }

sqlite3_vfs* g_real = nullptr; // the file system under the small disk

int diskOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    DiskFile* d = of(f);
    // SQLite closes a file only if its methods are set, so they stay null until the real open has
    // succeeded.
    d->base.pMethods = nullptr;
    d->disk = diskOf(vfs);
    d->real = reinterpret_cast<sqlite3_file*>(d + 1);
    d->name = nullptr;
    const int rc = g_real->xOpen(g_real, name, d->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (name) {
        d->name = new std::string(name);
        sqlite3_int64 size = 0;
        // A file that already exists counts with its present size, even if that alone is over the
        // capacity.
        if (d->real->pMethods->xFileSize(d->real, &size) == SQLITE_OK) d->disk->resize(*d->name, size);
    }
    d->base.pMethods = &FILE_METHODS;
    return SQLITE_OK;
}

int diskDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    const int rc = g_real->xDelete(g_real, name, syncDir);
    if (rc == SQLITE_OK) diskOf(vfs)->forget(name);
    return rc;
}

} // namespace

SmallDisk::SmallDisk(std::int64_t capacity) : _capacity(capacity), _vfs(std::make_unique<sqlite3_vfs>()) {
    // Brings SQLite up so that its default file system is registered before it is looked up.
    sqlite3_initialize();
    _previous = sqlite3_vfs_find(nullptr);
    g_real = _previous;
    *_vfs = *_previous;
    _vfs->iVersion = 3;
    // SQLite reserves this many bytes per file, and diskOpen places the real file right behind the
    // DiskFile, so the sum must hold both.
    _vfs->szOsFile = static_cast<int>(sizeof(DiskFile)) + _previous->szOsFile;
    _vfs->zName = "iron-idle-small-disk";
    _vfs->pAppData = this;
    _vfs->xOpen = diskOpen;
    _vfs->xDelete = diskDelete;
    sqlite3_vfs_register(_vfs.get(), 1);
}

SmallDisk::~SmallDisk() {
    sqlite3_vfs_unregister(_vfs.get());
    // Names the former default explicitly, so later connections go back to it and not to whichever
    // file system SQLite would pick.
    sqlite3_vfs_register(_previous, 1);
}

// Lowering it under the present use removes nothing; only writes that lengthen a file are refused
// from then on.
void SmallDisk::setCapacity(std::int64_t capacity) {
    std::lock_guard lock(_mutex);
    _capacity = capacity;
}

std::int64_t SmallDisk::used() const {
    std::lock_guard lock(_mutex);
    std::int64_t total = 0;
    for (const auto& [file, size] : _sizes) total += size;
    return total;
}

int SmallDisk::refusedWrites() const {
    std::lock_guard lock(_mutex);
    return _refused;
}

// Only the growth is charged, since the total already holds the file's old size. With a capacity
// of 100 and files of 60 and 30, growing the second to 40 gives 90 + 10 = 100 and passes; growing
// it to 41 is refused and counted.
bool SmallDisk::grow(const std::string& file, std::int64_t end) {
    std::lock_guard lock(_mutex);
    std::int64_t& size = _sizes[file];
    if (end <= size) return true;
    std::int64_t total = 0;
    for (const auto& [f, s] : _sizes) total += s;
    if (total + (end - size) > _capacity) {
        ++_refused;
        return false;
    }
    size = end;
    return true;
}

// Sets the size without checking the capacity, since it records what the real file already is.
void SmallDisk::resize(const std::string& file, std::int64_t size) {
    std::lock_guard lock(_mutex);
    _sizes[file] = size;
}

void SmallDisk::forget(const std::string& file) {
    std::lock_guard lock(_mutex);
    _sizes.erase(file);
}

} // namespace testsupport
