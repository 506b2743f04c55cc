#pragma once
// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the TempDir goes away. Each instance gets its own
// name, so tests may run in parallel processes.

#include <filesystem>
#include <string_view>

namespace testsupport {

class TempDir {
public:
    // The folder's name starts with `prefix`; creating it fails the
    // current test if no unique name can be made.
    explicit TempDir(std::string_view prefix = "iron-idle-test");
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    // A path inside the folder; nothing is created.
    std::filesystem::path file(std::string_view name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

} // namespace testsupport
