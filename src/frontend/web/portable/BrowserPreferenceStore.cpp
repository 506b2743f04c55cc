/*
 * Turns preference values into one-member JSON texts and back, and keeps a map of them in step
 * with a key-value storage. `open` fills that map from the storage, and the getters then answer
 * from the map alone. Each write goes to the storage first and then into the map, whether or not
 * the storage took it. Refused writes also wait in `_pending`, which `retryPendingWrites` works
 * through and `saveHealth` reports on.
 */
#include "frontend/web/portable/BrowserPreferenceStore.h"
#include "platform/Printable.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace web {

// The member's name carries the type, so `decode` can tell an int 3, {"int":3}, from a float 3,
// {"float":3.0}.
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

// Strict on purpose: whatever does not match a form `encode` writes comes back as nullopt, which
// `open` treats as damage.
std::optional<engine::PrefValue> BrowserPreferenceStore::decode(const std::string& text) {
    // JSON never holds a raw NUL (a NUL in a text is written \u0000), and
    // the parser would take one for the end of the entry.
    if (text.find('\0') != std::string::npos) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so fails the next test.
    const auto o = nlohmann::json::parse(text, nullptr, false);
    if (!o.is_object() || o.size() != 1) return std::nullopt;
    if (auto it = o.find("int"); it != o.end()) {
        // A fraction such as 2.5 is refused here rather than cut down to 2.
        if (!it->is_number_integer()) return std::nullopt;
        const auto v = it->get<long long>();
        // The range is tested in the wider type, before the cast could change the number:
        // 2147483648 is refused where int has 32 bits.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return engine::PrefValue{static_cast<int>(v)};
    }
    if (auto it = o.find("float"); it != o.end()) {
        if (it->is_number()) {
            // A number beyond a 32-bit float was not written by the game.
            const double d = it->get<double>();
            // Tested as a double, because converting a value outside float's range is undefined:
            // 1e39 stops here, while 2.5 goes on to the cast.
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                return std::nullopt;
            return engine::PrefValue{static_cast<float>(d)};
        }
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
    // Reached when the single member has an unknown name, or is "string" without holding text.
    return std::nullopt;
}

// Loads entries into a store that is handed out only if every one of them passes, so a failure
// part way never leaves a caller with half a save. `damaged` is set on failure only; after a
// success it still holds what the caller put there.
engine::Result<std::unique_ptr<BrowserPreferenceStore>> BrowserPreferenceStore::open(
    std::shared_ptr<KeyValueStorage> storage, const engine::PrefEntryCheck& check, bool* damaged) {
    std::unique_ptr<BrowserPreferenceStore> store(new BrowserPreferenceStore(storage));
    const std::string prefix = PREFIX;
    const auto fail = [&](bool isDamage, std::string message) {
        if (damaged) *damaged = isDamage;
        return engine::Error{std::move(message)};
    };
    const std::string leftAlone = " Nothing was changed.";
    const std::string tryAgain = " The saved game was not changed; reload the page to try again.";
    auto entries = storage->keys(prefix);
    if (!entries)
        return fail(false, "The saved game in this browser cannot be read: its local storage did not list its entries (" +
                               entries.error().message + ")." + tryAgain);
    for (const std::string& entry : *entries) {
        const auto text = storage->read(entry);
        if (!text)
            return fail(false, "The saved game in this browser cannot be read: its local storage entry \"" + engine::printable(entry) +
                                   "\" could not be read (" + text.error().message + ")." + tryAgain);
        // The key was listed but has no value now, so the storage changed in between; this counts
        // as a failure to answer, not as damage.
        if (!*text)
            return fail(false, "The saved game in this browser cannot be read: its local storage entry \"" + engine::printable(entry) +
                                   "\" went missing while it was read." + tryAgain);
        const std::string& raw = **text;
        auto value = decode(raw);
        if (!value) {
            // Escaped: a NUL would cut the message on its way to the page.
            const std::string shown = raw.size() <= 60 ? engine::printable(raw)
                                                       : engine::printable(raw.substr(0, 60)) + "... (" +
                                                             std::to_string(raw.size()) + " bytes)";
            return fail(true, "The saved game in this browser cannot be read: its local storage entry \"" + engine::printable(entry) +
                                  "\" holds \"" + shown + "\", which is not a saved value." + leftAlone);
        }
        // The map uses the bare key, and `write` puts the prefix back on.
        const std::string key = entry.substr(prefix.size());
        if (check) {
            if (auto problem = check(key, *value))
                return fail(true, "The saved game in this browser cannot be read: its local storage entry \"" + engine::printable(entry) +
                                      "\" holds " + engine::describePrefValue(*value) +
                                      ", which the game cannot use (" + *problem + ")." + leftAlone);
        }
        store->_values.emplace(key, std::move(*value));
    }
    return store;
}

// A key stored under another type counts as absent: after `setFloat("a", 2.5f)`, `getInt("a", 7)`
// gives 7. The other getters follow the same rule, without converting.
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
    if (auto refused = _storage->write(PREFIX + key, encode(value))) {
        ++_refusedWrites;
        _lastRefusal = std::move(refused);
        // Copied, not moved, since the map below still needs the value. A later refusal for the
        // same key replaces the one waiting, so only the newest value is retried.
        _pending[key] = value;
    } else {
        // An older refused value for this key must go, or a retry would put it back over the newer
        // one.
        _pending.erase(key);
        // The last refusal stays while other keys still wait, so `_lastRefusal` is set exactly
        // when `_pending` has entries.
        if (_pending.empty()) _lastRefusal.reset();
    }
    _values[key] = std::move(value);
}

// Goes through the waiting values in key order and stops at the first refusal. With a, b and c
// waiting and b refused, a is stored and dropped while b and c stay. Returns true when nothing is
// left waiting, also when nothing was to begin with. Refusals here do not add to `_refusedWrites`.
bool BrowserPreferenceStore::retryPendingWrites() {
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (auto refused = _storage->write(PREFIX + it->first, encode(it->second))) {
            _lastRefusal = std::move(refused);
            return false; // the storage still refuses: the others would be refused too
        }
        // `erase` returns the next entry, which keeps the loop valid after the current one is
        // removed.
        it = _pending.erase(it);
    }
    _lastRefusal.reset();
    return true;
}

engine::SaveHealth BrowserPreferenceStore::saveHealth() const {
    engine::SaveHealth h;
    h.pendingWrites = static_cast<int>(_pending.size());
    // Reports the most recent refusal only, even when the waiting writes were refused for
    // different reasons.
    if (_lastRefusal) {
        h.failing = true;
        h.cause = _lastRefusal->full ? "the browser's storage for this site is full"
                                     : "the browser refused to store it (" + _lastRefusal->message + ")";
    }
    return h;
}

} // namespace web
