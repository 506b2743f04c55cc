#pragma once
// The event store of the web build: one entry of the browser's local
// storage per record, "iron-idle.event.<id>", holding the record as JSON:
// {"time": ms, "kind": "event"|"revenue", "name": ..., "parameters":
// [{"name": ..., "text": ...} or {"name": ..., "double": ...}]}. Each append
// is written at once and survives a reload; the ids go on from the highest
// one stored. The store keeps the window of newest records (see
// engine::EventWindow): an append removes the entries it pushes out, and
// opening reads only the entries that fit the window and removes the older
// ones.
//
// An entry that is not such a record stops `open` with a message naming
// it, as a damaged event file stops the other builds, and nothing is
// written.

#include "frontend/web/portable/KeyValueStorage.h"
#include "platform/Result.h"
#include "platform/services/EventStore.h"

#include <deque>
#include <memory>

namespace web {

class BrowserEventStore final : public engine::EventStore {
public:
    static constexpr const char* PREFIX = "iron-idle.event.";

    // `damaged` as for the preference store: whether a failure is damage
    // or the storage's failure to answer.
    static engine::Result<std::unique_ptr<BrowserEventStore>> open(std::shared_ptr<KeyValueStorage> storage,
                                                                    bool* damaged = nullptr,
                                                                    engine::EventWindow window = {});

    bool append(engine::StoredEvent record) override;
    std::vector<engine::StoredEvent> all() const override { return {_records.begin(), _records.end()}; }
    std::size_t count() const override { return _records.size(); }
    // Ids are never reused and the newest record is always kept, so the
    // last id minus the records kept is what the window dropped.
    long long droppedCount() const override { return _lastId - static_cast<long long>(_records.size()); }

    static std::string encode(const engine::StoredEvent& record);
    // The record of an entry text (its id is not part of the text), or nullopt.
    static std::optional<engine::StoredEvent> decode(const std::string& text);

private:
    BrowserEventStore(std::shared_ptr<KeyValueStorage> storage, engine::EventWindow window)
        : _storage(std::move(storage)), _window(window) {}
    void dropBeyondWindow();

    std::shared_ptr<KeyValueStorage> _storage;
    engine::EventWindow _window;
    std::deque<engine::StoredEvent> _records; // by id
    long long _lastId = 0;
};

} // namespace web
