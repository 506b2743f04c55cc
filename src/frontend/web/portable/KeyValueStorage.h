#pragma once
// A flat store of text values by text key, as a browser's local storage is:
// every write is kept when the call returns, and what was written survives
// a reload of the page. The browser backends of the preference store and
// the event store keep their entries in one, under their own key prefix.
// `LocalStorage` (web build only) is the browser's; `MemoryKeyValueStorage`
// stands in for it where there is no browser.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace web {

class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    virtual std::optional<std::string> get(const std::string& key) const = 0;
    // False when the storage refused the value (full, or blocked by the
    // browser's settings); the entry then holds what it held before.
    virtual bool set(const std::string& key, const std::string& value) = 0;
    virtual void remove(const std::string& key) = 0;
    // Every key that starts with `prefix`, sorted.
    virtual std::vector<std::string> keysWithPrefix(const std::string& prefix) const = 0;
};

// Moves every entry whose key starts with `from` to the same key with `to`
// in place of that prefix; an entry the storage refuses to copy stays where
// it was. Returns how many entries moved.
int moveEntries(KeyValueStorage& storage, const std::string& from, const std::string& to);

class MemoryKeyValueStorage final : public KeyValueStorage {
public:
    std::optional<std::string> get(const std::string& key) const override;
    bool set(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override { _values.erase(key); }
    std::vector<std::string> keysWithPrefix(const std::string& prefix) const override;

    // From now on every write is refused (a full storage).
    void refuseWrites(bool refuse) { _refuseWrites = refuse; }
    const std::map<std::string, std::string>& values() const { return _values; }

private:
    std::map<std::string, std::string> _values;
    bool _refuseWrites = false;
};

} // namespace web
