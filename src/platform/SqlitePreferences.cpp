#include "platform/Preferences.h"
#include "platform/SqliteFiles.h"

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// The type tag stored beside each value. The numbers are part of the file
// format: never renumber them.
enum class PrefType : int { Int = 0, Float = 1, String = 2 };

constexpr const char* CREATE_TABLE_SQL =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, "
    "type INTEGER NOT NULL, "
    "value)";
constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
// New files only: see `open`.
constexpr const char* NEW_FILE_PAGE_SIZE_SQL = "PRAGMA page_size=512";
constexpr const char* CHECKPOINT_PAGES_SQL = "PRAGMA wal_autocheckpoint=500";
constexpr const char* SELECT_ALL_SQL = "SELECT key, type, value FROM prefs ORDER BY key";

// How long opening waits for another connection to release its lock;
// once open, a write waits SqlitePreferenceStore::BUSY_WAIT_MS.
constexpr int BUSY_TIMEOUT_MS = 2000;

std::string quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// Closes a connection when it goes out of scope, unless released.
struct DbCloser {
    sqlite3* db = nullptr;
    ~DbCloser() { sqlite3_close_v2(db); }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

// Finalizes a statement when it goes out of scope.
struct StmtFinalizer {
    sqlite3_stmt* stmt = nullptr;
    ~StmtFinalizer() { sqlite3_finalize(stmt); }
};

// The texts in `column` of every row of `sql`, or the SQLite message when
// the query fails.
Result<std::vector<std::string>> queryTexts(sqlite3* db, const char* sql, int column) {
    StmtFinalizer stmt;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt.stmt, nullptr) != SQLITE_OK) {
        return Error{sqlite3_errmsg(db)};
    }
    std::vector<std::string> texts;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt.stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt.stmt, column);
        texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (rc != SQLITE_DONE) {
        return Error{sqlite3_errmsg(db)};
    }
    return texts;
}

Result<void> checkEntries(sqlite3* db, const std::string& where, const PrefEntryCheck& check);

// Checks an existing file through a read-only connection, so that a file
// that is not ours, or one the game cannot use, is never written to.
// Accepts an empty database and one that holds exactly the prefs table with
// its three columns, each of its rows readable and accepted by `check`.
Result<void> validateExisting(const std::filesystem::path& file, const PrefEntryCheck& entryCheck) {
    const std::string where = "Preference file " + quoted(file);
    DbCloser conn;
    if (sqlite3_open_v2(file.string().c_str(), &conn.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string reason = conn.db ? sqlite3_errmsg(conn.db) : "out of memory";
        return Error{where + " cannot be opened for reading: " + reason + "."};
    }
    sqlite3_busy_timeout(conn.db, BUSY_TIMEOUT_MS);

    auto check = queryTexts(conn.db, "PRAGMA quick_check", 0);
    if (!check.ok()) {
        return Error{where + " is not a readable SQLite database (" + check.error().message +
                     "); it was left unchanged."};
    }
    if (check->size() != 1 || check->front() != "ok") {
        const std::string first = check->empty() ? "no result" : check->front();
        return Error{where + " is damaged (integrity check: " + first + "); it was left unchanged."};
    }

    auto tables = queryTexts(conn.db, "SELECT name FROM sqlite_schema WHERE type = 'table'", 0);
    if (!tables.ok()) {
        return Error{where + " has an unreadable schema (" + tables.error().message +
                     "); it was left unchanged."};
    }
    for (const std::string& table : *tables) {
        if (table != "prefs") {
            return Error{where + " is an SQLite database of another kind (it has a table \"" + table +
                         "\"); it was left unchanged."};
        }
    }
    if (tables->empty()) {
        return {};
    }

    auto columns = queryTexts(conn.db, "PRAGMA table_info(prefs)", 1);
    if (!columns.ok()) {
        return Error{where + " has an unreadable prefs table (" + columns.error().message +
                     "); it was left unchanged."};
    }
    const std::vector<std::string> expected{"key", "type", "value"};
    if (*columns != expected) {
        return Error{where + " has a prefs table with other columns than key, type and value; "
                             "it was left unchanged."};
    }
    return checkEntries(conn.db, where, entryCheck);
}

Result<void> exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return Error{text};
    }
    return {};
}

} // namespace

struct SqlitePreferenceStore::Statements {
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    ~Statements() {
        for (sqlite3_stmt* stmt : {upsert, begin, commit, rollback}) sqlite3_finalize(stmt);
    }
};

namespace {

// Resets a statement and drops its bindings when a call is done with it, on
// every path out of the call.
struct StmtReset {
    sqlite3_stmt* stmt;
    ~StmtReset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

const char* storageClassName(int columnType) {
    switch (columnType) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real number";
    case SQLITE_TEXT: return "a text";
    case SQLITE_BLOB: return "a blob";
    default: return "NULL";
    }
}

// The value of a row, or what keeps it from being one: an unknown type code
// (a newer version's format, say), a value of another kind than its type
// code, an int beyond 32 bits, a number beyond a 32-bit float.
Result<PrefValue> decodeRow(sqlite3_stmt* stmt, int typeColumn, int valueColumn) {
    const int columnType = sqlite3_column_type(stmt, valueColumn);
    const sqlite3_int64 typeCode = sqlite3_column_int64(stmt, typeColumn);
    const auto mismatch = [&](const char* typeName) {
        return Error{std::string("holds ") + storageClassName(columnType) + " where its type code " +
                     std::to_string(typeCode) + " says " + typeName};
    };
    if (sqlite3_column_type(stmt, typeColumn) != SQLITE_INTEGER || typeCode < 0 || typeCode > 2)
        return Error{"has the type code " +
                     std::string(sqlite3_column_type(stmt, typeColumn) == SQLITE_INTEGER ? std::to_string(typeCode)
                                                                                         : "that is not a number") +
                     ", which this version of the game cannot read"};
    switch (static_cast<PrefType>(typeCode)) {
    case PrefType::Int: {
        if (columnType != SQLITE_INTEGER) return mismatch("an int");
        const sqlite3_int64 v = sqlite3_column_int64(stmt, valueColumn);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return Error{"holds the integer " + std::to_string(v) + ", beyond a 32-bit int"};
        return PrefValue{static_cast<int>(v)};
    }
    case PrefType::Float: {
        // SQLite stores a NaN as NULL; a float row with NULL is that NaN.
        if (columnType == SQLITE_NULL) return PrefValue{std::numeric_limits<float>::quiet_NaN()};
        if (columnType != SQLITE_FLOAT && columnType != SQLITE_INTEGER) return mismatch("a float");
        const double d = sqlite3_column_double(stmt, valueColumn);
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.9g", d);
            return Error{std::string("holds the number ") + buf + ", beyond a 32-bit float"};
        }
        // The value was stored from a float, so the double holds it exactly.
        return PrefValue{static_cast<float>(d)};
    }
    case PrefType::String: {
        if (columnType != SQLITE_TEXT) return mismatch("a text");
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, valueColumn));
        const int bytes = sqlite3_column_bytes(stmt, valueColumn);
        return PrefValue{std::string(text ? text : "", static_cast<std::size_t>(bytes))};
    }
    }
    return Error{"cannot be read"};
}

// A key as a message names it: cut when long.
std::string shownKey(const std::string& key) {
    return key.size() <= 60 ? key : key.substr(0, 60) + "...";
}

// Every row of the prefs table must decode and pass `check`.
Result<void> checkEntries(sqlite3* db, const std::string& where, const PrefEntryCheck& check) {
    StmtFinalizer stmt;
    if (sqlite3_prepare_v2(db, SELECT_ALL_SQL, -1, &stmt.stmt, nullptr) != SQLITE_OK)
        return Error{where + " cannot be read (" + sqlite3_errmsg(db) + "); it was left unchanged."};
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt.stmt)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt.stmt, 0));
        const std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.stmt, 0)));
        Result<PrefValue> value = decodeRow(stmt.stmt, 1, 2);
        if (!value)
            return Error{where + ": the entry \"" + shownKey(key) + "\" " + value.error().message +
                         "; it was left unchanged."};
        if (check) {
            if (std::optional<std::string> problem = check(key, *value))
                return Error{where + ": the entry \"" + shownKey(key) + "\" holds " + describePrefValue(*value) +
                             ", which the game cannot use (" + *problem + "); it was left unchanged."};
        }
    }
    if (rc != SQLITE_DONE)
        return Error{where + " cannot be read (" + sqlite3_errmsg(db) + "); it was left unchanged."};
    return {};
}

// Every row of the prefs table, decoded; the file was checked before, so a
// row that does not decode now means it changed under the store.
Result<std::map<std::string, PrefValue, std::less<>>> loadEntries(sqlite3* db, const std::string& where) {
    std::map<std::string, PrefValue, std::less<>> values;
    StmtFinalizer stmt;
    if (sqlite3_prepare_v2(db, SELECT_ALL_SQL, -1, &stmt.stmt, nullptr) != SQLITE_OK)
        return Error{where + " cannot be read: " + sqlite3_errmsg(db) + "."};
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt.stmt)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt.stmt, 0));
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.stmt, 0)));
        Result<PrefValue> value = decodeRow(stmt.stmt, 1, 2);
        if (!value)
            return Error{where + ": the entry \"" + shownKey(key) + "\" " + value.error().message + "."};
        values.emplace(std::move(key), std::move(*value));
    }
    if (rc != SQLITE_DONE) return Error{where + " cannot be read: " + sqlite3_errmsg(db) + "."};
    return values;
}

} // namespace

Result<std::unique_ptr<SqlitePreferenceStore>> SqlitePreferenceStore::open(const std::filesystem::path& file,
                                                                            const PrefEntryCheck& check) {
    const std::string where = "Preference file " + quoted(file);
    std::error_code ec;

    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return Error{where + ": cannot create its folder " + quoted(folder) + ": " + ec.message() + "."};
        }
    }

    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) {
        return Error{where + " is a folder, not a file; it was left unchanged."};
    }
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) {
            return Error{where + " is not a regular file; it was left unchanged."};
        }
        // A damaged database in WAL mode makes even a read-only connection
        // create the side files; those that were not there before go again.
        const std::filesystem::path sideFiles[] = {file.string() + "-wal", file.string() + "-shm"};
        bool existedBefore[2];
        for (int i = 0; i < 2; ++i) {
            existedBefore[i] = std::filesystem::exists(sideFiles[i], ec);
        }
        if (Result<void> valid = validateExisting(file, check); !valid.ok()) {
            for (int i = 0; i < 2; ++i) {
                if (!existedBefore[i]) {
                    std::filesystem::remove(sideFiles[i], ec);
                }
            }
            return valid.error();
        }
    }

    if (Result<void> writable = sqlite_files::checkWritable(file, where); !writable) return writable.error();
    // A start that fails below leaves no file it made (the side files come
    // before the connection, so they go after it has closed).
    sqlite_files::NewFiles made(file);
    DbCloser conn;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(file.string().c_str(), &conn.db, flags, nullptr) != SQLITE_OK) {
        const std::string reason = conn.db ? sqlite_files::failureCause(conn.db, sqlite3_extended_errcode(conn.db))
                                           : "out of memory";
        return Error{where + " cannot be opened or created: " + reason + "; nothing was changed."};
    }
    sqlite3_extended_result_codes(conn.db, 1);
    sqlite3_busy_timeout(conn.db, BUSY_TIMEOUT_MS);
    if (sqlite3_db_readonly(conn.db, "main") == 1) {
        return Error{where + " is read-only; progress could not be saved."};
    }
    // A step of the set-up that fails, named for its cause: a full disk, a
    // file size limit, a file that cannot be written.
    const auto setUpFailed = [&](const char* what) {
        return Error{where + " " + what + ": " + sqlite_files::failureCause(conn.db, sqlite3_extended_errcode(conn.db)) +
                     "; nothing was changed."};
    };

    // A new file gets small pages: a write rewrites the one page that holds
    // its row, and the log receives that page whole on every commit. The
    // setting does nothing to a file that already has pages, so an older
    // save keeps the page size it was made with.
    if (Result<void> r = exec(conn.db, NEW_FILE_PAGE_SIZE_SQL); !r.ok()) return setUpFailed("cannot be set up");
    // WAL with synchronous=NORMAL: a committed write survives the process
    // being killed at any moment after the call returns.
    if (auto mode = queryTexts(conn.db, "PRAGMA journal_mode=WAL", 0); !mode.ok()) return setUpFailed("cannot be set up");
    if (Result<void> r = exec(conn.db, "PRAGMA synchronous=NORMAL"); !r.ok()) return setUpFailed("cannot be set up");
    // The log is synced and copied into the database each time it holds
    // this many pages: with 512-byte pages about every six minutes of play,
    // as often as the default 1,000 pages did with 4 KB ones. That bounds
    // what a power loss can take (see docs/saves.md).
    if (Result<void> r = exec(conn.db, CHECKPOINT_PAGES_SQL); !r.ok()) return setUpFailed("cannot be set up");
    if (Result<void> r = exec(conn.db, CREATE_TABLE_SQL); !r.ok()) return setUpFailed("cannot be written");

    auto stmts = std::make_unique<Statements>();
    const std::pair<const char*, sqlite3_stmt**> toPrepare[] = {
        {UPSERT_SQL, &stmts->upsert},
        {"BEGIN IMMEDIATE", &stmts->begin},
        {"COMMIT", &stmts->commit},
        {"ROLLBACK", &stmts->rollback},
    };
    for (const auto& [sql, target] : toPrepare) {
        if (sqlite3_prepare_v3(conn.db, sql, -1, SQLITE_PREPARE_PERSISTENT, target, nullptr) != SQLITE_OK) {
            return Error{where + " cannot be read: " + sqlite3_errmsg(conn.db) + "."};
        }
    }
    // Every value is read once, here, through the connection that will
    // write: from now on the store answers reads from memory.
    Result<std::map<std::string, PrefValue, std::less<>>> values = loadEntries(conn.db, where);
    if (!values.ok()) return values.error();

    // From now on a write locked out by another connection waits only
    // briefly, then is kept and retried: the frame never stalls on it.
    sqlite3_busy_timeout(conn.db, BUSY_WAIT_MS);
    made.keep();
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(conn.release(), file));
    store->_stmts = std::move(stmts);
    store->_stored = std::move(*values);
    return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, std::filesystem::path path)
    : _db(db), _path(std::move(path)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    // Statements go before the connection they belong to.
    _stmts.reset();
    sqlite3_close_v2(_db);
}

namespace {

using ValueMap = std::map<std::string, PrefValue, std::less<>>;

// The T under `key` in `values`; nullptr when absent or of another type.
template <class T>
const T* typedIn(const ValueMap& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

bool lockedOut(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Whether `held` is `value` exactly: the same type and, for a float, the
// same bits (0 and -0 differ, a NaN is only the same NaN).
bool sameValue(const PrefValue& held, int value) {
    const int* v = std::get_if<int>(&held);
    return v && *v == value;
}
bool sameValue(const PrefValue& held, float value) {
    const float* v = std::get_if<float>(&held);
    return v && std::bit_cast<std::uint32_t>(*v) == std::bit_cast<std::uint32_t>(value);
}
bool sameValue(const PrefValue& held, const std::string& value) {
    const std::string* v = std::get_if<std::string>(&held);
    return v && *v == value;
}
bool sameValue(const PrefValue& held, const PrefValue& value) {
    return std::visit([&](const auto& v) { return sameValue(held, v); }, value);
}

// What the file gives back for a value written: SQLite keeps a NaN as NULL,
// which reads as the quiet NaN.
int asStored(int value) { return value; }
float asStored(float value) { return std::isnan(value) ? std::numeric_limits<float>::quiet_NaN() : value; }
const std::string& asStored(const std::string& value) { return value; }

void bindValue(sqlite3_stmt* stmt, int value) {
    sqlite3_bind_int(stmt, 2, static_cast<int>(PrefType::Int));
    sqlite3_bind_int(stmt, 3, value);
}
void bindValue(sqlite3_stmt* stmt, float value) {
    sqlite3_bind_int(stmt, 2, static_cast<int>(PrefType::Float));
    if (std::isnan(value)) {
        sqlite3_bind_null(stmt, 3);
    } else {
        sqlite3_bind_double(stmt, 3, static_cast<double>(value));
    }
}
void bindValue(sqlite3_stmt* stmt, const std::string& value) {
    sqlite3_bind_int(stmt, 2, static_cast<int>(PrefType::String));
    sqlite3_bind_text(stmt, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
}

} // namespace

// A read never reaches SQLite: the newest value is the kept write when one
// waits for the lock, else the one the file holds.
int SqlitePreferenceStore::getInt(const std::string& key, int defaultValue) const {
    const auto p = _pending.find(key);
    const int* v = p != _pending.end() ? std::get_if<int>(&p->second) : typedIn<int>(_stored, key);
    return v ? *v : defaultValue;
}

float SqlitePreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    const auto p = _pending.find(key);
    const float* v = p != _pending.end() ? std::get_if<float>(&p->second) : typedIn<float>(_stored, key);
    return v ? *v : defaultValue;
}

std::string SqlitePreferenceStore::getString(const std::string& key, const std::string& defaultValue) const {
    const auto p = _pending.find(key);
    const std::string* v =
        p != _pending.end() ? std::get_if<std::string>(&p->second) : typedIn<std::string>(_stored, key);
    return v ? *v : defaultValue;
}

bool SqlitePreferenceStore::hasKey(const std::string& key) const {
    return _pending.contains(key) || _stored.contains(key);
}

int SqlitePreferenceStore::run(sqlite3_stmt* stmt) {
    StmtReset reset{stmt};
    return sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_DONE : sqlite3_extended_errcode(_db);
}

template <class T>
int SqlitePreferenceStore::upsert(const std::string& key, const T& value) {
    sqlite3_stmt* stmt = _stmts->upsert;
    StmtReset reset{stmt};
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    bindValue(stmt, value);
    const int rc = sqlite3_step(stmt);
    return rc == SQLITE_DONE ? SQLITE_DONE : sqlite3_extended_errcode(_db);
}

void SqlitePreferenceStore::noteFailure(const std::string& key, int rc) {
    if (_failing) return;
    _failing = true;
    _cause = sqlite_files::failureCause(_db, rc);
    if (lockedOut(rc)) _cause += " (another program holds the file; the write is kept and retried)";
    std::fprintf(stderr, "[error] Preference file %s: could not save \"%s\": %s\n", quoted(_path).c_str(),
                 shownKey(key).c_str(), _cause.c_str());
    std::fflush(stderr);
}

// The log grows by every commit until a checkpoint copies it into the
// database, and SQLite's automatic checkpoint runs only after a commit that
// succeeded: a disk that fills up while the log is long would refuse every
// later write, though the save itself is a few pages. So a write that fails
// for want of room (a full disk, the file size limit) folds the log into the
// database and cuts it to nothing (a checkpoint in TRUNCATE mode, which
// leaves the database whole when it cannot finish) and is tried once more.
// That is tried once a stretch of failures: until a write has been made
// again, the log holds nothing new and the next try would only repeat it.
// (A checkpoint cannot finish when the database itself must grow, by pages
// only the log holds yet, into room the disk does not have.)
bool SqlitePreferenceStore::reclaimLog(int rc) {
    if (_logReclaimed || !sqlite_files::outOfRoom(_db, rc)) return false;
    _logReclaimed = true;
    return sqlite_files::emptyLog(_db);
}

void SqlitePreferenceStore::noteSuccess() {
    _logReclaimed = false;
    if (!_failing || !_pending.empty()) return;
    _failing = false;
    _cause.clear();
    std::fprintf(stderr, "[info] Preference file %s: saving works again\n", quoted(_path).c_str());
    std::fflush(stderr);
}

template <class T>
bool SqlitePreferenceStore::changes(const std::string& key, const T& value) const {
    if (const auto p = _pending.find(key); p != _pending.end()) return !sameValue(p->second, value);
    const auto s = _stored.find(key);
    return s == _stored.end() || !sameValue(s->second, value);
}

// A write of the value the key already holds (the same type, the same bits)
// changes nothing and writes nothing; a key the store does not hold is
// always written, whatever its value. While writes wait for a lock, a new
// write joins them without waiting itself; `retryPendingWrites` (once a
// frame) tries them again.
template <class T>
void SqlitePreferenceStore::write(const std::string& key, const T& value) {
    if (!changes(key, value)) return;
    if (!_pending.empty()) {
        _pending.insert_or_assign(key, PrefValue{value});
        return;
    }
    int rc = upsert(key, value);
    if (rc != SQLITE_DONE && reclaimLog(rc)) rc = upsert(key, value);
    if (rc == SQLITE_DONE) {
        _stored.insert_or_assign(key, PrefValue{asStored(value)});
        noteSuccess();
        return;
    }
    if (lockedOut(rc)) {
        _pending.emplace(key, value);
    } else {
        ++_lostWrites; // the file keeps, and the store reads, the value it had
    }
    noteFailure(key, rc);
}

// The entries that change their key (an entry is compared with the last
// earlier one of the same key) go in one transaction; one alone is a plain
// write, and so is each while writes wait for the lock.
void SqlitePreferenceStore::setValues(std::initializer_list<PrefEntry> entries) {
    const auto changing = [&](const PrefEntry* e) {
        for (const PrefEntry* earlier = e; earlier != entries.begin();) {
            if ((--earlier)->key == e->key) return !sameValue(earlier->value, e->value);
        }
        return std::visit([&](const auto& v) { return changes(e->key, v); }, e->value);
    };
    std::size_t changed = 0;
    const PrefEntry* first = nullptr;
    for (const PrefEntry* e = entries.begin(); e != entries.end(); ++e) {
        if (!changing(e)) continue;
        if (!first) first = e;
        ++changed;
    }
    if (changed == 0) return;
    if (changed == 1 || !_pending.empty()) {
        for (const PrefEntry* e = first; e != entries.end(); ++e)
            if (changing(e)) std::visit([&](const auto& v) { write(e->key, v); }, e->value);
        return;
    }
    const auto transaction = [&] {
        int rc = run(_stmts->begin);
        for (const PrefEntry* e = first; rc == SQLITE_DONE && e != entries.end(); ++e)
            if (changing(e)) rc = std::visit([&](const auto& v) { return upsert(e->key, v); }, e->value);
        if (rc == SQLITE_DONE) rc = run(_stmts->commit);
        if (rc != SQLITE_DONE && !sqlite3_get_autocommit(_db)) run(_stmts->rollback);
        return rc;
    };
    int rc = transaction();
    if (rc != SQLITE_DONE && reclaimLog(rc)) rc = transaction();
    if (rc != SQLITE_DONE) {
        for (const PrefEntry* e = first; e != entries.end(); ++e) {
            if (!changing(e)) continue;
            if (lockedOut(rc)) {
                _pending.insert_or_assign(e->key, e->value);
            } else {
                ++_lostWrites;
            }
        }
        noteFailure(first->key, rc);
        return;
    }
    for (const PrefEntry* e = first; e != entries.end(); ++e)
        std::visit([&](const auto& v) { _stored.insert_or_assign(e->key, PrefValue{asStored(v)}); }, e->value);
    noteSuccess();
}

bool SqlitePreferenceStore::retryPendingWrites() {
    bool allWritten = true;
    while (!_pending.empty()) {
        const auto it = _pending.begin();
        const auto write = [&] {
            return std::visit([&](const auto& value) { return upsert(it->first, value); }, it->second);
        };
        int rc = write();
        if (rc != SQLITE_DONE && reclaimLog(rc)) rc = write();
        if (lockedOut(rc)) {
            noteFailure(it->first, rc);
            return false; // still locked: the rest would only wait as well
        }
        if (rc == SQLITE_DONE) {
            std::visit([&](const auto& value) { _stored.insert_or_assign(it->first, PrefValue{asStored(value)}); },
                       it->second);
            _logReclaimed = false;
        } else {
            ++_lostWrites;
            allWritten = false;
            noteFailure(it->first, rc);
        }
        _pending.erase(it);
    }
    if (allWritten) noteSuccess();
    return true;
}

SaveHealth SqlitePreferenceStore::saveHealth() const {
    return SaveHealth{_failing, _cause, static_cast<int>(_pending.size()), _lostWrites};
}

void SqlitePreferenceStore::setInt(const std::string& key, int value) { write(key, value); }

void SqlitePreferenceStore::setFloat(const std::string& key, float value) { write(key, value); }

void SqlitePreferenceStore::setString(const std::string& key, const std::string& value) { write(key, value); }

std::map<std::string, PrefValue> SqlitePreferenceStore::all() const {
    std::map<std::string, PrefValue> values(_stored.begin(), _stored.end());
    for (const auto& [key, value] : _pending) values.insert_or_assign(key, value);
    return values;
}

} // namespace engine
