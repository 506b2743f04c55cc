#pragma once
// The local event store: every analytics event and every revenue record the
// local services receive, appended in order with its typed parameters and a
// timestamp (UTC milliseconds since 1970). `MemoryEventStore` keeps them in
// memory (tests); `SqliteEventStore` appends them to a SQLite file in the
// data folder, each append its own committed transaction, so a killed
// process keeps every record it had appended.

#include "platform/Result.h"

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

class EventStore {
public:
    virtual ~EventStore() = default;
    // Appends a record and gives it the next id; false when it could not be written.
    virtual bool append(StoredEvent record) = 0;
    // Every record, in the order appended.
    virtual std::vector<StoredEvent> all() const = 0;
    virtual std::size_t count() const = 0;

    // Convenience for tests and listings: the records of one kind, and the
    // names of the events, in order.
    std::vector<StoredEvent> ofKind(StoredKind kind) const;
    std::vector<std::string> eventNames() const;
};

class MemoryEventStore final : public EventStore {
public:
    bool append(StoredEvent record) override;
    std::vector<StoredEvent> all() const override { return _records; }
    std::size_t count() const override { return _records.size(); }
    void clear() { _records.clear(); }

private:
    std::vector<StoredEvent> _records;
};

class SqliteEventStore final : public EventStore {
public:
    // Opens or creates the file. A file that is not an event store (another
    // database, or not a database) is reported and left untouched.
    static Result<std::unique_ptr<SqliteEventStore>> open(const std::filesystem::path& file);
    ~SqliteEventStore() override;
    SqliteEventStore(const SqliteEventStore&) = delete;
    SqliteEventStore& operator=(const SqliteEventStore&) = delete;

    bool append(StoredEvent record) override;
    std::vector<StoredEvent> all() const override;
    std::size_t count() const override;

    const std::filesystem::path& path() const { return _path; }

private:
    SqliteEventStore(sqlite3* db, std::filesystem::path path);
    sqlite3* _db = nullptr;
    std::filesystem::path _path;
};

} // namespace engine
