#include "frontend/web/portable/KeyValueStorage.h"

namespace web {

std::optional<std::string> MemoryKeyValueStorage::get(const std::string& key) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

bool MemoryKeyValueStorage::set(const std::string& key, const std::string& value) {
    if (_refuseWrites) return false;
    _values[key] = value;
    return true;
}

std::vector<std::string> MemoryKeyValueStorage::keysWithPrefix(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto it = _values.lower_bound(prefix); it != _values.end() && it->first.starts_with(prefix); ++it)
        out.push_back(it->first);
    return out;
}

int moveEntries(KeyValueStorage& storage, const std::string& from, const std::string& to) {
    int moved = 0;
    for (const std::string& key : storage.keysWithPrefix(from)) {
        const auto value = storage.get(key);
        if (!value || !storage.set(to + key.substr(from.size()), *value)) continue;
        storage.remove(key);
        ++moved;
    }
    return moved;
}

} // namespace web
