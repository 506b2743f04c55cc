// The SQLite backend of the event store, apart from the rest so a build
// without SQLite (the web build) can leave it out.
#include "platform/services/EventStore.h"
#include "platform/SqliteFiles.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace engine {

namespace {

constexpr const char* CREATE_SQL =
    "CREATE TABLE IF NOT EXISTS events("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "time_ms REAL NOT NULL, "
    "kind TEXT NOT NULL, "
    "name TEXT NOT NULL, "
    "parameters TEXT NOT NULL)";
constexpr const char* SHAPE_SQL = "SELECT id, time_ms, kind, name, parameters FROM events LIMIT 0";
constexpr const char* INSERT_SQL = "INSERT INTO events(time_ms, kind, name, parameters) VALUES(?1, ?2, ?3, ?4)";
constexpr const char* DROP_BEFORE_SQL = "DELETE FROM events WHERE id < ?1";
constexpr const char* KEPT_SQL = "SELECT id, time_ms FROM events ORDER BY id";
constexpr const char* SELECT_SQL = "SELECT id, time_ms, kind, name, parameters FROM events ORDER BY id";
constexpr const char* COUNT_SQL = "SELECT COUNT(*) FROM events";
// The window, oldest first: everything up to the (max + 1)-th newest record,
// and everything before the first record (by id) that is young enough.
constexpr const char* DROP_BEYOND_COUNT_SQL =
    "DELETE FROM events WHERE id <= (SELECT id FROM events ORDER BY id DESC LIMIT 1 OFFSET ?1)";
constexpr const char* DROP_TOO_OLD_SQL = "DELETE FROM events WHERE id < (SELECT MIN(id) FROM events WHERE time_ms >= ?1)";
constexpr const char* NEWEST_TIME_SQL = "SELECT time_ms FROM events ORDER BY id DESC LIMIT 1";
// Ids are never reused (AUTOINCREMENT), so the last id given out minus the
// records kept is what the window dropped.
constexpr const char* DROPPED_SQL = "SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'events'), 0) - "
                                    "(SELECT COUNT(*) FROM events)";
constexpr const char* FOREIGN_TABLES_SQL =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT IN ('events', 'sqlite_sequence')";
constexpr int BUSY_TIMEOUT_MS = 2000;
constexpr int APPEND_WAIT_MS = 20;

struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

// Resets a prepared statement that is used again, on every path out of a
// call.
struct StmtReset {
    sqlite3_stmt* s;
    ~StmtReset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// Runs a statement that returns no rows; whether it was done.
bool run(sqlite3_stmt* stmt) {
    StmtReset reset{stmt};
    return sqlite3_step(stmt) == SQLITE_DONE;
}

// Parameters as stored: [{"name": "value", "double": 0.5}, {"name": "currency", "text": "USD"}].
std::string encodeParameters(const std::vector<EventParameter>& params) {
    nlohmann::json arr = nlohmann::json::array();
    for (const auto& p : params) {
        nlohmann::json o;
        o["name"] = p.name;
        if (const auto* text = std::get_if<std::string>(&p.value))
            o["text"] = *text;
        else
            o["double"] = std::get<double>(p.value);
        arr.push_back(std::move(o));
    }
    return arr.dump();
}

std::vector<EventParameter> decodeParameters(const char* text) {
    std::vector<EventParameter> out;
    const auto arr = nlohmann::json::parse(text ? text : "[]", nullptr, false);
    if (!arr.is_array()) return out;
    for (const auto& o : arr) {
        if (!o.is_object() || !o.contains("name") || !o["name"].is_string()) continue;
        EventParameter p;
        p.name = o["name"].get<std::string>();
        if (o.contains("text") && o["text"].is_string())
            p.value = o["text"].get<std::string>();
        else if (o.contains("double") && o["double"].is_number())
            p.value = o["double"].get<double>();
        else
            continue;
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace

// The statements every append runs, prepared once.
struct SqliteEventStore::Statements {
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* dropBefore = nullptr;

    ~Statements() {
        for (sqlite3_stmt* stmt : {begin, commit, rollback, insert, dropBefore}) sqlite3_finalize(stmt);
    }

    bool prepare(sqlite3* db) {
        const std::pair<const char*, sqlite3_stmt**> all[] = {
            {"BEGIN IMMEDIATE", &begin}, {"COMMIT", &commit},           {"ROLLBACK", &rollback},
            {INSERT_SQL, &insert},       {DROP_BEFORE_SQL, &dropBefore},
        };
        for (const auto& [sql, target] : all)
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, target, nullptr) != SQLITE_OK) return false;
        return true;
    }
};

Result<std::unique_ptr<SqliteEventStore>> SqliteEventStore::open(const std::filesystem::path& file, EventWindow window) {
    const std::string where = "Event store \"" + file.string() + "\"";
    if (Result<void> writable = sqlite_files::checkWritable(file, where); !writable) return writable.error();
    // A start that fails leaves no file it made; the guard goes after the
    // connection has closed.
    sqlite_files::NewFiles made(file);
    sqlite3* db = nullptr;
    std::unique_ptr<SqliteEventStore> store;
    // Who closes the connection: the store once it exists, else this call.
    const auto closeUnowned = [&] {
        if (!store) sqlite3_close_v2(db);
    };
    // A failure named for what it is: a file that is not a database is left
    // as it is; a disk, a size limit or a permission that stops the start is
    // told as such.
    auto fail = [&](const std::string& what) -> Result<std::unique_ptr<SqliteEventStore>> {
        const int rc = sqlite3_extended_errcode(db);
        const int primary = rc & 0xFF;
        std::string message = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT
                                  ? where + " is not a readable database (" + sqlite3_errmsg(db) + "); it was left as it is."
                                  : where + " " + what + ": " + sqlite_files::failureCause(db, rc) + "; nothing was changed.";
        closeUnowned();
        return Error{std::move(message)};
    };
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        if (!db) return Error{where + " cannot be opened: out of memory."};
        return fail("cannot be opened");
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // Reading the schema first tells a file that is not a database apart
    // before anything is written to it.
    long long foreignTables = 0;
    {
        Stmt foreign;
        if (sqlite3_prepare_v2(db, FOREIGN_TABLES_SQL, -1, &foreign.s, nullptr) != SQLITE_OK ||
            sqlite3_step(foreign.s) != SQLITE_ROW)
            return fail("cannot be read");
        foreignTables = sqlite3_column_int64(foreign.s, 0);
    } // the read ends here, before the journal mode changes
    if (foreignTables > 0) {
        closeUnowned();
        return Error{where + " is another kind of database (it holds tables other than events); it was left as it is."};
    }
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("cannot be set up");
    if (sqlite3_exec(db, CREATE_SQL, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot be set up");
    {
        Stmt shape;
        if (sqlite3_prepare_v2(db, SHAPE_SQL, -1, &shape.s, nullptr) != SQLITE_OK) {
            closeUnowned();
            return Error{where + " holds an events table of another shape; it was left as it is."};
        }
    }
    store.reset(new SqliteEventStore(db, file, window));
    // A file written with a wider window, or before there was one, is cut
    // to this window before anything is read from it.
    bool trimmed = false;
    {
        Stmt newest;
        if (sqlite3_prepare_v2(db, NEWEST_TIME_SQL, -1, &newest.s, nullptr) == SQLITE_OK) {
            const int step = sqlite3_step(newest.s);
            if (step == SQLITE_DONE) {
                trimmed = true;
            } else if (step == SQLITE_ROW) {
                const double newestMs = sqlite3_column_double(newest.s, 0);
                sqlite3_reset(newest.s);
                trimmed = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
                if (trimmed) {
                    trimmed = store->trim(newestMs) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
                    if (!trimmed) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                }
            }
        }
    }
    if (!trimmed) return fail("cannot be cut to its window of records");
    {
        Stmt kept;
        if (sqlite3_prepare_v2(db, KEPT_SQL, -1, &kept.s, nullptr) != SQLITE_OK) return fail("cannot be read");
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(kept.s)) == SQLITE_ROW)
            store->_kept.push_back({sqlite3_column_int64(kept.s, 0), sqlite3_column_double(kept.s, 1)});
        if (step != SQLITE_DONE) return fail("cannot be read");
    }
    store->_stmts = std::make_unique<Statements>();
    if (!store->_stmts->prepare(db)) return fail("cannot be set up");
    // Once open, an append locked out by another program fails after a
    // short wait (a failed append is reported as such) instead of holding
    // up the frame for seconds.
    sqlite3_busy_timeout(db, APPEND_WAIT_MS);
    made.keep();
    return store;
}

SqliteEventStore::SqliteEventStore(sqlite3* db, std::filesystem::path path, EventWindow window)
    : _db(db), _path(std::move(path)), _window(window) {}

SqliteEventStore::~SqliteEventStore() {
    // Statements go before the connection they belong to.
    _stmts.reset();
    sqlite3_close_v2(_db);
}

bool SqliteEventStore::trim(double newestMs) {
    const std::size_t keep = _window.keptAtMost();
    Stmt byCount;
    if (sqlite3_prepare_v2(_db, DROP_BEYOND_COUNT_SQL, -1, &byCount.s, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int64(byCount.s, 1, static_cast<sqlite3_int64>(keep));
    if (sqlite3_step(byCount.s) != SQLITE_DONE) return false;
    Stmt byAge;
    if (sqlite3_prepare_v2(_db, DROP_TOO_OLD_SQL, -1, &byAge.s, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_double(byAge.s, 1, _window.oldestKeptMs(newestMs));
    return sqlite3_step(byAge.s) == SQLITE_DONE;
}

// The record and the records it pushes out of the window go in one
// transaction: a killed process keeps either both or neither. What falls
// out is decided from the ids and times kept in memory, so the append
// touches only the rows it adds and drops. An append refused for want of
// room (a full disk, the file size limit) empties the write-ahead log into
// the database, which frees the room the log held, and is tried once more:
// SQLite's own checkpoint runs only after a commit that succeeded.
bool SqliteEventStore::append(StoredEvent record) {
    int rc = appendOnce(record);
    if (rc != SQLITE_DONE && !_logReclaimed && sqlite_files::outOfRoom(_db, rc)) {
        _logReclaimed = true; // once a stretch of failures, as the save does
        if (sqlite_files::emptyLog(_db)) rc = appendOnce(record);
    }
    if (rc != SQLITE_DONE) {
        // Told once until an append succeeds again: the analytics of the
        // run lose records, the saved game nothing.
        if (!_failing)
            std::fprintf(stderr, "[error] Event store \"%s\": could not keep a record: %s (the saved game is not affected)\n",
                         _path.string().c_str(), sqlite_files::failureCause(_db, rc).c_str());
        _failing = true;
        return false;
    }
    if (_failing) std::fprintf(stderr, "[info] Event store \"%s\": keeping records works again\n", _path.string().c_str());
    _failing = false;
    _logReclaimed = false;
    return true;
}

int SqliteEventStore::appendOnce(const StoredEvent& record) {
    // The failing call's result, taken before a rollback replaces it.
    const auto failed = [&] {
        const int rc = sqlite3_extended_errcode(_db);
        if (!sqlite3_get_autocommit(_db)) run(_stmts->rollback);
        return rc == SQLITE_DONE || rc == SQLITE_OK ? SQLITE_ERROR : rc;
    };
    if (!run(_stmts->begin)) return failed();
    long long id = 0;
    {
        sqlite3_stmt* insert = _stmts->insert;
        StmtReset reset{insert};
        const std::string params = encodeParameters(record.parameters);
        sqlite3_bind_double(insert, 1, record.timeMs);
        sqlite3_bind_text(insert, 2, storedKindName(record.kind), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, record.name.data(), static_cast<int>(record.name.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, params.data(), static_cast<int>(params.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) return failed();
        id = sqlite3_last_insert_rowid(_db);
    }
    const std::size_t records = _kept.size() + 1;
    const std::size_t drop = _window.toDrop(records, record.timeMs, [&](std::size_t i) {
        return i < _kept.size() ? _kept[i].timeMs : record.timeMs;
    });
    if (drop > 0) {
        sqlite3_stmt* dropBefore = _stmts->dropBefore;
        sqlite3_bind_int64(dropBefore, 1, drop < _kept.size() ? _kept[drop].id : id);
        if (!run(dropBefore)) return failed();
    }
    if (!run(_stmts->commit)) return failed();
    _kept.push_back({id, record.timeMs});
    _kept.erase(_kept.begin(), _kept.begin() + static_cast<std::ptrdiff_t>(drop));
    return SQLITE_DONE;
}

std::vector<StoredEvent> SqliteEventStore::all() const {
    std::vector<StoredEvent> out;
    Stmt st;
    if (sqlite3_prepare_v2(_db, SELECT_SQL, -1, &st.s, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        StoredEvent r;
        r.id = sqlite3_column_int64(st.s, 0);
        r.timeMs = sqlite3_column_double(st.s, 1);
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
        r.kind = (kind && std::string(kind) == "revenue") ? StoredKind::Revenue : StoredKind::Event;
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 3));
        r.name = name ? name : "";
        r.parameters = decodeParameters(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 4)));
        out.push_back(std::move(r));
    }
    return out;
}

long long SqliteEventStore::droppedCount() const {
    Stmt st;
    if (sqlite3_prepare_v2(_db, DROPPED_SQL, -1, &st.s, nullptr) != SQLITE_OK) return 0;
    if (sqlite3_step(st.s) != SQLITE_ROW) return 0;
    return static_cast<long long>(sqlite3_column_int64(st.s, 0));
}

std::size_t SqliteEventStore::count() const {
    Stmt st;
    if (sqlite3_prepare_v2(_db, COUNT_SQL, -1, &st.s, nullptr) != SQLITE_OK) return 0;
    if (sqlite3_step(st.s) != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(sqlite3_column_int64(st.s, 0));
}

} // namespace engine
