/*
 * Gives the stores their shared lookups and the in-memory append, which numbers a record, adds it
 * and trims the front by the window's rule.
 */
#include "platform/services/EventStore.h"

#include <utility>

namespace engine {

const char* storedKindName(StoredKind kind) { return kind == StoredKind::Event ? "event" : "revenue"; }

const EventParameterValue* StoredEvent::find(const std::string& parameter) const {
    for (const auto& p : parameters)
        if (p.name == parameter) return &p.value;
    return nullptr;
}

std::vector<StoredEvent> EventStore::ofKind(StoredKind kind) const {
    std::vector<StoredEvent> out;
    // all() returns copies, so moving out of them leaves the store as it was.
    for (auto& r : all())
        if (r.kind == kind) out.push_back(std::move(r));
    return out;
}

std::vector<std::string> EventStore::eventNames() const {
    std::vector<std::string> out;
    for (auto& r : all())
        if (r.kind == StoredKind::Event) out.push_back(std::move(r.name));
    return out;
}

bool MemoryEventStore::append(StoredEvent record) {
    record.id = ++_lastId;
    const double newest = record.timeMs;
    _records.push_back(std::move(record));
    // The new record is counted already: with maxRecords 3 and four records stored, at least the
    // oldest one goes.
    const std::size_t drop =
        _window.toDrop(_records.size(), newest, [&](std::size_t i) { return _records[i].timeMs; });
    _records.erase(_records.begin(), _records.begin() + static_cast<std::ptrdiff_t>(drop));
    _dropped += static_cast<long long>(drop);
    return true;
}

} // namespace engine
