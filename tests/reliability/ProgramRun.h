#pragma once
// Runs the iron-idle program as a player would start it, and small file
// helpers for the tests that damage its files.

#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct ProgramResult {
    int exitCode = -1; // the exit status, or -1 when a signal ended it
    int signal = 0;    // the signal that ended it, or 0
    std::string out;   // standard output
    std::string err;   // standard error
};

// How the program is started, beyond its arguments. Whatever this process
// does with its signals, the program starts with every signal at its
// default action, as a shell starts it.
struct RunAs {
    // The program's file size limit (RLIMIT_FSIZE, what `ulimit -f` sets):
    // a write past it fails, as on a full disk, and raises SIGXFSZ.
    std::optional<rlim_t> fileSizeLimit;
    // As an ordinary user (nobody) when this process is root, so that
    // permission bits hold for the program.
    bool unprivileged = false;
};

// Runs the built iron-idle with `args` and waits for it to end. Its output
// comes through pipes, so no file is left behind and a file size limit
// never cuts what it says.
ProgramResult runIronIdle(const std::vector<std::string>& args, const RunAs& how = {});

// The assets folder of the source tree.
std::filesystem::path sourceAssets();

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// The user and group `RunAs::unprivileged` runs the program as.
constexpr unsigned UNPRIVILEGED_ID = 65534;

} // namespace reliability
