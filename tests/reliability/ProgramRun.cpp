/*
 * Starts the game as a child process, collects what it prints and how it ended, and supplies the
 * asset path and whole-file reads and writes. The child sets up its descriptors, signals, limit
 * and user between fork and exec, and reports a failed step through an exit status of its own. The
 * parent drains both pipes to their end before it waits for the child, so the output is complete
 * when the status is read.
 */
#include "reliability/ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace reliability {

ProgramResult runIronIdle(const std::vector<std::string>& args, const RunAs& how) {
    std::vector<std::string> argv{IRON_IDLE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into the strings of argv, which must stay unchanged until the exec. They
    // are gathered before the fork because allocating memory in the child is not safe.
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    ProgramResult result;
    int out[2], err[2];
    // The copies dup2 makes lose the close-on-exec flag, so the program keeps only its three
    // standard streams.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the program's output";
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 ||
            ::dup2(err[1], STDERR_FILENO) < 0)
            ::_exit(120);
        // Ignored signals would stay ignored across exec. The calls for SIGKILL and SIGSTOP fail
        // harmlessly.
        for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
        if (how.fileSizeLimit) {
            const rlimit limit{*how.fileSizeLimit, *how.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
        }
        // The user id goes last: once it is dropped, the process may no longer change its groups.
        if (how.unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(UNPRIVILEGED_ID) != 0 || ::setuid(UNPRIVILEGED_ID) != 0)
                ::_exit(122);
        }
        ::execv(raw[0], raw.data());
        ::_exit(123);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        ADD_FAILURE() << "cannot start " << raw[0];
        return result;
    }
    // Both pipes are read as the program writes, so neither fills and
    // stalls it.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips a negative descriptor, so the other pipe can be read on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // A failed exec, for example, arrives here as 123.
    if (result.exitCode >= 120 && result.exitCode <= 123)
        ADD_FAILURE() << "the program could not be started as asked (" << result.exitCode << ")";
    return result;
}

std::filesystem::path sourceAssets() {
    const char* dir = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : IRON_SOURCE_TREE) / "assets";
}

// A file that cannot be opened reads as an empty string.
std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace reliability
