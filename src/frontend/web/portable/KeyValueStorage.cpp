/*
 * Puts the shorthands, the in-memory store and the prefix move on top of `read`, `write` and
 * `keys`, whose errors stay apart from an empty result until a shorthand drops the difference.
 */
#include "frontend/web/portable/KeyValueStorage.h"

namespace web {

std::optional<std::string> KeyValueStorage::get(const std::string& key) const {
    auto v = read(key);
    return v ? *v : std::nullopt;
}

std::vector<std::string> KeyValueStorage::keysWithPrefix(const std::string& prefix) const {
    auto k = keys(prefix);
    return k ? *k : std::vector<std::string>{};
}

engine::Result<std::optional<std::string>> MemoryKeyValueStorage::read(const std::string& key) const {
    if (_failReads) return engine::Error{"the storage failed to answer (SecurityError)"};
    auto it = _values.find(key);
    if (it == _values.end()) return std::optional<std::string>{};
    return std::optional<std::string>{it->second};
}

std::optional<WriteRefusal> MemoryKeyValueStorage::write(const std::string& key, const std::string& value) {
    if (_refuseWrites) return WriteRefusal{true, "QuotaExceededError"};
    _values[key] = value;
    return std::nullopt;
}

engine::Result<std::vector<std::string>> MemoryKeyValueStorage::keys(const std::string& prefix) const {
    if (_failKeys) return engine::Error{"the storage failed to list its keys (SecurityError)"};
    std::vector<std::string> out;
    // The map is ordered, so keys sharing the prefix stand together: the loop starts at the first
    // and stops at the first key without it.
    for (auto it = _values.lower_bound(prefix); it != _values.end() && it->first.starts_with(prefix); ++it)
        out.push_back(it->first);
    return out;
}

int moveEntries(KeyValueStorage& storage, const std::string& from, const std::string& to) {
    int moved = 0;
    for (const std::string& key : storage.keysWithPrefix(from)) {
        const auto value = storage.read(key);
        // A returned refusal counts as true and skips the entry. The copy comes before `remove`,
        // so a failed read or write leaves the original; "a.x" moved from "a." to "b." becomes
        // "b.x".
        if (!value || !*value || storage.write(to + key.substr(from.size()), **value)) continue;
        storage.remove(key);
        ++moved;
    }
    return moved;
}

} // namespace web
