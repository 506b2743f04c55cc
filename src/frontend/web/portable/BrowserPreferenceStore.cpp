#include "frontend/web/portable/BrowserPreferenceStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace web {

std::string BrowserPreferenceStore::encode(const engine::PrefValue& value) {
    nlohmann::json o;
    if (const int* i = std::get_if<int>(&value)) {
        o["int"] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
        // JSON has no infinities or NaN; they are kept as text so the entry
        // still reads back as the float it was.
        if (std::isfinite(*f))
            o["float"] = static_cast<double>(*f);
        else
            o["float"] = std::isnan(*f) ? "nan" : (*f > 0 ? "inf" : "-inf");
    } else {
        o["string"] = std::get<std::string>(value);
    }
    return o.dump();
}

std::optional<engine::PrefValue> BrowserPreferenceStore::decode(const std::string& text) {
    const auto o = nlohmann::json::parse(text, nullptr, false);
    if (!o.is_object() || o.size() != 1) return std::nullopt;
    if (auto it = o.find("int"); it != o.end()) {
        if (!it->is_number_integer()) return std::nullopt;
        const auto v = it->get<long long>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return engine::PrefValue{static_cast<int>(v)};
    }
    if (auto it = o.find("float"); it != o.end()) {
        if (it->is_number()) return engine::PrefValue{static_cast<float>(it->get<double>())};
        if (it->is_string()) {
            const auto& s = it->get_ref<const std::string&>();
            if (s == "nan") return engine::PrefValue{std::numeric_limits<float>::quiet_NaN()};
            if (s == "inf") return engine::PrefValue{std::numeric_limits<float>::infinity()};
            if (s == "-inf") return engine::PrefValue{-std::numeric_limits<float>::infinity()};
        }
        return std::nullopt;
    }
    if (auto it = o.find("string"); it != o.end() && it->is_string())
        return engine::PrefValue{it->get<std::string>()};
    return std::nullopt;
}

engine::Result<std::unique_ptr<BrowserPreferenceStore>> BrowserPreferenceStore::open(
    std::shared_ptr<KeyValueStorage> storage) {
    std::unique_ptr<BrowserPreferenceStore> store(new BrowserPreferenceStore(storage));
    const std::string prefix = PREFIX;
    for (const std::string& entry : storage->keysWithPrefix(prefix)) {
        const auto text = storage->get(entry);
        auto value = text ? decode(*text) : std::nullopt;
        if (!value)
            return engine::Error{"The saved game in this browser cannot be read: its local storage entry \"" + entry +
                                 "\" holds " + (text ? "\"" + text->substr(0, 60) + "\"" : std::string("nothing")) +
                                 ", which is not a saved value. Nothing was changed."};
        store->_values.emplace(entry.substr(prefix.size()), std::move(*value));
    }
    return store;
}

int BrowserPreferenceStore::getInt(const std::string& key, int defaultValue) const {
    auto it = _values.find(key);
    const int* v = it == _values.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float BrowserPreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    const float* v = it == _values.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string BrowserPreferenceStore::getString(const std::string& key, const std::string& defaultValue) const {
    auto it = _values.find(key);
    const std::string* v = it == _values.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void BrowserPreferenceStore::write(const std::string& key, engine::PrefValue value) {
    if (!_storage->set(PREFIX + key, encode(value))) ++_refusedWrites;
    _values[key] = std::move(value);
}

} // namespace web
