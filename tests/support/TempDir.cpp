#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <random>
#include <string>
#include <system_error>

namespace testsupport {

TempDir::TempDir(std::string_view prefix) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // create_directory reports false when the name is taken, so a clash
    // with another process only costs another try.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(entropy());
        std::error_code ec;
        if (std::filesystem::create_directory(base / name, ec) && !ec) {
            _path = base / name;
            return;
        }
    }
    ADD_FAILURE() << "Could not create a temporary folder in " << base;
}

TempDir::~TempDir() {
    if (_path.empty()) {
        return;
    }
    std::error_code ec;
    // A test may leave a read-only entry behind; removal is best effort and
    // never throws from a destructor.
    std::filesystem::remove_all(_path, ec);
}

} // namespace testsupport
