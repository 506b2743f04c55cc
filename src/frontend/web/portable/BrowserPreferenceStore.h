#pragma once
// The preference store of the web build: one entry of the browser's local
// storage per key, under the prefix "iron-idle.pref.". Each entry holds a
// small JSON object with the value's type: {"int": 3}, {"float": 2.5},
// {"string": "Ann"}. Every write goes to the storage at once, so a reload
// or a closed tab keeps it; reads come from a copy taken when the store is
// opened.
//
// A saved game that cannot be read (an entry that is not such an object,
// a number beyond a 32-bit float, or a value `check` refuses) stops `open`
// with a message naming the entry, and nothing is written: the entries stay
// as they were until the player chooses to set them aside (`moveEntries` to
// another prefix). A storage that fails to answer stops `open` too, but it
// is not damage: the save may be whole, so it is not offered to be set aside.
//
// A write the storage refuses (full, blocked) is still read back for the
// session and kept to be tried again (`retryPendingWrites`, the next write).

#include "frontend/web/portable/KeyValueStorage.h"
#include "platform/Preferences.h"
#include "platform/Result.h"

#include <memory>

namespace web {

class BrowserPreferenceStore final : public engine::PreferenceStore {
public:
    static constexpr const char* PREFIX = "iron-idle.pref.";

    // `damaged` (when given) tells whether a failure is the save's damage
    // or the storage's failure to answer.
    static engine::Result<std::unique_ptr<BrowserPreferenceStore>> open(std::shared_ptr<KeyValueStorage> storage,
                                                                         const engine::PrefEntryCheck& check = {},
                                                                         bool* damaged = nullptr);

    int getInt(const std::string& key, int defaultValue = 0) const override;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const override;
    bool hasKey(const std::string& key) const override { return _values.contains(key); }
    void setInt(const std::string& key, int value) override { write(key, value); }
    void setFloat(const std::string& key, float value) override { write(key, value); }
    void setString(const std::string& key, const std::string& value) override { write(key, value); }
    std::map<std::string, engine::PrefValue> all() const override { return _values; }
    engine::SaveHealth saveHealth() const override;
    bool retryPendingWrites() override;

    // Writes the storage refused since the store was opened; the values are
    // still read back for the rest of the session, but a reload loses them.
    int refusedWrites() const { return _refusedWrites; }

    // The entry text of a value, and the value of an entry text (nullopt
    // when the text is not a value entry).
    static std::string encode(const engine::PrefValue& value);
    static std::optional<engine::PrefValue> decode(const std::string& text);

private:
    explicit BrowserPreferenceStore(std::shared_ptr<KeyValueStorage> storage) : _storage(std::move(storage)) {}
    void write(const std::string& key, engine::PrefValue value);

    std::shared_ptr<KeyValueStorage> _storage;
    std::map<std::string, engine::PrefValue> _values;
    std::map<std::string, engine::PrefValue> _pending; // refused writes, tried again
    std::optional<WriteRefusal> _lastRefusal;
    int _refusedWrites = 0;
};

} // namespace web
