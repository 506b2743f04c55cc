/*
 * Wraps a preference store and an event store behind their own interfaces, so that code using a
 * store can be handed the watched one without a change. A write calls the watcher synchronously
 * and then the inner store; the wrappers keep no data of their own. The watcher must not be empty,
 * since calling an empty `std::function` throws, and an exception from it stops the write before
 * it reaches the inner store.
 */
#pragma once
// A saved game and an event store that tell someone of every write before
// passing it on: the recorder writes them into a recording, the replay
// checks them against it. Reads and everything else go straight through.

#include "platform/Preferences.h"
#include "platform/services/EventStore.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace headless {

class WatchedPreferenceStore final : public engine::PreferenceStore {
public:
    using Watcher = std::function<void(const std::string& key, const engine::PrefValue& value)>;
    WatchedPreferenceStore(std::shared_ptr<engine::PreferenceStore> inner, Watcher watcher)
        : _inner(std::move(inner)), _watcher(std::move(watcher)) {}

    int getInt(const std::string& key, int defaultValue = 0) const override { return _inner->getInt(key, defaultValue); }
    float getFloat(const std::string& key, float defaultValue = 0.0f) const override {
        return _inner->getFloat(key, defaultValue);
    }
    std::string getString(const std::string& key, const std::string& defaultValue = "") const override {
        return _inner->getString(key, defaultValue);
    }
    bool hasKey(const std::string& key) const override { return _inner->hasKey(key); }
    void setInt(const std::string& key, int value) override {
        _watcher(key, value);
        _inner->setInt(key, value);
    }
    void setFloat(const std::string& key, float value) override {
        _watcher(key, value);
        _inner->setFloat(key, value);
    }
    void setString(const std::string& key, const std::string& value) override {
        _watcher(key, value);
        _inner->setString(key, value);
    }
    void setValues(std::initializer_list<engine::PrefEntry> entries) override {
        // The watcher hears of each entry in order, before any of them is stored. The inner store
        // still gets the batch as one call, so whatever it does for a batch as a whole is kept.
        for (const engine::PrefEntry& e : entries) _watcher(e.key, e.value);
        _inner->setValues(entries);
    }
    std::map<std::string, engine::PrefValue> all() const override { return _inner->all(); }
    engine::SaveHealth saveHealth() const override { return _inner->saveHealth(); }
    // Not told to the watcher: the values were already told when they were set.
    bool retryPendingWrites() override { return _inner->retryPendingWrites(); }

private:
    std::shared_ptr<engine::PreferenceStore> _inner;
    Watcher _watcher;
};

class WatchedEventStore final : public engine::EventStore {
public:
    using Watcher = std::function<void(const engine::StoredEvent& record)>;
    WatchedEventStore(std::shared_ptr<engine::EventStore> inner, Watcher watcher)
        : _inner(std::move(inner)), _watcher(std::move(watcher)) {}

    bool append(engine::StoredEvent record) override {
        // Has to come before the move below, which may leave `record` empty. The watcher hears of
        // the event even when the inner store then returns false.
        _watcher(record);
        return _inner->append(std::move(record));
    }
    std::vector<engine::StoredEvent> all() const override { return _inner->all(); }
    std::size_t count() const override { return _inner->count(); }
    long long droppedCount() const override { return _inner->droppedCount(); }

private:
    std::shared_ptr<engine::EventStore> _inner;
    Watcher _watcher;
};

} // namespace headless
