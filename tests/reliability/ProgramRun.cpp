/*
 * Runs the game as a child process and reports how it ended and what it printed, with small file
 * helpers for the tests. The child's output goes to temporary files that are read back after it
 * has ended and then deleted, so it can't block on a full pipe while the parent waits.
 */
#include "reliability/ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace reliability {

namespace {

// The process id keeps test programs running side by side apart, and the counter separates calls
// within one.
std::filesystem::path uniqueCapture(const char* what) {
    static int counter = 0;
    return std::filesystem::temp_directory_path() /
           ("iron-idle-run-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "." + what);
}

} // namespace

ProgramResult runIronIdle(const std::vector<std::string>& args) {
    const std::filesystem::path outFile = uniqueCapture("out");
    const std::filesystem::path errFile = uniqueCapture("err");
    std::vector<std::string> argv{IRON_IDLE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These pointers lead into the strings of argv, which must stay unchanged until the spawn.
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading standard input gives end of file at once instead of waiting on a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramResult result;
    // posix_spawn returns its error number directly; the caller then gets a default result along
    // with the recorded failure.
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << raw[0] << ": " << rc;
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = readBytes(outFile);
    result.err = readBytes(errFile);
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing.
    std::filesystem::remove(outFile, ec);
    std::filesystem::remove(errFile, ec);
    return result;
}

std::filesystem::path sourceAssets() {
    // The environment variable wins over the path built in: /src gives /src/assets.
    const char* dir = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : IRON_SOURCE_TREE) / "assets";
}

std::string readBytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string, without an error.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool permissionsAreIgnored() { return ::geteuid() == 0; }

} // namespace reliability
