/*
 * Words a typed preference value for messages, writes several entries through the single setters,
 * and keeps a store in a map. The typed getters share one lookup that treats a missing key and a
 * value of another type alike, so both give the caller's default. A setter replaces value and type
 * together.
 */
#include "platform/Preferences.h"
#include "platform/Printable.h"

#include <cstdio>

namespace engine {

std::string describePrefValue(const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return "the int " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        char buf[48];
        // Nine significant digits tell any two floats apart: 0.1f shows as 0.100000001.
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
        return std::string("the float ") + buf;
    }
    // A long text is cut: a message line stays readable whatever the save holds.
    constexpr std::size_t SHOWN = 40;
    const std::string& text = std::get<std::string>(value);
    if (text.size() <= SHOWN) return "the text \"" + printable(text) + "\"";
    // text[cut] is the first byte left out, and exists because the text is longer than 40 bytes.
    // With a two-byte character at bytes 39 and 40, cut steps back to 39 and drops it whole.
    std::size_t cut = SHOWN;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut; // whole UTF-8 characters
    return "the text \"" + printable(std::string_view(text).substr(0, cut)) + "...\" (" + std::to_string(text.size()) +
           " bytes)";
}

void PreferenceStore::setValues(std::initializer_list<PrefEntry> entries) {
    for (const PrefEntry& e : entries) {
        if (const int* i = std::get_if<int>(&e.value)) setInt(e.key, *i);
        if (const float* f = std::get_if<float>(&e.value)) setFloat(e.key, *f);
        if (const std::string* t = std::get_if<std::string>(&e.value)) setString(e.key, *t);
    }
}

namespace {

// The value stored under `key` when it holds a T, else nullptr.
template <class T>
const T* typedValue(const std::map<std::string, PrefValue>& values, const std::string& key) {
    const auto it = values.find(key);
    if (it == values.end()) {
        return nullptr;
    }
    // Null for another type: an int 5 asked for as a float is not converted.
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
    // True whatever the type, so getInt can still give its default for a key that exists.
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
