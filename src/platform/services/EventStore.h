#pragma once
// The local event store: every analytics event and every revenue record the
// local services receive, appended in order with its typed parameters and a
// timestamp (UTC milliseconds since 1970). `MemoryEventStore` keeps them in
// memory (tests, headless runs); `SqliteEventStore` appends them to a SQLite
// file in the data folder, each append its own committed transaction, so a
// killed process keeps every record it had appended.
//
// A store keeps a bounded window of the newest records (see EventWindow):
// after each append, and when a stored window is opened, the oldest records
// (lowest ids) beyond the window are dropped, so neither memory nor the file
// grows with the length of play and opening never reads more than the
// window. Ids go on from the last one appended; `droppedCount` says how many
// records the window has dropped over the store's life.

#include "platform/Result.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

// A parameter value: text or double.
using EventParameterValue = std::variant<std::string, double>;

struct EventParameter {
    std::string name;
    EventParameterValue value;
    friend bool operator==(const EventParameter&, const EventParameter&) = default;
};

enum class StoredKind { Event, Revenue };

// "event", "revenue": the kind as stored.
const char* storedKindName(StoredKind kind);

struct StoredEvent {
    long long id = 0;      // order of appending, from 1; set by the store
    double timeMs = 0.0;   // UTC milliseconds since 1970
    StoredKind kind = StoredKind::Event;
    std::string name;      // event name; for revenue, the record's source
    std::vector<EventParameter> parameters;

    // The value of the first parameter called `parameter`, or nullptr.
    const EventParameterValue* find(const std::string& parameter) const;
};

// The records a store keeps: at most `maxRecords` (at least one is always
// kept), and none that is older than `maxAgeMs` before the newest record.
// Records are dropped oldest first, in the order they were appended: an
// older record behind a newer one (the clock went back) waits until the
// ones before it go. The defaults hold several days of play in about
// 300 kB of memory.
struct EventWindow {
    std::size_t maxRecords = 1000;
    double maxAgeMs = 7.0 * 24.0 * 60.0 * 60.0 * 1000.0;

    // How many of the oldest records to drop from `records` (in id order),
    // given the time of the newest. `timeOf(i)` is the time of record i.
    template <class TimeOf>
    std::size_t toDrop(std::size_t records, double newestMs, TimeOf timeOf) const {
        const std::size_t keep = keptAtMost();
        std::size_t drop = records > keep ? records - keep : 0;
        const double cutoff = oldestKeptMs(newestMs);
        while (drop + 1 < records && timeOf(drop) < cutoff) ++drop;
        return drop;
    }
    std::size_t keptAtMost() const { return maxRecords < 1 ? 1 : maxRecords; }
    // Records older than this are dropped (a negative age counts as none).
    double oldestKeptMs(double newestMs) const { return newestMs - (maxAgeMs > 0.0 ? maxAgeMs : 0.0); }
};

class EventStore {
public:
    virtual ~EventStore() = default;
    // Appends a record and gives it the next id, then drops what falls out
    // of the window; false when it could not be written.
    virtual bool append(StoredEvent record) = 0;
    // Every record of the window, in the order appended.
    virtual std::vector<StoredEvent> all() const = 0;
    virtual std::size_t count() const = 0;
    // Records the window has dropped over the store's life (for a stored
    // window, also in earlier runs).
    virtual long long droppedCount() const = 0;

    // Convenience for tests and listings: the records of one kind, and the
    // names of the events, in order.
    std::vector<StoredEvent> ofKind(StoredKind kind) const;
    std::vector<std::string> eventNames() const;
};

class MemoryEventStore final : public EventStore {
public:
    explicit MemoryEventStore(EventWindow window = {}) : _window(window) {}
    bool append(StoredEvent record) override;
    std::vector<StoredEvent> all() const override { return {_records.begin(), _records.end()}; }
    std::size_t count() const override { return _records.size(); }
    long long droppedCount() const override { return _dropped; }

private:
    EventWindow _window;
    std::deque<StoredEvent> _records;
    long long _lastId = 0;
    long long _dropped = 0;
};

class SqliteEventStore final : public EventStore {
public:
    // Opens or creates the file. A file that is not an event store (another
    // database, or not a database) is reported and left untouched; a file
    // or folder that cannot be written, a full disk or the file size limit
    // is named as such, and a refused start leaves no file it made. An
    // append that fails is told once on standard error until one succeeds.
    // The records beyond the window are dropped as the file is opened.
    static Result<std::unique_ptr<SqliteEventStore>> open(const std::filesystem::path& file, EventWindow window = {});
    ~SqliteEventStore() override;
    SqliteEventStore(const SqliteEventStore&) = delete;
    SqliteEventStore& operator=(const SqliteEventStore&) = delete;

    bool append(StoredEvent record) override;
    std::vector<StoredEvent> all() const override;
    std::size_t count() const override;
    long long droppedCount() const override;

    const std::filesystem::path& path() const { return _path; }

private:
    struct Statements;
    struct Kept {
        long long id;
        double timeMs;
    };

    SqliteEventStore(sqlite3* db, std::filesystem::path path, EventWindow window);
    // Drops the records beyond the window, newest time `newestMs`; inside
    // the caller's transaction. Used as the file is opened.
    bool trim(double newestMs);
    // One try of `append`: SQLITE_DONE, or the result code of the call that
    // failed (the transaction rolled back).
    int appendOnce(const StoredEvent& record);
    sqlite3* _db = nullptr;
    bool _logReclaimed = false; // the log was emptied after a failure, and nothing committed since
    bool _failing = false;      // the last append failed (and was told on standard error)
    std::filesystem::path _path;
    EventWindow _window;
    std::unique_ptr<Statements> _stmts;
    // The id and time of each record in the file, oldest first: an append
    // decides what falls out of the window from these, without reading the
    // table (the game is the only writer of its data folder).
    std::deque<Kept> _kept;
};

} // namespace engine
