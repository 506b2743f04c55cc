#include "frontend/web/LocalStorage.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>

// Each call reaches window.localStorage directly: a write is in the
// storage when the call returns. Any exception of the storage (blocked,
// full) reads as "nothing" or "refused".

// clang-format off
EM_JS(int, iron_storage_available, (), {
    try { const k = "iron-idle.probe"; localStorage.setItem(k, "1"); localStorage.removeItem(k); return 1; }
    catch (e) { return 0; }
});

EM_JS(char*, iron_storage_get, (const char* key), {
    let v = null;
    try { v = localStorage.getItem(UTF8ToString(key)); } catch (e) { v = null; }
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});

EM_JS(int, iron_storage_set, (const char* key, const char* value), {
    try { localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; }
    catch (e) { return 0; }
});

EM_JS(void, iron_storage_remove, (const char* key), {
    try { localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});

EM_JS(char*, iron_storage_keys, (const char* prefix), {
    const p = UTF8ToString(prefix);
    const keys = [];
    try {
        for (let i = 0; i < localStorage.length; ++i) {
            const k = localStorage.key(i);
            if (k !== null && k.startsWith(p)) keys.push(k);
        }
    } catch (e) {}
    const text = JSON.stringify(keys);
    const n = lengthBytesUTF8(text) + 1;
    const out = _malloc(n);
    stringToUTF8(text, out, n);
    return out;
});
// clang-format on

namespace web {

namespace {

struct FreeText {
    void operator()(char* p) const { std::free(p); }
};
using OwnedText = std::unique_ptr<char, FreeText>;

} // namespace

bool LocalStorage::available() { return iron_storage_available() != 0; }

std::optional<std::string> LocalStorage::get(const std::string& key) const {
    OwnedText v(iron_storage_get(key.c_str()));
    if (!v) return std::nullopt;
    return std::string(v.get());
}

bool LocalStorage::set(const std::string& key, const std::string& value) {
    return iron_storage_set(key.c_str(), value.c_str()) != 0;
}

void LocalStorage::remove(const std::string& key) { iron_storage_remove(key.c_str()); }

std::vector<std::string> LocalStorage::keysWithPrefix(const std::string& prefix) const {
    OwnedText text(iron_storage_keys(prefix.c_str()));
    std::vector<std::string> keys = nlohmann::json::parse(text.get(), nullptr, false).get<std::vector<std::string>>();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace web
