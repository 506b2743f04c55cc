#pragma once
// The preference store: int, float and string values by key, with a default
// on read. A value read with another type than it was written with reads as
// the default. Every write is durable when the call returns (SQLite backend)
// so a process killed right after a write keeps it.

#include "platform/Result.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

using PrefValue = std::variant<int, float, std::string>;

// The value as a message shows it: "the float nan", "the int 5", "the text
// \"Ann\"" (a long text cut, with its length in bytes).
std::string describePrefValue(const PrefValue& value);

// A check that every entry of a saved store passes before the store is used:
// what is wrong with `value` under `key`, or nullopt when it is fine. The
// store itself only knows types; what a value may be is the caller's.
using PrefEntryCheck = std::function<std::optional<std::string>(const std::string& key, const PrefValue& value)>;

// One key and its value, in a write of several keys (`setValues`).
struct PrefEntry {
    const std::string& key;
    PrefValue value;
};

// How the writes of a store are going.
struct SaveHealth {
    bool failing = false;  // the last write (or retry) could not be made durable
    std::string cause;     // why, while failing
    int pendingWrites = 0; // writes kept in memory, waiting to be retried
    int lostWrites = 0;    // writes that failed for good since the store was opened
};

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual int getInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual float getFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual std::string getString(const std::string& key, const std::string& defaultValue = "") const = 0;
    virtual bool hasKey(const std::string& key) const = 0;

    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    // Writes the entries in order, as their setters would, in one call: a
    // store that commits its writes makes them one transaction, durable when
    // the call returns, so a process killed during the call keeps all of
    // them or none. For values that belong together (the muscle weight and
    // the height it gives). This one writes each entry with its setter.
    virtual void setValues(std::initializer_list<PrefEntry> entries);

    // Every key with its typed value, sorted by key (for state dumps).
    virtual std::map<std::string, PrefValue> all() const = 0;

    // Whether writes reach the storage; a store kept in memory always does.
    virtual SaveHealth saveHealth() const { return {}; }
    // Tries the waiting writes again (called once a frame); returns whether
    // none is left waiting.
    virtual bool retryPendingWrites() { return true; }
};

// Kept in memory only; for tests and benchmarks.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    int getInt(const std::string& key, int defaultValue = 0) const override;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const override;
    bool hasKey(const std::string& key) const override;
    void setInt(const std::string& key, int value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    std::map<std::string, PrefValue> all() const override;

private:
    std::map<std::string, PrefValue> _values;
};

// One SQLite file. WAL journal with synchronous=NORMAL: each write is its
// own committed transaction, durable against a killed process when the call
// returns; prepared statements only. A file that is not a readable
// preference database is reported by `open` and left untouched, and so is
// one with an entry it cannot read (an unknown type code, a value of another
// kind than its type code, a number beyond a 32-bit float) or one that
// `check` refuses.
//
// The store is the only writer of its file while it is open (one game per
// save: the runner holds a FolderLock on the data folder). It reads every
// entry once, at `open`, and answers getInt/getFloat/getString/hasKey/all
// from memory without touching SQLite; another store's writes to the same
// file are seen by a store opened after them. A write of the value a key
// already holds (the same type, the same bits) writes nothing; a key not yet
// stored is written whatever its value, the default included.
//
// A write waits at most BUSY_WAIT_MS for another connection's lock; a write
// still locked out is kept in memory (reads see it) and retried by the next
// write and by `retryPendingWrites`. A write refused for want of room (a
// full disk, the file size limit) empties the write-ahead log into the
// database and is tried once more. Any other failed write is reported and
// dropped: the file keeps, and reads give, the value it had. A failure is
// reported on standard error once ("could not save", with its cause) until a
// write succeeds again.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    static constexpr int BUSY_WAIT_MS = 20;

    static Result<std::unique_ptr<SqlitePreferenceStore>> open(const std::filesystem::path& file,
                                                                const PrefEntryCheck& check = {});
    ~SqlitePreferenceStore() override;

    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) const override;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const override;
    bool hasKey(const std::string& key) const override;
    void setInt(const std::string& key, int value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    void setValues(std::initializer_list<PrefEntry> entries) override;
    std::map<std::string, PrefValue> all() const override;
    SaveHealth saveHealth() const override;
    bool retryPendingWrites() override;

    const std::filesystem::path& path() const { return _path; }

private:
    SqlitePreferenceStore(sqlite3* db, std::filesystem::path path);
    template <class T>
    void write(const std::string& key, const T& value);
    // Whether `value` differs from what the key holds (a kept write first).
    template <class T>
    bool changes(const std::string& key, const T& value) const;
    // Runs one statement that returns no rows; SQLITE_DONE or the failing
    // result code.
    int run(sqlite3_stmt* stmt);
    // Runs one upsert; SQLITE_DONE or the failing result code.
    template <class T>
    int upsert(const std::string& key, const T& value);
    void noteFailure(const std::string& key, int rc);
    void noteSuccess();
    // After a write that failed for want of room: whether the log was
    // folded into the database and emptied, so the write is worth another try.
    bool reclaimLog(int rc);

    struct Statements;
    sqlite3* _db = nullptr;
    std::filesystem::path _path;
    std::unique_ptr<Statements> _stmts;
    std::map<std::string, PrefValue, std::less<>> _stored; // what the file holds, read at open
    std::map<std::string, PrefValue> _pending;              // locked-out writes, newest value per key
    bool _failing = false;
    std::string _cause;
    int _lostWrites = 0;
    bool _logReclaimed = false; // the log was emptied after a failure, and nothing committed since
};

} // namespace engine
