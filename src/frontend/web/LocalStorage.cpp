/*
 * Carries the game's key-value storage across the boundary between C++ and the browser's local
 * storage. The JavaScript functions catch what the browser throws and turn it into a small number
 * or a tagged text, since a JavaScript exception must not unwind into the C++ callers. The class
 * methods below decode those answers into results, refusals or errors. Answers that are text are
 * allocated on the module's heap by the JavaScript side and freed by the C++ side.
 */
#include "frontend/web/LocalStorage.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Each call reaches window.localStorage directly: a write is in the
// storage when the call returns. A call that throws is reported as such
// (never as "nothing there"), and a full storage is told apart from one
// that is blocked.

// clang-format off
EM_JS(int, iron_storage_access, (), {
    let storage = null;
    try { storage = window.localStorage; if (!storage) return 2; void storage.length; } catch (e) { return 2; }
    try { const k = "iron-idle.probe"; storage.setItem(k, "1"); storage.removeItem(k); return 0; }
    catch (e) {
        // Browsers differ in how they name a full storage, so either name or either legacy code
        // counts; any other exception is answered as 2.
        const full = e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED" ||
                           e.code === 22 || e.code === 1014);
        return full ? 1 : 2;
    }
});

// The answer as text: "v" and the value, "n" for none, "e" and the error.
EM_JS(char*, iron_storage_read, (const char* key), {
    let out;
    try {
        const v = localStorage.getItem(UTF8ToString(key));
        // The tag keeps an empty value apart from a missing key: a stored empty string gives "v",
        // a missing key "n", and a stored "n5" gives "vn5".
        out = v === null ? "n" : "v" + v;
    } catch (e) { out = "e" + String(e && e.name || e) + ": " + String(e && e.message || ""); }
    const n = lengthBytesUTF8(out) + 1;
    const p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});

// 0 stored, 1 full, 2 refused otherwise.
EM_JS(int, iron_storage_write, (const char* key, const char* value), {
    try { localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 0; }
    catch (e) {
        const full = e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED" ||
                           e.code === 22 || e.code === 1014);
        return full ? 1 : 2;
    }
});

// A removal that throws is dropped silently, so the caller cannot tell that the key is still
// there.
EM_JS(void, iron_storage_remove, (const char* key), {
    try { localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});

// {"keys": [...]} or {"error": "..."}: a listing that throws half-way is an error, not a shorter list.
EM_JS(char*, iron_storage_keys, (const char* prefix), {
    const p = UTF8ToString(prefix);
    let out;
    try {
        const keys = [];
        for (let i = 0; i < localStorage.length; ++i) {
            const k = localStorage.key(i);
            if (k !== null && k.startsWith(p)) keys.push(k);
        }
        out = JSON.stringify({ keys: keys });
    } catch (e) { out = JSON.stringify({ error: String(e && e.name || e) + ": " + String(e && e.message || "") }); }
    const n = lengthBytesUTF8(out) + 1;
    const text = _malloc(n);
    stringToUTF8(out, text, n);
    return text;
});
// clang-format on

namespace web {

namespace {

// Pairs with the _malloc in the JavaScript functions; delete would not match it.
struct FreeText {
    void operator()(char* p) const { std::free(p); }
};
using OwnedText = std::unique_ptr<char, FreeText>;

} // namespace

LocalStorage::Access LocalStorage::access() {
    switch (iron_storage_access()) {
    case 0: return Access::Usable;
    case 1: return Access::Full;
    default: return Access::Blocked;
    }
}

engine::Result<std::optional<std::string>> LocalStorage::read(const std::string& key) const {
    OwnedText v(iron_storage_read(key.c_str()));
    const std::string text = v ? v.get() : "e(no answer)";
    // The error tag is cut off before the message is passed on, so "eSecurityError: denied"
    // becomes "SecurityError: denied".
    if (text.empty() || text[0] == 'e') return engine::Error{text.empty() ? "no answer" : text.substr(1)};
    if (text[0] == 'n') return std::optional<std::string>{};
    return std::optional<std::string>{text.substr(1)};
}

std::optional<WriteRefusal> LocalStorage::write(const std::string& key, const std::string& value) {
    switch (iron_storage_write(key.c_str(), value.c_str())) {
    case 0: return std::nullopt;
    // The flag is true only for a full storage; the text is fixed here because the JavaScript side
    // returns just a number.
    case 1: return WriteRefusal{true, "QuotaExceededError"};
    default: return WriteRefusal{false, "the storage is blocked or failing"};
    }
}

void LocalStorage::remove(const std::string& key) { iron_storage_remove(key.c_str()); }

engine::Result<std::vector<std::string>> LocalStorage::keys(const std::string& prefix) const {
    OwnedText text(iron_storage_keys(prefix.c_str()));
    // With exceptions turned off, text that does not parse gives a discarded value, which is no
    // object and so ends in the error below.
    const auto answer = nlohmann::json::parse(text ? text.get() : "", nullptr, false);
    if (!answer.is_object() || !answer.contains("keys") || !answer["keys"].is_array())
        return engine::Error{answer.is_object() && answer.contains("error") && answer["error"].is_string()
                                 ? answer["error"].get<std::string>()
                                 : std::string("no answer")};
    std::vector<std::string> keys;
    for (const auto& k : answer["keys"])
        if (k.is_string()) keys.push_back(k.get<std::string>());
    // The browser lists keys in an order of its own; sorting gives callers a stable one.
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace web
