/*
 * Keeps event records as JSON entries in the browser's key-value storage, with a copy of the kept
 * ones in memory ordered by id. `open` lists the keys, sorts them by id, decodes the newest that
 * fit the window and only then removes the older entries. `append` writes the entry first and
 * touches memory after that, so a refused write leaves the store as it was. Both end in
 * `dropBeyondWindow`, which trims storage and memory together from the oldest end.
 */
#include "frontend/web/portable/BrowserEventStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace web {

// The id is left out because the entry's key carries it; `open` puts it back after `decode`.
std::string BrowserEventStore::encode(const engine::StoredEvent& record) {
    nlohmann::json params = nlohmann::json::array();
    for (const auto& p : record.parameters) {
        nlohmann::json o{{"name", p.name}};
        if (const auto* text = std::get_if<std::string>(&p.value))
            o["text"] = *text;
        else
            o["double"] = std::get<double>(p.value);
        params.push_back(std::move(o));
    }
    return nlohmann::json{{"time", record.timeMs},
                          {"kind", engine::storedKindName(record.kind)},
                          {"name", record.name},
                          {"parameters", std::move(params)}}
        .dump();
}

std::optional<engine::StoredEvent> BrowserEventStore::decode(const std::string& text) {
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // and so fails the next check.
    const auto o = nlohmann::json::parse(text, nullptr, false);
    if (!o.is_object()) return std::nullopt;
    const auto time = o.find("time");
    const auto kind = o.find("kind");
    const auto name = o.find("name");
    const auto params = o.find("parameters");
    // The types are checked before any `get`, which would throw on a mismatch. Unknown extra
    // fields are ignored.
    if (time == o.end() || !time->is_number() || kind == o.end() || !kind->is_string() || name == o.end() ||
        !name->is_string() || params == o.end() || !params->is_array())
        return std::nullopt;
    engine::StoredEvent r;
    r.timeMs = time->get<double>();
    // These spellings have to match what `encode` gets from `engine::storedKindName`, or stored
    // entries stop being readable.
    if (*kind == "event")
        r.kind = engine::StoredKind::Event;
    else if (*kind == "revenue")
        r.kind = engine::StoredKind::Revenue;
    else
        return std::nullopt;
    r.name = name->get<std::string>();
    for (const auto& p : *params) {
        // One bad parameter rejects the whole record; it is not skipped.
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) return std::nullopt;
        engine::EventParameter param;
        param.name = p["name"].get<std::string>();
        if (p.contains("text") && p["text"].is_string())
            param.value = p["text"].get<std::string>();
        else if (p.contains("double") && p["double"].is_number())
            param.value = p["double"].get<double>();
        else
            return std::nullopt;
        r.parameters.push_back(std::move(param));
    }
    return r;
}

engine::Result<std::unique_ptr<BrowserEventStore>> BrowserEventStore::open(std::shared_ptr<KeyValueStorage> storage,
                                                                           bool* damaged, engine::EventWindow window) {
    std::unique_ptr<BrowserEventStore> store(new BrowserEventStore(storage, window));
    const std::string prefix = PREFIX;
    // `damaged` is written only on failure, so a successful open leaves the caller's flag as it
    // was.
    const auto fail = [&](bool isDamage, std::string message) {
        if (damaged) *damaged = isDamage;
        return engine::Error{std::move(message)};
    };
    auto entries = storage->keys(prefix);
    if (!entries)
        return fail(false, "The event store in this browser cannot be read: its local storage did not list its "
                           "entries (" + entries.error().message + "). Nothing was changed; reload the page to try again.");
    // Every key names its id; the records go by id (the keys sort as text,
    // "10" before "9").
    std::vector<std::pair<long long, std::string>> byId;
    for (const std::string& entry : *entries) {
        const std::string idText = entry.substr(prefix.size());
        long long id = 0;
        const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        // The whole rest of the key must be a number from 1 up: "12x" stops before its end, an
        // empty rest or one too large for long long sets `ec`, and "0" fails the last test.
        if (ec != std::errc{} || end != idText.data() + idText.size() || id < 1)
            return fail(true, "The event store in this browser cannot be read: its local storage entry \"" + entry +
                                  "\" is not an event record. Nothing was changed.");
        byId.emplace_back(id, entry);
    }
    std::sort(byId.begin(), byId.end());
    // Only the newest records that fit the window are read; the older ones
    // are removed once the window has been read without fault.
    const std::size_t beyondCount = byId.size() > window.keptAtMost() ? byId.size() - window.keptAtMost() : 0;
    // With 12 entries and room for 10, `beyondCount` is 2 and reading starts at index 2, so a
    // fault in the two oldest cannot stop the open.
    for (std::size_t i = beyondCount; i < byId.size(); ++i) {
        const auto& [id, entry] = byId[i];
        const auto text = storage->read(entry);
        if (!text)
            return fail(false, "The event store in this browser cannot be read: its local storage entry \"" + entry +
                                   "\" could not be read (" + text.error().message +
                                   "). Nothing was changed; reload the page to try again.");
        auto record = *text ? decode(**text) : std::nullopt;
        if (!record)
            return fail(true, "The event store in this browser cannot be read: its local storage entry \"" + entry +
                                  "\" is not an event record. Nothing was changed.");
        record->id = id;
        store->_records.push_back(std::move(*record));
    }
    // Taken from the highest key, so the next append cannot overwrite an entry. With no entries it
    // stays 0 and the first id is 1.
    if (!byId.empty()) store->_lastId = byId.back().first;
    // This must stay after the reading loop, whose error messages promise that nothing was
    // changed.
    for (std::size_t i = 0; i < beyondCount; ++i) storage->remove(byId[i].second);
    store->dropBeyondWindow();
    return store;
}

bool BrowserEventStore::append(engine::StoredEvent record) {
    // `_lastId` moves on only once the entry is stored. If it is 7 and the write of 8 is refused,
    // the next append tries 8 again.
    record.id = _lastId + 1;
    if (!_storage->set(PREFIX + std::to_string(record.id), encode(record))) return false;
    _lastId = record.id;
    _records.push_back(std::move(record));
    dropBeyondWindow();
    return true;
}

void BrowserEventStore::dropBeyondWindow() {
    if (_records.empty()) return;
    // The window answers with a count from the front, where index 0 is the oldest record. `back()`
    // needs the check for an empty deque above.
    const std::size_t drop =
        _window.toDrop(_records.size(), _records.back().timeMs, [&](std::size_t i) { return _records[i].timeMs; });
    for (std::size_t i = 0; i < drop; ++i) {
        // The key is built from the front record's id, so the entry has to go before the record is
        // popped.
        _storage->remove(PREFIX + std::to_string(_records.front().id));
        _records.pop_front();
    }
}

} // namespace web
