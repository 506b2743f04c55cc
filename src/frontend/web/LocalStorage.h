#pragma once
// The browser's local storage of the page's origin (web build only).

#include "frontend/web/portable/KeyValueStorage.h"

namespace web {

class LocalStorage final : public KeyValueStorage {
public:
    // Whether the page may use local storage at all: blocked (private
    // browsing, or storage turned off for this site) is not the same as
    // full, where the saved game can still be read.
    enum class Access { Usable, Full, Blocked };
    static Access access();

    engine::Result<std::optional<std::string>> read(const std::string& key) const override;
    std::optional<WriteRefusal> write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;
    engine::Result<std::vector<std::string>> keys(const std::string& prefix) const override;
};

} // namespace web
