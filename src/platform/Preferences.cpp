#include "platform/Preferences.h"

namespace engine {

namespace {

// The value stored under `key` when it holds a T, else nullptr.
template <class T>
const T* typedValue(const std::map<std::string, PrefValue>& values, const std::string& key) {
    const auto it = values.find(key);
    if (it == values.end()) {
        return nullptr;
    }
    return std::get_if<T>(&it->second);
}

} // namespace

int MemoryPreferenceStore::getInt(const std::string& key, int defaultValue) const {
    const int* value = typedValue<int>(_values, key);
    return value ? *value : defaultValue;
}

float MemoryPreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    const float* value = typedValue<float>(_values, key);
    return value ? *value : defaultValue;
}

std::string MemoryPreferenceStore::getString(const std::string& key, const std::string& defaultValue) const {
    const std::string* value = typedValue<std::string>(_values, key);
    return value ? *value : defaultValue;
}

bool MemoryPreferenceStore::hasKey(const std::string& key) const {
    return _values.find(key) != _values.end();
}

void MemoryPreferenceStore::setInt(const std::string& key, int value) {
    _values[key] = value;
}

void MemoryPreferenceStore::setFloat(const std::string& key, float value) {
    _values[key] = value;
}

void MemoryPreferenceStore::setString(const std::string& key, const std::string& value) {
    _values[key] = value;
}

std::map<std::string, PrefValue> MemoryPreferenceStore::all() const {
    return _values;
}

} // namespace engine
