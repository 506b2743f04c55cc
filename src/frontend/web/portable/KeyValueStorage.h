#pragma once
// A flat store of text values by text key, as a browser's local storage is:
// every write is kept when the call returns, and what was written survives
// a reload of the page. The browser backends of the preference store and
// the event store keep their entries in one, under their own key prefix.
// `LocalStorage` (web build only) is the browser's; `MemoryKeyValueStorage`
// stands in for it where there is no browser.
//
// A storage can fail to answer (the browser blocks it, or its call throws):
// `read` and `keys` then give an error, never "nothing there", so a save
// that could not be read is never taken for a missing one.

#include "platform/Result.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace web {

// Why a write was refused.
struct WriteRefusal {
    bool full = false;   // the storage for this site is full
    std::string message; // what the storage said
};

class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    // The value under `key` (nullopt: there is none), or an error when the
    // storage failed to answer.
    virtual engine::Result<std::optional<std::string>> read(const std::string& key) const = 0;
    // nullopt when stored; else why not, and the entry holds what it held.
    virtual std::optional<WriteRefusal> write(const std::string& key, const std::string& value) = 0;
    virtual void remove(const std::string& key) = 0;
    // Every key that starts with `prefix`, sorted, or an error when the
    // storage failed to list them.
    virtual engine::Result<std::vector<std::string>> keys(const std::string& prefix) const = 0;

    // Shorthands where a failure needs no telling apart: a failed read is
    // nothing, a refused write is false, a failed listing is empty.
    std::optional<std::string> get(const std::string& key) const;
    bool set(const std::string& key, const std::string& value) { return !write(key, value).has_value(); }
    std::vector<std::string> keysWithPrefix(const std::string& prefix) const;
};

// Moves every entry whose key starts with `from` to the same key with `to`
// in place of that prefix; an entry the storage refuses to copy stays where
// it was. Returns how many entries moved.
int moveEntries(KeyValueStorage& storage, const std::string& from, const std::string& to);

class MemoryKeyValueStorage final : public KeyValueStorage {
public:
    engine::Result<std::optional<std::string>> read(const std::string& key) const override;
    std::optional<WriteRefusal> write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override { _values.erase(key); }
    engine::Result<std::vector<std::string>> keys(const std::string& prefix) const override;

    // From now on every write is refused as by a full storage.
    void refuseWrites(bool refuse) { _refuseWrites = refuse; }
    // From now on every read, or every listing of keys, fails as a
    // throwing browser call does.
    void failReads(bool fail) { _failReads = fail; }
    void failKeys(bool fail) { _failKeys = fail; }
    const std::map<std::string, std::string>& values() const { return _values; }

private:
    std::map<std::string, std::string> _values;
    bool _refuseWrites = false;
    bool _failReads = false;
    bool _failKeys = false;
};

} // namespace web
