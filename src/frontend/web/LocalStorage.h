#pragma once
// The browser's local storage of the page's origin (web build only).

#include "frontend/web/portable/KeyValueStorage.h"

namespace web {

class LocalStorage final : public KeyValueStorage {
public:
    // Whether the page may use local storage at all (a browser can block it).
    static bool available();

    std::optional<std::string> get(const std::string& key) const override;
    bool set(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;
    std::vector<std::string> keysWithPrefix(const std::string& prefix) const override;
};

} // namespace web
