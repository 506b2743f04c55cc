#pragma once
// Runs the iron-idle program as a player would start it, and small file
// helpers for the tests that damage its files.

#include <filesystem>
#include <string>
#include <vector>

namespace reliability {

struct ProgramResult {
    int exitCode = -1; // the exit status, or -1 when a signal ended it
    int signal = 0;    // the signal that ended it, or 0
    std::string out;   // standard output
    std::string err;   // standard error
};

// Runs the built iron-idle with `args` and waits for it to end.
ProgramResult runIronIdle(const std::vector<std::string>& args);

// The assets folder of the source tree.
std::filesystem::path sourceAssets();

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// Whether this process can write where the permission bits say it cannot
// (root can, so read-only cases cannot be shown as root).
bool permissionsAreIgnored();

} // namespace reliability
